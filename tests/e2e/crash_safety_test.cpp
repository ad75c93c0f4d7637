// Killing the program never costs committed progress: the bot plays on one save, SIGKILL
// lands at random moments, and after each kill the database is healthy and holds exactly
// what the last committed frame wrote. What was committed comes from the program's commit
// journal (SF_COMMIT_JOURNAL, see app/commit_journal.h).

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include "tests/e2e/program_run.h"

namespace {

namespace fs = std::filesystem;
using Values = std::map<std::string, int>;

const std::string kScene = SF_SOURCE_DIR "/scenes/factory.json";
constexpr int kKills = 24;

// What a journal says: the values after every committed transaction, and the changes of a
// last transaction that was begun but whose end was not recorded.
struct JournalState {
  Values committed;
  std::optional<Values> pending;
  int commits = 0;
};

JournalState replay(const Values& start, const std::string& journal) {
  JournalState state{start, std::nullopt, 0};
  std::istringstream in(journal);
  std::optional<Values> open;
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("W ", 0) == 0) {
      std::istringstream header(line.substr(2));
      std::size_t frame = 0;
      std::size_t count = 0;
      header >> frame >> count;
      Values changes;
      bool complete = true;
      for (std::size_t i = 0; i < count; ++i) {
        if (!std::getline(in, line) || line.find('\t') == std::string::npos) {
          complete = false;
          break;
        }
        const std::size_t tab = line.find('\t');
        changes[line.substr(tab + 1)] = std::stoi(line.substr(0, tab));
      }
      // A record cut short was never handed to the database.
      open = complete ? std::optional<Values>(changes) : std::nullopt;
    } else if (line.rfind("C ", 0) == 0 && open) {
      for (const auto& [key, value] : *open) state.committed[key] = value;
      open.reset();
      ++state.commits;
    }
  }
  // Only the last record can be in flight; an earlier one without its end failed and was
  // carried over into the next.
  if (open) {
    state.pending = state.committed;
    for (const auto& [key, value] : *open) (*state.pending)[key] = value;
  }
  return state;
}

// The database's verdict on itself and its values.
struct DbContents {
  std::string integrity;
  Values values;
};

DbContents readDb(const fs::path& path) {
  DbContents contents;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    contents.integrity = sqlite3_errmsg(db);
    sqlite3_close(db);
    return contents;
  }
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr) == SQLITE_OK) {
    while (sqlite3_step(statement) == SQLITE_ROW) {
      contents.integrity += reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    }
  }
  sqlite3_finalize(statement);
  if (sqlite3_prepare_v2(db, "SELECT key, value FROM progress", -1, &statement, nullptr) ==
      SQLITE_OK) {
    while (sqlite3_step(statement) == SQLITE_ROW) {
      contents.values[reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))] =
          sqlite3_column_int(statement, 1);
    }
  }
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return contents;
}

bool hasCommit(const fs::path& journal) {
  return e2e::readFile(journal).find("\nC ") != std::string::npos;
}

TEST(CrashSafety, EveryKillLeavesTheLastCommittedFrame) {
  const fs::path dir = fs::temp_directory_path() / ("sf_crash_safety_" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path save = dir / "save.db";
  const fs::path journal = dir / "journal.txt";
  std::mt19937 random(20261222);
  std::uniform_int_distribution<int> delayMs(0, 300);

  Values expected;
  int killedMidTransaction = 0;
  for (int kill = 0; kill < kKills; ++kill) {
    SCOPED_TRACE("kill " + std::to_string(kill));
    fs::remove(journal);
    e2e::Program program({"--headless", "--autoplay", "--scene", kScene, "--save", save.string(),
                          "--log", (dir / "run.log").string(), "--seconds", "100000", "--frame-dt",
                          "0.02", "--seed", std::to_string(kill + 1)},
                         dir, {"SF_COMMIT_JOURNAL=" + journal.string()});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!hasCommit(journal) && program.running() &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(program.running()) << program.err();
    ASSERT_TRUE(hasCommit(journal)) << "no commit within 20 s";
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(random)));
    program.killHard();

    const JournalState state = replay(expected, e2e::readFile(journal));
    const DbContents db = readDb(save);
    ASSERT_EQ(db.integrity, "ok");
    if (state.pending && db.values == *state.pending) {
      ++killedMidTransaction;
    } else {
      ASSERT_EQ(db.values, state.committed) << state.commits << " commits in this run";
    }
    expected = db.values;
  }
  EXPECT_FALSE(expected.empty());
  std::cout << "[          ] " << killedMidTransaction << " of " << kKills
            << " kills fell inside a transaction\n";
  fs::remove_all(dir);
}

}  // namespace
