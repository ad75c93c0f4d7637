// The commit observer: crash tests learn from it what the save holds, so it must speak of a
// transaction as written only once it is, and hear every change that goes to the file.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/store.h"

namespace {

namespace fs = std::filesystem;
using Stage = engine::Store::CommitStage;

struct Heard {
  Stage stage;
  // A map, so that the order in which the store lists its changes does not affect the comparison.
  std::map<std::string, int> changes;
  bool operator==(const Heard&) const = default;
};

class StoreObserverTest : public testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at once apart; tests within one process reuse
    // the folder, hence the wipe first.
    dir = fs::temp_directory_path() / ("sf_store_observer_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  void listen(engine::Store& store) {
    store.setCommitObserver(
        [this](Stage stage, const std::vector<const engine::Store::Entry*>& changes) {
          Heard h{stage, {}};
          // Copied during the call, so a later setInt cannot alter what was heard.
          for (const engine::Store::Entry* e : changes) h.changes[e->first] = e->second;
          heard.push_back(h);
        });
  }

  fs::path dir;
  std::vector<Heard> heard;
};

TEST_F(StoreObserverTest, HearsEachChangeOnceBeforeAndAfterTheWrite) {
  engine::Store store((dir / "save.db").string());
  listen(store);
  store.setInt("Money", 10);
  store.setInt("Money", 30);
  store.setInt("Shelf", 1);
  store.commit();
  store.commit();  // nothing changed: nothing heard
  store.setInt("Money", 30);
  store.commit();
  // Money went to 10 and then 30 before the first commit, so only 30 is heard. Setting 30 again is
  // no change, so three commits give a single Writing and Written pair.
  const std::map<std::string, int> changes{{"Money", 30}, {"Shelf", 1}};
  EXPECT_EQ(heard, (std::vector<Heard>{{Stage::Writing, changes}, {Stage::Written, changes}}));
}

TEST_F(StoreObserverTest, AFailedWriteIsNeverReportedWrittenAndIsRetriedWhole) {
  const fs::path path = dir / "save.db";
  engine::Store store(path.string());
  listen(store);
  store.setInt("Money", 10);
  store.commit();

  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
  // A second connection holds the write lock, so the store's next commit fails. It has to let go
  // before the last commit, which is meant to succeed.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  store.setInt("Money", 20);
  store.commit();
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  store.setInt("Shelf", 1);
  store.commit();

  // The retry carries the 20 left over from the failed commit together with the new Shelf; the
  // failed one shows as a Writing with no Written after it.
  const std::map<std::string, int> retried{{"Money", 20}, {"Shelf", 1}};
  EXPECT_EQ(heard, (std::vector<Heard>{{Stage::Writing, {{"Money", 10}}},
                                       {Stage::Written, {{"Money", 10}}},
                                       {Stage::Writing, {{"Money", 20}}},
                                       {Stage::Writing, retried},
                                       {Stage::Written, retried}}));
}

}  // namespace
