#include "engine/store.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <system_error>
#include <utility>

namespace engine {
namespace {

namespace fs = std::filesystem;

// "SFac" in the database header marks a save of ours; user_version is the schema's version.
constexpr int kApplicationId = 0x53466163;
constexpr int kSchemaVersion = 1;
constexpr int kBusyTimeoutMs = 100;

constexpr const char* kUpsertSql =
    "INSERT INTO progress(key, value) VALUES (?1, ?2) ON CONFLICT(key) DO UPDATE SET value = "
    "excluded.value";

using Values = Store::Values;

struct CloseDb {
  void operator()(sqlite3* db) const { sqlite3_close(db); }
};
using DbPtr = std::unique_ptr<sqlite3, CloseDb>;

struct FinalizeStatement {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using StatementPtr = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

StatementPtr prepare(sqlite3* db, const char* sql, int* rc) {
  sqlite3_stmt* statement = nullptr;
  *rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
  return StatementPtr(statement);
}

int run(sqlite3_stmt* statement) {
  const int rc = sqlite3_step(statement);
  sqlite3_reset(statement);
  return rc;
}

std::string errorText(sqlite3* db) { return db ? sqlite3_errmsg(db) : "out of memory"; }

// Reports are one line each, whatever SQLite's messages or the path hold.
std::string oneLine(std::string text) {
  std::replace_if(
      text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
  return text;
}

bool exists(const fs::path& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

struct Opened {
  enum class Kind {
    Writable,  // ours (or new), checked, loaded, ready for commits
    ReadOnly,  // ours, checked and loaded, but cannot be written
    Damaged,   // not a save of ours: move it aside
    Unusable,  // cannot be read or created; leave whatever is there alone
  };
  Kind kind = Kind::Unusable;
  DbPtr db;
  std::string why;
};

Opened outcome(Opened::Kind kind, std::string why) {
  Opened result;
  result.kind = kind;
  result.why = std::move(why);
  return result;
}

// What a failing SQLite call says about the file: bad content means it is not a save of ours,
// anything else (permissions, locks, I/O) says nothing about the file, which is left alone.
Opened failFrom(int rc, sqlite3* db) {
  const int primary = rc & 0xff;
  if (primary == SQLITE_NOTADB) return outcome(Opened::Kind::Damaged, "not an SQLite database");
  if (primary == SQLITE_CORRUPT) return outcome(Opened::Kind::Damaged, errorText(db));
  return outcome(Opened::Kind::Unusable, errorText(db));
}

// Until the file has proved to be ours, closing the connection must leave it and its -wal
// exactly as they were, so it can be kept aside byte for byte.
void setHandsOff(sqlite3* db, bool on) {
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, on ? 1 : 0, nullptr);
  int persistWal = on ? 1 : 0;
  sqlite3_file_control(db, "main", SQLITE_FCNTL_PERSIST_WAL, &persistWal);
}

bool queryInt(sqlite3* db, const char* sql, std::int64_t* value, int* rc) {
  const StatementPtr statement = prepare(db, sql, rc);
  if (*rc != SQLITE_OK) return false;
  *rc = sqlite3_step(statement.get());
  if (*rc != SQLITE_ROW) return false;
  *value = sqlite3_column_int64(statement.get(), 0);
  *rc = SQLITE_OK;
  return true;
}

Opened checkIntegrity(sqlite3* db) {
  int rc = SQLITE_OK;
  const StatementPtr check = prepare(db, "PRAGMA integrity_check", &rc);
  if (rc != SQLITE_OK) return failFrom(rc, db);
  rc = sqlite3_step(check.get());
  if (rc != SQLITE_ROW) return failFrom(rc, db);
  const auto* first = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
  const std::string verdict = first ? first : "";
  if (verdict != "ok") return outcome(Opened::Kind::Damaged, "integrity check: " + verdict);
  return outcome(Opened::Kind::Writable, {});
}

Opened loadValues(sqlite3* db, Values& values) {
  int rc = SQLITE_OK;
  const StatementPtr select = prepare(db, "SELECT key, value FROM progress", &rc);
  if (rc != SQLITE_OK) {
    if ((rc & 0xff) == SQLITE_ERROR)
      return outcome(Opened::Kind::Damaged, "another schema: " + errorText(db));
    return failFrom(rc, db);
  }
  while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
    // The type first: reading a value as another type may convert it in place.
    const bool integer = sqlite3_column_type(select.get(), 1) == SQLITE_INTEGER;
    const std::int64_t value = sqlite3_column_int64(select.get(), 1);
    if (!integer || value < std::numeric_limits<int>::min() ||
        value > std::numeric_limits<int>::max()) {
      return outcome(Opened::Kind::Damaged, "a value that is not a 32-bit integer");
    }
    const auto* key = static_cast<const char*>(sqlite3_column_blob(select.get(), 0));
    const int keyBytes = sqlite3_column_bytes(select.get(), 0);
    values.insert_or_assign(std::string(key ? key : "", static_cast<std::size_t>(keyBytes)),
                            static_cast<int>(value));
  }
  if (rc != SQLITE_DONE) return failFrom(rc, db);
  return outcome(Opened::Kind::Writable, {});
}

Opened createSchema(sqlite3* db) {
  const std::string sql =
      "BEGIN IMMEDIATE;"
      "CREATE TABLE progress(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL"
      " CHECK (typeof(value) = 'integer' AND value BETWEEN -2147483648 AND 2147483647))"
      " WITHOUT ROWID;"
      "PRAGMA application_id = " +
      std::to_string(kApplicationId) +
      ";"
      "PRAGMA user_version = " +
      std::to_string(kSchemaVersion) +
      ";"
      "COMMIT;";
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
    Opened result = outcome(Opened::Kind::Unusable, errorText(db));
    if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return result;
  }
  return outcome(Opened::Kind::Writable, {});
}

enum class Access {
  ReadWrite,
  ReadOnly,
  // Reads without the -shm index, which a read-only folder cannot hold. Only right when no
  // -wal exists, since its contents would be ignored.
  Immutable,
};

std::string immutableUri(const std::string& path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string uri = "file:";
  for (const char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) || c == '/' || c == '.' || c == '_' || c == '-' || c == '~') {
      uri += c;
    } else {
      uri += '%';
      uri += kHex[byte >> 4];
      uri += kHex[byte & 0xf];
    }
  }
  return uri + "?immutable=1";
}

// Opens the save at `path`, checks that it is healthy and ours, and loads it into `values`.
// Writes nothing to a file that has not passed the checks.
Opened openSave(const std::string& path, Access access, Values& values) {
  sqlite3* raw = nullptr;
  const bool readOnly = access != Access::ReadWrite;
  int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
  if (access == Access::Immutable) flags |= SQLITE_OPEN_URI;
  const std::string name = access == Access::Immutable ? immutableUri(path) : path;
  const int openRc = sqlite3_open_v2(name.c_str(), &raw, flags | SQLITE_OPEN_NOMUTEX, nullptr);
  DbPtr db(raw);
  if (openRc != SQLITE_OK) return failFrom(openRc, raw);
  sqlite3_extended_result_codes(raw, 1);
  sqlite3_busy_timeout(raw, kBusyTimeoutMs);
  setHandsOff(raw, true);

  if (Opened checked = checkIntegrity(raw); checked.kind != Opened::Kind::Writable) return checked;

  std::int64_t applicationId = 0;
  std::int64_t version = 0;
  std::int64_t objects = 0;
  int rc = SQLITE_OK;
  if (!queryInt(raw, "PRAGMA application_id", &applicationId, &rc) ||
      !queryInt(raw, "PRAGMA user_version", &version, &rc) ||
      !queryInt(raw, "SELECT count(*) FROM sqlite_schema", &objects, &rc)) {
    return failFrom(rc, raw);
  }
  const bool fresh = applicationId == 0 && version == 0 && objects == 0;
  if (!fresh && (applicationId != kApplicationId || version != kSchemaVersion)) {
    return outcome(Opened::Kind::Damaged, "another schema (application_id " +
                                              std::to_string(applicationId) + ", user_version " +
                                              std::to_string(version) + ")");
  }
  if (!fresh) {
    Values loaded;
    if (Opened read = loadValues(raw, loaded); read.kind != Opened::Kind::Writable) return read;
    // A table that reads like ours but cannot take our writes is not ours either.
    if (!prepare(raw, kUpsertSql, &rc) || rc != SQLITE_OK) {
      if ((rc & 0xff) == SQLITE_ERROR)
        return outcome(Opened::Kind::Damaged, "another schema: " + errorText(raw));
      return failFrom(rc, raw);
    }
    values = std::move(loaded);
  }

  if (readOnly || sqlite3_db_readonly(raw, "main") == 1) {
    if (fresh) return outcome(Opened::Kind::Unusable, "the file is read-only");
    return outcome(Opened::Kind::ReadOnly, {});
  }

  std::int64_t ignoredMode = 0;
  if (!queryInt(raw, "PRAGMA journal_mode = WAL", &ignoredMode, &rc)) return failFrom(rc, raw);
  if (sqlite3_exec(raw, "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr) != SQLITE_OK) {
    return failFrom(sqlite3_errcode(raw), raw);
  }
  if (fresh) {
    if (Opened created = createSchema(raw); created.kind != Opened::Kind::Writable) return created;
  }
  setHandsOff(raw, false);
  Opened result = outcome(Opened::Kind::Writable, {});
  result.db = std::move(db);
  return result;
}

struct MovedAside {
  std::string path;   // where the file went; empty when it could not be moved
  std::string error;  // why the move failed or is incomplete
};

// Renames the file at `path` and its SQLite companions to the first "<path>.broken-<n>" that
// names no existing file, so no earlier kept-aside save is ever replaced.
MovedAside moveAside(const std::string& path) {
  static constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};
  constexpr int kMaxAside = 100000;
  MovedAside moved;
  std::string aside;
  for (int n = 1; n <= kMaxAside && aside.empty(); ++n) {
    const std::string candidate = path + ".broken-" + std::to_string(n);
    bool taken = exists(candidate);
    for (const char* suffix : kCompanions) taken = taken || exists(candidate + suffix);
    if (!taken) aside = candidate;
  }
  if (aside.empty()) {
    moved.error = "no free name to keep it under";
    return moved;
  }
  std::error_code ec;
  fs::rename(path, aside, ec);
  if (ec) {
    moved.error = ec.message();
    return moved;
  }
  moved.path = aside;
  for (const char* suffix : kCompanions) {
    if (!exists(path + suffix)) continue;
    fs::rename(path + suffix, aside + suffix, ec);
    if (ec) moved.error = "its " + std::string(suffix) + " file stayed behind: " + ec.message();
  }
  return moved;
}

}  // namespace

struct Store::Db {
  Db(DbPtr connection, std::string savePath, std::function<void(const std::string&)> reporter)
      : db(std::move(connection)), path(std::move(savePath)), report(std::move(reporter)) {}

  bool prepareStatements() {
    int rc = SQLITE_OK;
    begin = prepare(db.get(), "BEGIN IMMEDIATE", &rc);
    if (rc == SQLITE_OK) commit = prepare(db.get(), "COMMIT", &rc);
    if (rc == SQLITE_OK) rollback = prepare(db.get(), "ROLLBACK", &rc);
    if (rc == SQLITE_OK) {
      upsert = prepare(db.get(), kUpsertSql, &rc);
    }
    return rc == SQLITE_OK;
  }

  // One transaction with every entry; on failure nothing is written and the caller keeps them.
  bool write(const std::vector<const Entry*>& entries) {
    int rc = run(begin.get());
    if (rc == SQLITE_DONE) {
      for (const Entry* entry : entries) {
        sqlite3_bind_text(upsert.get(), 1, entry->first.data(),
                          static_cast<int>(entry->first.size()), SQLITE_STATIC);
        sqlite3_bind_int(upsert.get(), 2, entry->second);
        rc = run(upsert.get());
        if (rc != SQLITE_DONE) break;
      }
      if (rc == SQLITE_DONE) rc = run(commit.get());
    }
    if (rc == SQLITE_DONE) {
      failureReported = false;
      return true;
    }
    const std::string why = errorText(db.get());
    if (!sqlite3_get_autocommit(db.get())) run(rollback.get());
    if (!failureReported && report) {
      report(oneLine("Saving progress to " + path + " failed (" + why +
                     "); it stays in memory and saving will be retried."));
    }
    failureReported = true;
    return false;
  }

  DbPtr db;
  StatementPtr begin;
  StatementPtr commit;
  StatementPtr rollback;
  StatementPtr upsert;
  std::string path;
  std::function<void(const std::string&)> report;
  bool failureReported = false;
};

Store::Store() = default;

Store::Store(const std::string& path, std::function<void(const std::string&)> report) {
  const auto say = [&report](const std::string& text) {
    if (report) report(oneLine(text));
  };
  if (path.empty()) {
    say("No save path was given: progress will not be saved.");
    return;
  }
  const fs::path parent = fs::path(path).parent_path();
  if (!parent.empty()) {
    std::error_code ec;
    fs::create_directories(parent, ec);
    if (ec) {
      say("The save folder " + parent.string() + " cannot be created (" + ec.message() +
          "): progress will not be saved.");
      return;
    }
  }

  Opened opened = openSave(path, Access::ReadWrite, values_);
  // A file we may not write can still be read (read-only file or folder).
  if (opened.kind == Opened::Kind::Unusable && exists(path)) {
    Opened readable = openSave(path, Access::ReadOnly, values_);
    if (readable.kind == Opened::Kind::Unusable && !exists(path + "-wal")) {
      readable = openSave(path, Access::Immutable, values_);
    }
    if (readable.kind != Opened::Kind::Unusable) opened = std::move(readable);
  }

  std::string keptAside;
  if (opened.kind == Opened::Kind::Damaged) {
    opened.db.reset();
    const std::string why = opened.why;
    const MovedAside moved = moveAside(path);
    if (moved.path.empty()) {
      say("The save " + path + " cannot be read (" + why + ") and cannot be moved aside (" +
          moved.error + "): it was left as it is and progress will not be saved.");
      return;
    }
    keptAside =
        "The save " + path + " could not be read (" + why + "); it was kept as " + moved.path;
    if (!moved.error.empty()) {
      say(keptAside + ", but " + moved.error + ": progress will not be saved.");
      return;
    }
    values_.clear();
    opened = openSave(path, Access::ReadWrite, values_);
  }

  if (opened.kind == Opened::Kind::Writable) {
    db_ = std::make_unique<Db>(std::move(opened.db), path, report);
    if (db_->prepareStatements()) {
      if (!keptAside.empty()) say(keptAside + " and a new save was started.");
      return;
    }
    opened = outcome(Opened::Kind::Unusable, errorText(db_->db.get()));
    db_.reset();
  }

  if (!keptAside.empty()) {
    say(keptAside + ", but a new save cannot be created (" + opened.why +
        "): progress will not be saved.");
  } else if (opened.kind == Opened::Kind::ReadOnly) {
    say("The save " + path + " is read-only: progress was loaded but will not be saved.");
  } else {
    say("The save " + path + " cannot be opened (" + opened.why + "): progress will not be saved.");
  }
}

Store::~Store() { commit(); }

const Store::Entry* Store::find(std::string_view key) const {
  const auto it = values_.find(key);
  return it == values_.end() ? nullptr : &*it;
}

int Store::getInt(std::string_view key) const {
  const Entry* entry = find(key);
  return entry ? entry->second : 0;
}

bool Store::hasKey(std::string_view key) const { return find(key) != nullptr; }

const int* Store::findInt(std::string_view key) const {
  const Entry* entry = find(key);
  return entry ? &entry->second : nullptr;
}

void Store::setInt(std::string_view key, int value) {
  lookupKey_.assign(key);
  const auto [it, inserted] = values_.try_emplace(lookupKey_, value);
  if (!inserted) {
    if (it->second == value) return;
    it->second = value;
  }
  markDirty(*it);
}

void Store::markDirty(const Entry& entry) {
  dirty_.push_back(&entry);
  // Repeats pile up when many writes come between commits; folding them keeps the list
  // no longer than about twice the number of keys.
  if (dirty_.size() > 2 * values_.size() + 64) compactDirty();
}

void Store::compactDirty() {
  std::sort(dirty_.begin(), dirty_.end());
  dirty_.erase(std::unique(dirty_.begin(), dirty_.end()), dirty_.end());
}

void Store::commit() {
  if (dirty_.empty()) return;
  compactDirty();
  if (observer_) observer_(CommitStage::Writing, dirty_);
  if (db_ && !db_->write(dirty_)) return;
  if (observer_) observer_(CommitStage::Written, dirty_);
  dirty_.clear();
  ++commits_;
}

bool Store::persistent() const { return db_ != nullptr; }

}  // namespace engine
