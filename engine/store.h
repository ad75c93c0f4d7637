#pragma once
// The progress store: 32-bit integers by string key, persisted in SQLite.
//
// Reads come from memory. Writes change memory at once and are remembered; commit() writes
// everything changed since the last commit in one transaction (the world commits at the end
// of every frame and at quit). Writing a value a key already has changes nothing. A key never
// written reads 0. The store belongs to the main thread; it is not safe to share across
// threads.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine {

class Store {
 public:
  // Hashed and compared as string_view too, so a read by key builds no string.
  struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const {
      return std::hash<std::string_view>{}(key);
    }
  };
  using Values = std::unordered_map<std::string, int, KeyHash, std::equal_to<>>;
  using Entry = Values::value_type;
  enum class CommitStage {
    Writing,  // the changes are about to be written in one transaction
    Written,  // that transaction is committed (it survives the process being killed)
  };
  /// Hears every commit that has changes: once before the write with the changes, and once
  /// after, only when the write succeeded. The entries are valid only during the call.
  using CommitObserver = std::function<void(CommitStage, const std::vector<const Entry*>&)>;

  /// A store kept in memory only (tests, runs without saving).
  Store();
  /// Opens or creates the save at `path`, creating its folder if missing, and loads every
  /// value. A file that is not a save of ours (not SQLite, damaged, failing its integrity
  /// check, another schema) is moved aside under a new name (never deleted, never over
  /// another file), `report` gets one line saying where it went, and a fresh save starts at
  /// `path`. When no save can be written (folder or file read-only, folder cannot be made)
  /// the store keeps working in memory, loads what it can read, and `report` says so in one
  /// line. `report` is kept and may also be called by a failing commit().
  explicit Store(const std::string& path, std::function<void(const std::string&)> report = {});
  /// Commits what is left.
  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  /// The value under `key`, 0 if it was never written. Reads memory only.
  int getInt(std::string_view key) const;
  /// Sets `key` in memory; the next commit() writes it. Setting the value it has is free.
  void setInt(std::string_view key, int value);
  /// True once `key` has been written (now or in an earlier run), whatever its value.
  bool hasKey(std::string_view key) const;
  /// Where the value under `key` is kept, or null while `key` was never written. For a reader
  /// that looks at a value after every frame without a lookup each time: keys are never
  /// removed, so the place stays valid and holds the current value for the store's life.
  const int* findInt(std::string_view key) const;

  /// Writes the changes since the last commit in one transaction. Nothing changed: no-op,
  /// not counted. In memory the changes are simply accepted and counted. When the write
  /// fails the changes stay pending for the next commit and `report` hears of it once.
  void commit();
  /// Sets or clears (empty function) the observer of commits; off by default. For crash
  /// tests that must know what was committed when the process died.
  void setCommitObserver(CommitObserver observer) { observer_ = std::move(observer); }
  /// True when the store writes to a file.
  bool persistent() const;
  /// Number of commits that wrote changes so far (for tests and benchmarks).
  std::uint64_t commits() const { return commits_; }
  /// Every key and value, for dumps and checks.
  const Values& values() const { return values_; }

 private:
  struct Db;

  const Entry* find(std::string_view key) const;
  void markDirty(const Entry& entry);
  void compactDirty();

  std::unique_ptr<Db> db_;
  Values values_;
  // Entries changed since the last commit; map nodes never move and keys are never erased,
  // so pointers stay valid. May hold repeats until compacted.
  std::vector<const Entry*> dirty_;
  // Key buffer, so writes by string_view do not allocate a key each time.
  std::string lookupKey_;
  std::uint64_t commits_ = 0;
  CommitObserver observer_;
};

}  // namespace engine
