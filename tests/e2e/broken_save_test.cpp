// Broken saves through the program itself: whatever the save file holds, the game starts,
// says in one line what happened, keeps the player's file, and plays on.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "tests/e2e/program_run.h"
#include "tests/unprivileged.h"

namespace {

namespace fs = std::filesystem;

const std::string kScene = SF_SOURCE_DIR "/tests/game/production/production_line.json";

class BrokenSaveTest : public testing::Test {
 protected:
  // The shared folder exists only if a test had to run as nobody. The error code keeps a failed
  // removal from throwing.
  static void TearDownTestSuite() {
    std::error_code ec;
    if (!shared().empty()) fs::remove_all(shared(), ec);
  }
  void SetUp() override {
    // The name of a parameterised test holds a slash, as in ".../Truncated", so this can be a
    // folder within a folder, and create_directories makes both levels.
    dir =
        fs::temp_directory_path() / ("sf_broken_save_" + std::to_string(getpid()) + "_" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    save = dir / "save.db";
    logs = dir / "logs";
    fs::create_directories(logs);
  }
  void TearDown() override {
    std::error_code ec;
    // A test that stops early can leave the folder without write permission, and its files could
    // not be deleted then.
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(dir, ec);
  }

  // One headless second on `savePath`, its log in our folder; returns the exit status.
  int play(const fs::path& savePath) {
    // The launcher is empty unless the test has to change user; the program is then started
    // directly. The output lines are replaced on each call, so the tests always look at the latest
    // run.
    e2e::Program program({"--headless", "--scene", scene, "--save", savePath.string(), "--log",
                          (logs / "run.log").string(), "--seconds", "1"},
                         logs, {}, launcher, programPath);
    const int status = program.wait();
    errLines = e2e::linesOf(program.err());
    return status;
  }

  // Permissions bind everyone but root: as root, the program runs as nobody, from a copy of
  // it and the scene in a folder that everyone may read (the build may lie in a home folder
  // closed to others). Empty when that can be done, else why not.
  std::string playWherePermissionsBind() {
    if (geteuid() != 0) return "";
    if (!fs::exists("/usr/bin/setpriv")) return "root writes anywhere, and setpriv is missing";
    const std::optional<unprivileged::User> user = unprivileged::nobody();
    if (!user) return "root writes anywhere, and there is no user nobody to run as";
    if (shared().empty()) {
      // mkdtemp writes the chosen name over the six X's in place, so it needs a string it may
      // change.
      std::string folder = (fs::temp_directory_path() / "sf_unprivileged_XXXXXX").string();
      if (mkdtemp(folder.data()) == nullptr) return "cannot make a folder in the temp folder";
      shared() = folder;
      // mkdtemp opens the folder to its owner alone. Nobody must be able to enter it and read the
      // copies, but needs no right to write there.
      fs::permissions(shared(), fs::perms::owner_all | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read |
                                    fs::perms::others_exec);
      fs::copy_file(SF_PROGRAM, shared() / "shoefactory");
      fs::copy_file(kScene, shared() / fs::path(kScene).filename());
    }
    for (const fs::path& needed : {shared(), dir}) {
      if (const std::string why = unprivileged::unreachable(needed); !why.empty())
        return "nobody cannot reach " + needed.string() + ": " + why;
    }
    programPath = (shared() / "shoefactory").string();
    scene = (shared() / fs::path(kScene).filename()).string();
    // Clearing the groups matters as much as changing the user: root's extra groups would
    // otherwise stay with the process and could still open files to it.
    launcher = {"/usr/bin/setpriv", "--reuid=" + std::to_string(user->uid),
                "--regid=" + std::to_string(user->gid), "--clear-groups"};
    // Root made both folders, so nobody could create neither the save nor the log in them without
    // this.
    fs::permissions(dir, fs::perms::all);
    fs::permissions(logs, fs::perms::all);
    return "";
  }
  // The folder with the copies that nobody runs, made once for the suite.
  static fs::path& shared() {
    // An empty path means that the copies have not been made yet.
    static fs::path folder;
    return folder;
  }

  // Files in the folder whose names start with "save.db.broken-".
  std::vector<fs::path> keptAside() const {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(dir)) {
      const std::string name = entry.path().filename().string();
      // SQLite's side files may be kept next to a broken save under the same prefix. They are left
      // out so that one save set aside counts as one.
      if (name.rfind("save.db.broken-", 0) == 0 && name.find("-wal") == std::string::npos &&
          name.find("-shm") == std::string::npos) {
        found.push_back(entry.path());
      }
    }
    return found;
  }

  fs::path dir;
  fs::path save;
  fs::path logs;  // the run's log and output, in a folder of their own
  std::vector<std::string> launcher;
  std::string programPath = SF_PROGRAM;
  std::string scene = kScene;
  std::vector<std::string> errLines;
};

// Opened read-only, so the check neither creates a missing file nor changes a present one. Opening
// alone proves little, since SQLite reads the file only when a statement needs it; the query does
// that and also needs the progress table. An empty table passes, because count(*) still gives a
// row. Finalize and close accept null, so each failure can fall through to them.
bool isHealthySave(const fs::path& path) {
  sqlite3* db = nullptr;
  bool ok = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK;
  sqlite3_stmt* statement = nullptr;
  ok = ok &&
       sqlite3_prepare_v2(db, "SELECT count(*) FROM progress", -1, &statement, nullptr) ==
           SQLITE_OK &&
       sqlite3_step(statement) == SQLITE_ROW;
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return ok;
}

void writeFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string randomBytes(std::size_t n) {
  // A fixed seed gives the same bytes on every run, so a failure can be repeated.
  std::mt19937 random(7);
  std::string bytes(n, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

struct DamageCase {
  const char* name;
  // Turns the good save at the path into a damaged one.
  std::function<void(const fs::path&)> damage;
};

void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

// The base is already a gtest fixture, so only the parameter interface is added; TestWithParam
// would bring in a second testing::Test.
class DamagedSaveTest : public BrokenSaveTest, public testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedSaveTest, IsKeptAsideByteForByteAndAFreshSaveStarts) {
  // The program makes the save itself, so each case damages a file of the real format.
  ASSERT_EQ(play(save), 0);
  ASSERT_TRUE(isHealthySave(save));
  GetParam().damage(save);
  // Read after the damage and before the next run: these are the bytes that the file set aside
  // must hold.
  const std::string damaged = e2e::readFile(save);

  ASSERT_EQ(play(save), 0) << testing::PrintToString(errLines);
  ASSERT_EQ(errLines.size(), 1u) << testing::PrintToString(errLines);
  EXPECT_NE(errLines[0].find("it was kept as"), std::string::npos) << errLines[0];
  EXPECT_NE(errLines[0].find("a new save was started"), std::string::npos) << errLines[0];
  const std::vector<fs::path> aside = keptAside();
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_NE(errLines[0].find(aside[0].string()), std::string::npos) << errLines[0];
  EXPECT_EQ(e2e::readFile(aside[0]), damaged);
  EXPECT_TRUE(isHealthySave(save));
  // The log must name the kept file as well as the error line.
  EXPECT_NE(e2e::readFile(logs / "run.log").find(aside[0].string()), std::string::npos);

  // The next run finds a healthy save and has nothing to say.
  ASSERT_EQ(play(save), 0);
  EXPECT_TRUE(errLines.empty()) << testing::PrintToString(errLines);
  // Still one: the healthy run set nothing more aside.
  EXPECT_EQ(keptAside().size(), 1u);
}

// The cases run from bytes that are no database to a sound database with wrong contents. The odd
// 37 makes the cut fall inside a page: 12288 bytes would become 6181, which is no multiple of any
// page size. A hundred bytes is exactly SQLite's file header, with the rest of the first page
// gone.
INSTANTIATE_TEST_SUITE_P(
    Damage, DamagedSaveTest,
    testing::Values(
        DamageCase{
            "Truncated",
            [](const fs::path& path) { fs::resize_file(path, fs::file_size(path) / 2 + 37); }},
        DamageCase{"RandomBytes",
                   [](const fs::path& path) { writeFile(path, randomBytes(12288)); }},
        DamageCase{
            "HeaderOnly",
            [](const fs::path& path) { writeFile(path, e2e::readFile(path).substr(0, 100)); }},
        DamageCase{"AnotherSchema",
                   [](const fs::path& path) {
                     // The old file goes first, or the new table would merely stand beside the
                     // progress table. What is left is a valid database that belongs to something
                     // else.
                     fs::remove(path);
                     sqlite3* db = nullptr;
                     sqlite3_open(path.c_str(), &db);
                     sqlite3_exec(db,
                                  "CREATE TABLE notes(id INTEGER PRIMARY KEY, body TEXT);"
                                  "INSERT INTO notes(body) VALUES ('a player''s note');",
                                  nullptr, nullptr, nullptr);
                     sqlite3_close(db);
                   }},
        DamageCase{"OurTableWithTextValues",
                   [](const fs::path& path) {
                     sqlite3* db = nullptr;
                     sqlite3_open(path.c_str(), &db);
                     sqlite3_exec(
                         db,
                         "PRAGMA ignore_check_constraints = ON;"
                         "INSERT OR REPLACE INTO progress(key, value) VALUES ('Money', 'lots');",
                         nullptr, nullptr, nullptr);
                     sqlite3_close(db);
                   }}),
    [](const testing::TestParamInfo<DamageCase>& param) { return std::string(param.param.name); });

TEST_F(BrokenSaveTest, SaveFolderThatCannotBeMadeRunsWithoutSaving) {
  // A plain file where a folder should be: no one, not even root, can make the folder.
  const fs::path blocker = dir / "not-a-folder";
  writeFile(blocker, "a player's file");
  // The path goes two levels below the plain file, so the folder for the save cannot be made.
  ASSERT_EQ(play(blocker / "shoefactory" / "save.db"), 0);
  ASSERT_EQ(errLines.size(), 1u) << testing::PrintToString(errLines);
  EXPECT_NE(errLines[0].find("cannot be created"), std::string::npos) << errLines[0];
  EXPECT_NE(errLines[0].find("progress will not be saved"), std::string::npos) << errLines[0];
  EXPECT_EQ(e2e::readFile(blocker), "a player's file");
}

TEST_F(BrokenSaveTest, ReadOnlySaveIsPlayedButNeverWritten) {
  if (const std::string why = playWherePermissionsBind(); !why.empty()) GTEST_SKIP() << why;
  ASSERT_EQ(play(save), 0);
  // Write permission goes from the owner too, since the user who runs the program made the file.
  // The folder stays writable, so only the file itself stands in the way.
  fs::permissions(save, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const std::string before = e2e::readFile(save);
  ASSERT_EQ(play(save), 0);
  ASSERT_EQ(errLines.size(), 1u) << testing::PrintToString(errLines);
  EXPECT_NE(errLines[0].find("read-only"), std::string::npos) << errLines[0];
  EXPECT_EQ(e2e::readFile(save), before);
  // A save that cannot be written is not a broken one, so it must stay where it is.
  EXPECT_TRUE(keptAside().empty());
}

TEST_F(BrokenSaveTest, ReadOnlySaveFolderRunsWithoutSaving) {
  if (const std::string why = playWherePermissionsBind(); !why.empty()) GTEST_SKIP() << why;
  ASSERT_EQ(play(save), 0);
  const std::string before = e2e::readFile(save);
  // Kept to be put back below, as the folder's permissions differ between a plain run and one as
  // nobody.
  const fs::perms folderWas = fs::status(dir).permissions();
  // Reading and entering stay allowed, so the save can be found but no file can be created beside
  // it. The rights for others count when the program runs as nobody, because root owns the folder
  // then.
  fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                           fs::perms::others_exec);
  ASSERT_EQ(play(save), 0);
  fs::permissions(dir, folderWas);
  ASSERT_EQ(errLines.size(), 1u) << testing::PrintToString(errLines);
  EXPECT_NE(errLines[0].find("will not be saved"), std::string::npos) << errLines[0];
  EXPECT_EQ(e2e::readFile(save), before);
}

}  // namespace
