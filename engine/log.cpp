#include "engine/log.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace engine {
namespace {

// Large enough that a frame's worth of lines reaches the disk in one write.
constexpr std::size_t kFileBufferBytes = 64 * 1024;

}  // namespace

Log::Log() = default;

Log::~Log() { closeFile(); }

void Log::line(std::string_view text) {
  ++count_;
  if (file_) {
    const std::size_t bytes = text.size() + 1;
    if (written_ > 0 && written_ + bytes > maxBytes_) rotate();
    if (file_) {
      std::fwrite(text.data(), 1, text.size(), file_);
      std::fputc('\n', file_);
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
    memory_.erase(memory_.begin(), memory_.begin() + static_cast<std::ptrdiff_t>(memory_.size() - maxLines_));
  }
}

const std::vector<std::string>& Log::lines() const {
  if (memoryStart_ != 0) {
    std::rotate(memory_.begin(), memory_.begin() + static_cast<std::ptrdiff_t>(memoryStart_), memory_.end());
    memoryStart_ = 0;
  }
  return memory_;
}

void Log::flush() {
  if (file_) std::fflush(file_);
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
  std::fclose(file_);
  file_ = nullptr;
}

bool Log::openFile(const char* mode) {
  file_ = std::fopen(path_.c_str(), mode);
  if (!file_) return false;
  if (!fileBuffer_) fileBuffer_ = std::make_unique<char[]>(kFileBufferBytes);
  std::setvbuf(file_, fileBuffer_.get(), _IOFBF, kFileBufferBytes);
  return true;
}

void Log::rotate() {
  closeFile();
  std::error_code ec;
  std::filesystem::rename(path_, rotatedPath_, ec);
  // Should the rename fail, starting over in the same file still keeps the log capped.
  openFile("wb");
  written_ = 0;
}

}  // namespace engine
