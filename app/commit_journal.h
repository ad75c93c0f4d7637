#pragma once
// A record of what the save has committed, for crash tests: with it a test that kills the
// program knows what the database must hold. Off unless SF_COMMIT_JOURNAL names a file.
//
// Appended per commit, each part in one write(2) so that it is in the file (the kernel's, not
// ours) the moment the call returns, and survives the process being killed:
//   W <frame> <count>\n  then <count> lines  <value>\t<key>\n   before the transaction
//   C <frame>\n                                                  once it has committed
// A W record without its C line was never committed, unless it is the last one in the file:
// then the process died during that transaction and either outcome is sound.

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/store.h"

namespace app {

class CommitJournal {
 public:
  /// Opens `path` for appending (created if missing). ok() tells whether it worked.
  explicit CommitJournal(const std::string& path)
      : fd_(::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644)) {}
  ~CommitJournal() {
    if (fd_ >= 0) ::close(fd_);
  }
  CommitJournal(const CommitJournal&) = delete;
  CommitJournal& operator=(const CommitJournal&) = delete;

  bool ok() const { return fd_ >= 0; }

  /// Appends one stage of a commit made during frame `frame`.
  void record(std::uint64_t frame, engine::Store::CommitStage stage,
              const std::vector<const engine::Store::Entry*>& changes) {
    buffer_.clear();
    if (stage == engine::Store::CommitStage::Writing) {
      buffer_ += "W " + std::to_string(frame) + " " + std::to_string(changes.size()) + "\n";
      for (const engine::Store::Entry* entry : changes) {
        buffer_ += std::to_string(entry->second);
        buffer_ += '\t';
        buffer_ += entry->first;
        buffer_ += '\n';
      }
    } else {
      buffer_ += "C " + std::to_string(frame) + "\n";
    }
    writeAll();
  }

 private:
  void writeAll() {
    const char* data = buffer_.data();
    std::size_t left = buffer_.size();
    while (left > 0 && fd_ >= 0) {
      const ssize_t n = ::write(fd_, data, left);
      if (n <= 0) return;
      data += n;
      left -= static_cast<std::size_t>(n);
    }
  }

  int fd_ = -1;
  std::string buffer_;
};

}  // namespace app
