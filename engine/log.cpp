#include "engine/log.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace engine {
namespace {

// Large enough that a frame's worth of lines reaches the disk in one write. Lines are
// gathered by the log itself: a line is then one copy, not two calls into stdio.
constexpr std::size_t kFileBufferBytes = 64 * 1024;

}  // namespace

Log::Log() = default;

Log::~Log() { closeFile(); }

void Log::line(std::string_view text) {
  ++count_;
  if (file_) {
    const std::size_t bytes = text.size() + 1;
    if (rotates_ && written_ > 0 && written_ + bytes > maxBytes_) rotate();
    if (file_) {
      if (pending_.size() + bytes > kFileBufferBytes) writePending();
      pending_.append(text);
      pending_.push_back('\n');
      written_ += bytes;
    }
  }
  if (stderr_) {
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fputc('\n', stderr);
  }
  if (memoryOn_) keep(text);
}

bool Log::toFile(const std::string& path, std::size_t maxBytes) {
  closeFile();
  path_ = path;
  rotatedPath_ = path + ".1";
  maxBytes_ = maxBytes;
  if (!openFile("ab")) return false;
  // Renaming a device as root would take it from everyone (a log at /dev/null).
  std::error_code ec;
  rotates_ = std::filesystem::is_regular_file(path, ec);
  std::fseek(file_, 0, SEEK_END);
  const long size = std::ftell(file_);
  written_ = size > 0 ? static_cast<std::size_t>(size) : 0;
  return true;
}

void Log::toMemory(bool on, std::size_t maxLines) {
  memoryOn_ = on;
  lines();
  maxLines_ = maxLines;
  if (memory_.size() > maxLines_) {
    memory_.erase(memory_.begin(),
                  memory_.begin() + static_cast<std::ptrdiff_t>(memory_.size() - maxLines_));
  }
}

const std::vector<std::string>& Log::lines() const {
  if (memoryStart_ != 0) {
    std::rotate(memory_.begin(), memory_.begin() + static_cast<std::ptrdiff_t>(memoryStart_),
                memory_.end());
    memoryStart_ = 0;
  }
  return memory_;
}

void Log::flush() {
  if (!file_) return;
  writePending();
  if (file_) std::fflush(file_);
}

void Log::writePending() {
  const bool written = pending_.empty() ||
                       std::fwrite(pending_.data(), 1, pending_.size(), file_) == pending_.size();
  pending_.clear();
  if (!written) fileFailed("cannot write");
}

void Log::fileFailed(const char* what) {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  pending_.clear();
  const std::string line = "log: " + path_ + ": " + what + "; lines go on to the other sinks";
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fputc('\n', stderr);
}

void Log::keep(std::string_view text) {
  if (maxLines_ == 0) return;
  if (memory_.size() < maxLines_) {
    memory_.emplace_back(text);
    return;
  }
  memory_[memoryStart_].assign(text);
  memoryStart_ = (memoryStart_ + 1) % memory_.size();
}

void Log::closeFile() {
  if (!file_) return;
  writePending();  // lets the file go itself should the write fail
  if (file_) std::fclose(file_);
  file_ = nullptr;
}

bool Log::openFile(const char* mode) {
  file_ = std::fopen(path_.c_str(), mode);
  if (!file_) return false;
  // Lines gather in pending_ and reach the file a buffer at a time.
  std::setvbuf(file_, nullptr, _IONBF, 0);
  pending_.reserve(kFileBufferBytes);
  return true;
}

void Log::rotate() {
  closeFile();
  std::error_code ec;
  std::filesystem::rename(path_, rotatedPath_, ec);
  // Should the rename fail, starting over in the same file still keeps the log capped.
  if (!openFile("wb")) fileFailed("cannot open it again after rotating");
  written_ = 0;
}

}  // namespace engine
