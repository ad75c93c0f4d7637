/*
 * Sends numbered lines through a Log and compares what its memory, stderr and file sinks hold with
 * what was written. The count runs apart from the sinks: it rises for each line even when nothing
 * keeps it. File output is buffered, so the tests call flush() or let the Log go out of scope
 * before they read the file back. The file fixture gives each test an empty directory, which lets
 * a test count the files that rotation leaves.
 */
#include "engine/log.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using engine::Log;

// Reads in binary so that sizes and newlines compare byte for byte; a file that cannot be opened
// gives an empty string, not an error.
std::string readBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Both ends are included: numbered(5, 7) gives three lines.
std::vector<std::string> numbered(int from, int to) {
  std::vector<std::string> lines;
  for (int i = from; i <= to; ++i) lines.push_back("line " + std::to_string(i));
  return lines;
}

TEST(LogMemory, KeepsLinesInOrder) {
  Log log;
  log.toMemory(true);
  for (const std::string& text : numbered(1, 5)) log.line(text);
  EXPECT_EQ(log.lines(), numbered(1, 5));
  EXPECT_EQ(log.count(), 5u);
  log.clearMemory();
  log.line("after clear");
  EXPECT_EQ(log.lines(), std::vector<std::string>{"after clear"});
}

TEST(LogMemory, DropsTheOldestBeyondItsBound) {
  Log log;
  log.toMemory(true, 3);
  for (const std::string& text : numbered(1, 7)) log.line(text);
  EXPECT_EQ(log.lines(), numbered(5, 7));
  log.line("line 8");
  log.line("line 9");
  EXPECT_EQ(log.lines(), numbered(7, 9)) << "order holds after lines() was read mid-wrap";
  log.line("line 10");
  log.toMemory(true, 2);
  EXPECT_EQ(log.lines(), numbered(9, 10)) << "a smaller bound drops the oldest";
  log.toMemory(true, 4);
  for (const std::string& text : numbered(11, 13)) log.line(text);
  EXPECT_EQ(log.lines(), numbered(10, 13));
  EXPECT_EQ(log.count(), 13u);
}

TEST(LogMemory, OffKeepsNothingButCounts) {
  Log log;
  for (int i = 0; i < 1000; ++i) log.line("step");
  EXPECT_EQ(log.count(), 1000u);
  EXPECT_TRUE(log.lines().empty());
  log.toMemory(true);
  log.line("kept");
  // Switching memory off stops the keeping but does not clear what is held, and the count still
  // takes the line that follows: 1000 + 2.
  log.toMemory(false);
  log.line("not kept");
  EXPECT_EQ(log.lines(), std::vector<std::string>{"kept"});
  EXPECT_EQ(log.count(), 1002u);
}

TEST(LogStderr, WritesEachLineWhenOn) {
  Log log;
  testing::internal::CaptureStderr();
  log.line("hidden");
  log.toStderr(true);
  log.line("shown");
  log.toStderr(false);
  log.line("hidden again");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "shown\n");
}

class LogFileTest : public testing::Test {
 protected:
  void SetUp() override {
    // Static, so it runs on across the tests of one process; together with the process id it keeps
    // tests running in parallel out of each other's directories.
    static std::atomic<int> counter{0};
    dir_ = fs::temp_directory_path() /
           ("sf-log-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    // A process id can come round again, and files left under the same name would upset the file
    // counts.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // The overload with an error code does not throw, so a failed cleanup does not fail the test.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  std::string path() const { return (dir_ / "game.log").string(); }

  std::size_t filesInDir() const {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(dir_), fs::directory_iterator()));
  }

  fs::path dir_;
};

TEST_F(LogFileTest, RotatesAtTheCapKeepingTwoFilesAndTheNewestLines) {
  // Each line takes 9 bytes with its newline, so at most eleven (99 bytes) fit under the cap. The
  // check for more than 91 bytes in the previous file therefore accepts only a full one.
  constexpr std::size_t kCap = 100;
  std::string all;
  {
    Log log;
    ASSERT_TRUE(log.toFile(path(), kCap));
    for (const std::string& text : numbered(100, 199)) {
      log.line(text);
      all += text + "\n";
    }
    log.flush();
    const std::string current = readBytes(path());
    const std::string previous = readBytes(path() + ".1");
    EXPECT_LE(current.size(), kCap);
    EXPECT_LE(previous.size(), kCap);
    EXPECT_GT(previous.size(), kCap - 9) << "a file is filled up to the cap before it rotates";
    const std::string kept = previous + current;
    ASSERT_LE(kept.size(), all.size());
    EXPECT_EQ(kept, all.substr(all.size() - kept.size())) << "the newest lines, whole and in order";
    EXPECT_EQ(filesInDir(), 2u);
    EXPECT_EQ(log.count(), 100u);
  }
  EXPECT_EQ(filesInDir(), 2u);
}

// A log at /dev/null used to rotate like a file: as root, the rename took /dev/null away. A
// pipe stands in for the device here (a test must not risk the real one).
TEST_F(LogFileTest, PastTheCapAPipeIsWrittenOnAndNeverRenamed) {
  constexpr std::size_t kCap = 40;
  const std::string pipe = path();
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  // The reader opens first and without blocking: a plain read-only open of a pipe would wait for a
  // writer, and a writer's open could wait for a reader, hanging this single thread.
  const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  std::string all;
  {
    Log log;
    ASSERT_TRUE(log.toFile(pipe, kCap));
    for (const std::string& text : numbered(1, 20)) {
      log.line(text);
      all += text + "\n";
    }
    log.flush();
  }
  EXPECT_TRUE(fs::is_fifo(pipe));
  EXPECT_FALSE(fs::exists(pipe + ".1"));
  EXPECT_EQ(filesInDir(), 1u);
  // The 20 lines come to 151 bytes, well past the cap of 40. The 16 spare bytes let surplus output
  // show up in the comparison instead of being cut off.
  std::string received(all.size() + 16, '\0');
  const ssize_t got = ::read(reader, received.data(), received.size());
  ::close(reader);
  ASSERT_GT(got, 0);
  received.resize(static_cast<std::size_t>(got));
  EXPECT_EQ(received, all) << "every line, none dropped by a cap";
}

TEST_F(LogFileTest, AppendsToAnEarlierLogAndCountsItTowardTheCap) {
  // The earlier log is 96 bytes with its newline. "abc" and its newline bring it to exactly 100,
  // which still fits; the next 11 bytes would pass the cap, so they start a new file.
  std::ofstream(path()) << std::string(95, 'x') << "\n";
  Log log;
  ASSERT_TRUE(log.toFile(path(), 100));
  log.line("abc");
  log.line("0123456789");
  log.flush();
  EXPECT_EQ(readBytes(path() + ".1"), std::string(95, 'x') + "\nabc\n");
  EXPECT_EQ(readBytes(path()), "0123456789\n");
}

TEST_F(LogFileTest, ClosingWritesWhatWasBuffered) {
  {
    Log log;
    ASSERT_TRUE(log.toFile(path()));
    log.line("first");
    log.line("second");
  }
  EXPECT_EQ(readBytes(path()), "first\nsecond\n");
}

TEST_F(LogFileTest, LinesBeyondOneBufferReachTheFileWholeAndInOrder) {
  Log log;
  ASSERT_TRUE(log.toFile(path()));
  std::string all;
  for (const std::string& text : numbered(10000, 19999)) {  // about 150 KB
    const std::string line = text + " " + std::string(9, 'y');
    log.line(line);
    all += line + "\n";
  }
  log.flush();
  EXPECT_EQ(readBytes(path()), all);
}

TEST_F(LogFileTest, UnopenableFileLeavesTheLogWorking) {
  Log log;
  // The parent directory does not exist and toFile does not create it, so the open fails while the
  // other sinks stay usable.
  EXPECT_FALSE(log.toFile((dir_ / "missing" / "game.log").string()));
  log.toMemory(true);
  log.line("still here");
  log.flush();
  EXPECT_EQ(log.lines(), std::vector<std::string>{"still here"});
  EXPECT_EQ(log.count(), 1u);
}

// A file that stops taking lines (here /dev/full: every write fails) is let go with one line
// on stderr, however many lines follow; the other sinks keep them all.
TEST(LogFileFailure, AFileThatFailsIsReportedOnceAndTheOtherSinksGoOn) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this machine";
  Log log;
  ASSERT_TRUE(log.toFile("/dev/full"));
  log.toMemory(true);
  testing::internal::CaptureStderr();
  for (const std::string& line : numbered(1, 3)) {
    log.line(line);
    // Flushing after each line forces a write attempt each time; without it the three lines could
    // share one failure and the test would not show that later ones stay quiet.
    log.flush();
  }
  log.toFile("/dev/full");  // closing the failed file, then failing again on the next write
  log.line("after");
  log.flush();
  const std::string said = testing::internal::GetCapturedStderr();
  const std::string once = "log: /dev/full: cannot write; lines go on to the other sinks\n";
  EXPECT_EQ(said, once + once) << "once for each file given";
  std::vector<std::string> all = numbered(1, 3);
  all.push_back("after");
  EXPECT_EQ(log.lines(), all);
  EXPECT_EQ(log.count(), 4u);
}

}  // namespace
