#pragma once
// The log: plain text lines, no levels. Lines go to every attached sink: a buffered file
// (capped and rotated so it never fills a phone), stderr, and memory for tests. Components
// may log on every physics step, so a line costs no allocation unless the memory sink is on.
// A file that stops taking lines (disk full, gone after a rotation) is let go with one line
// on stderr, and the log goes on with its other sinks: the game never stops for its log.

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Log {
 public:
  /// A log with no sinks: lines are only counted.
  Log();
  /// Flushes and closes the file.
  ~Log();
  Log(const Log&) = delete;
  Log& operator=(const Log&) = delete;

  /// Sends `text` (without its end of line) to every sink that is on.
  void line(std::string_view text);

  /// Appends to `path`, closing any earlier file. A line that would take the file past
  /// `maxBytes` first renames it to `path` + ".1" (replacing an older one) and a new file
  /// starts, so at most two files of about `maxBytes` exist. Only a regular file is capped:
  /// a device or pipe (/dev/null, a terminal) is written as it is and never renamed. Returns
  /// false (and writes no file) if it cannot be opened.
  bool toFile(const std::string& path, std::size_t maxBytes = 4u << 20);
  /// Also writes each line to stderr while on.
  void toStderr(bool on) { stderr_ = on; }
  /// Keeps lines in memory (tests). The memory sink holds at most `maxLines`, dropping the
  /// oldest.
  void toMemory(bool on, std::size_t maxLines = 100000);
  /// The kept lines, oldest first. Once the bound is reached more lines reorder them, so
  /// take them again after logging.
  const std::vector<std::string>& lines() const;
  void clearMemory() {
    memory_.clear();
    memoryStart_ = 0;
  }
  /// Number of lines logged so far, whatever the sinks.
  std::uint64_t count() const { return count_; }
  /// Pushes buffered file output to the file.
  void flush();

 private:
  void closeFile();
  bool openFile(const char* mode);
  void rotate();
  void keep(std::string_view text);

  void writePending();
  // The file failed: closes it and says so once on stderr.
  void fileFailed(const char* what);

  std::FILE* file_ = nullptr;
  std::string pending_;  // lines not yet handed to the file
  std::string path_;
  std::string rotatedPath_;
  std::size_t maxBytes_ = 0;
  std::size_t written_ = 0;
  bool rotates_ = true;  // the file is a regular one, which the cap renames
  bool stderr_ = false;
  bool memoryOn_ = false;
  std::size_t maxLines_ = 0;
  // A ring once full: the oldest line is at memoryStart_ and is overwritten in place, reusing
  // its string. lines() puts it back in order.
  mutable std::vector<std::string> memory_;
  mutable std::size_t memoryStart_ = 0;
  std::uint64_t count_ = 0;
};

}  // namespace engine
