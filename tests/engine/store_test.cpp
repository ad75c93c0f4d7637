/*
 * Checks the integer key store: its values in memory, what reaches the SQLite file and when, and
 * how it carries on when the file or folder is unusable. The StoreMemory tests use a store without
 * a path; the rest work in a fresh folder per test and mostly collect the store's reports, so that
 * their number is checked along with the data. Values set without a commit are still written when
 * a store closes, and several tests rely on this by ending one store's scope and opening a second
 * on the same path.
 */
#include "engine/store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "tests/unprivileged.h"

namespace {

namespace fs = std::filesystem;
using engine::Store;

std::string readBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string randomBytes(std::size_t size, unsigned seed) {
  std::mt19937 rng(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(rng() & 0xff);
  return bytes;
}

void execSql(const fs::path& path, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

// A save of ours with enough keys to span several pages, closed cleanly.
void writeHealthySave(const fs::path& path, int keys) {
  Store store(path.string());
  // Key number i holds i, which the read-only tests rely on. No commit is needed: leaving the
  // function closes the store, which writes the values and lets go of the file, so callers may
  // then edit it.
  for (int i = 0; i < keys; ++i) store.setInt("MakineGirisAlani" + std::to_string(i), i);
}

// Each test gets its own folder under the system temp folder and a record of reported lines.
class StoreFileTest : public testing::Test {
 protected:
  void SetUp() override {
    // The process id separates processes, and the counter separates repeats of a test within one.
    // Names of parameterised tests contain '/', as in Saves/StoreBrokenSaveTest, which would
    // otherwise turn into nested folders.
    static std::atomic<int> counter{0};
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "-" + info->name();
    for (char& c : name) {
      if (c == '/') c = '-';
    }
    dir_ = fs::temp_directory_path() / ("sf-store-" + name + "-" + std::to_string(::getpid()) +
                                        "-" + std::to_string(counter++));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }

  void TearDown() override {
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(dir_, ec)) {
      // Some tests take write permission away, and the entries of a folder without it cannot be
      // removed. The error code overloads keep a failure here from throwing out of the clean-up.
      fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(dir_, ec);
  }

  fs::path savePath() const { return dir_ / "save.db"; }

  std::function<void(const std::string&)> reporter() {
    return [this](const std::string& text) { reports_.push_back(text); };
  }

  fs::path dir_;
  std::vector<std::string> reports_;
};

TEST(StoreMemory, MissingKeysReadZeroAndWrittenKeysReadBack) {
  Store store;
  EXPECT_FALSE(store.persistent());
  const std::string longKey = "KamyonKareAlanTextDegeri3ilkSefer";
  EXPECT_EQ(store.getInt("Money"), 0);
  EXPECT_EQ(store.getInt(longKey), 0);
  EXPECT_FALSE(store.hasKey("Money"));

  store.setInt("Money", 120);
  store.setInt(longKey, 1);
  store.setInt("Fabrika0", 0);
  EXPECT_EQ(store.getInt("Money"), 120);
  EXPECT_EQ(store.getInt(longKey), 1);
  EXPECT_TRUE(store.hasKey("Money"));
  EXPECT_TRUE(store.hasKey("Fabrika0")) << "a key written with 0 is still written";
  EXPECT_EQ(store.getInt("Fabrika0"), 0);
  EXPECT_FALSE(store.hasKey("Fabrika1"));
  EXPECT_EQ(store.values().size(), 3u);
}

// A reader keeps the place of a value and reads it after every frame: the place must follow
// later writes and survive the map growing (rehashing) under it.
TEST(StoreMemory, AFoundPlaceFollowsWritesWhileTheStoreGrows) {
  Store store;
  EXPECT_EQ(store.findInt("Money"), nullptr) << "never written";
  store.setInt("Money", 40);
  const int* money = store.findInt("Money");
  ASSERT_NE(money, nullptr);
  EXPECT_EQ(*money, 40);

  for (int i = 0; i < 5000; ++i) store.setInt("Fabrika" + std::to_string(i), i);
  store.setInt("Money", 70);
  store.commit();
  EXPECT_EQ(store.findInt("Money"), money) << "the place does not move";
  EXPECT_EQ(*money, 70);
  store.setInt("Money", 0);
  EXPECT_EQ(*money, 0);
  EXPECT_EQ(*store.findInt("Fabrika4999"), 4999);
  EXPECT_EQ(store.findInt("Fabrika5000"), nullptr);
}

TEST(StoreMemory, CommitCountsOnlyWhenSomethingChanged) {
  Store store;
  store.commit();
  EXPECT_EQ(store.commits(), 0u);
  store.setInt("Money", 10);
  store.setInt("Money", 20);
  store.commit();
  EXPECT_EQ(store.commits(), 1u);
  store.setInt("Money", 20);
  store.commit();
  EXPECT_EQ(store.commits(), 1u);
}

TEST_F(StoreFileTest, SameValueWritesCommitNothing) {
  {
    Store store(savePath().string(), reporter());
    ASSERT_TRUE(store.persistent());
    for (int i = 0; i < 50; ++i) store.setInt("key" + std::to_string(i), i);
    store.commit();
    EXPECT_EQ(store.commits(), 1u) << "fifty changes are one transaction";
    for (int i = 0; i < 50; ++i) store.setInt("key" + std::to_string(i), i);
    store.commit();
    EXPECT_EQ(store.commits(), 1u);
  }
  Store reopened(savePath().string(), reporter());
  // The comparison has to be with the value read from the file; otherwise setting unchanged values
  // after a start would write the save again.
  reopened.setInt("key7", 7);
  reopened.commit();
  EXPECT_EQ(reopened.commits(), 0u) << "a loaded value compares equal too";
  EXPECT_TRUE(reports_.empty());
}

TEST_F(StoreFileTest, ValuesSurviveReopening) {
  // Awkward keys must come back byte for byte: the empty key is a key like the others, quotes must
  // not act as SQL, and the key with a NUL is given its length of 10 because a plain C string
  // would end at "nul".
  const std::vector<std::pair<std::string, int>> cases = {
      {"Money", 1230},
      {"Fabrika-1", -1},
      {"min", INT_MIN},
      {"max", INT_MAX},
      {"zero", 0},
      {"", 42},
      {"it's \"quoted\"; DROP TABLE progress;--", 7},
      {std::string("nul\0inside", 10), 9},
      {"Ayakkabı üretimi", 3},
  };
  {
    Store store(savePath().string(), reporter());
    // Flipping the lowest bit stores a different value first (1230 becomes 1231, -1 becomes -2),
    // so that the second pass changes keys already in the file. That pass has no commit and is
    // written on closing.
    for (const auto& [key, value] : cases) store.setInt(key, value ^ 1);
    store.commit();
    for (const auto& [key, value] : cases) store.setInt(key, value);
  }
  Store reopened(savePath().string(), reporter());
  EXPECT_TRUE(reopened.persistent());
  EXPECT_EQ(reopened.values().size(), cases.size());
  for (const auto& [key, value] : cases) {
    EXPECT_TRUE(reopened.hasKey(key)) << key;
    EXPECT_EQ(reopened.getInt(key), value) << key;
  }
  EXPECT_TRUE(reports_.empty());
}

TEST_F(StoreFileTest, CommitReachesTheDiskWhileTheStoreIsOpen) {
  Store store(savePath().string(), reporter());
  store.setInt("Money", 30);
  store.commit();
  store.setInt("Money", 40);

  // What a crash right now would leave behind.
  const fs::path snapshot = dir_ / "snapshot.db";
  fs::copy_file(savePath(), snapshot);
  const fs::path wal = savePath().string() + "-wal";
  // In SQLite's write-ahead mode a committed row may still be only in the -wal file, which is
  // found by the database's name, so its copy is named after the snapshot. The 40 was not
  // committed and must not show up.
  if (fs::exists(wal)) fs::copy_file(wal, snapshot.string() + "-wal");

  Store recovered(snapshot.string(), reporter());
  EXPECT_EQ(recovered.getInt("Money"), 30);
  EXPECT_TRUE(reports_.empty());
}

TEST_F(StoreFileTest, ManyWritesBetweenCommitsKeepTheLastValue) {
  {
    Store store(savePath().string(), reporter());
    for (int i = 0; i < 5000; ++i) {
      store.setInt("Money", i);
      store.setInt("slot" + std::to_string(i % 7), i);
    }
    store.commit();
    EXPECT_EQ(store.commits(), 1u);
  }
  Store reopened(savePath().string());
  EXPECT_EQ(reopened.getInt("Money"), 4999);
  // Slot s keeps the largest i up to 4999 with i % 7 == s. For s = 2, (4999 - 2) % 7 is 6 and 4999
  // - 6 = 4993, whose remainder is 2.
  for (int s = 0; s < 7; ++s)
    EXPECT_EQ(reopened.getInt("slot" + std::to_string(s)), 4999 - (4999 - s) % 7);
}

TEST_F(StoreFileTest, MissingFoldersAreCreated) {
  const fs::path path = dir_ / "a" / "b" / "save.db";
  {
    Store store(path.string(), reporter());
    EXPECT_TRUE(store.persistent());
    store.setInt("Money", 10);
  }
  EXPECT_TRUE(fs::is_regular_file(path));
  EXPECT_EQ(Store(path.string()).getInt("Money"), 10);
  EXPECT_TRUE(reports_.empty());
}

TEST_F(StoreFileTest, FolderThatCannotBeMadeRunsInMemory) {
  writeBytes(dir_ / "file", "not a folder");
  // The path's parent is a plain file, so no folder can be made there. Values and commits go on in
  // memory, with one line reported for opening and none for the commit.
  Store store((dir_ / "file" / "save.db").string(), reporter());
  EXPECT_FALSE(store.persistent());
  ASSERT_EQ(reports_.size(), 1u);
  store.setInt("Money", 10);
  store.commit();
  EXPECT_EQ(store.getInt("Money"), 10);
  EXPECT_EQ(store.commits(), 1u);
  EXPECT_EQ(readBytes(dir_ / "file"), "not a folder");
  EXPECT_EQ(reports_.size(), 1u);
}

struct BrokenSave {
  // Becomes the last part of the test's name, so it must be unique in the table and use only
  // characters that googletest accepts there.
  const char* name;
  void (*make)(const fs::path& path);
};

void PrintTo(const BrokenSave& save, std::ostream* out) { *out << save.name; }

class StoreBrokenSaveTest : public StoreFileTest, public testing::WithParamInterface<BrokenSave> {};

const BrokenSave kBrokenSaves[] = {
    {"Truncated",
     [](const fs::path& path) {
       writeHealthySave(path, 400);
       // Half of a whole number of pages plus 100 bytes ends inside a page, not on a page
       // boundary.
       fs::resize_file(path, fs::file_size(path) / 2 + 100);
     }},
    {"RandomBytes", [](const fs::path& path) { writeBytes(path, randomBytes(5000, 7)); }},
    {"ShortText", [](const fs::path& path) { writeBytes(path, "Money=10\n"); }},
    {"OtherSchema",
     [](const fs::path& path) {
       execSql(
           path,
           "CREATE TABLE players(name TEXT, score REAL); INSERT INTO players VALUES('a', 1.5);");
     }},
    {"OurMarkOtherTable",
     [](const fs::path& path) {
       writeHealthySave(path, 3);
       // Replacing the table leaves whatever else the store wrote in the file, so it is the
       // table's columns that show the save to be unusable.
       execSql(path,
               "DROP TABLE progress; CREATE TABLE progress(id INTEGER PRIMARY KEY, key TEXT);");
     }},
    {"OurMarkTableWithoutKey",
     [](const fs::path& path) {
       writeHealthySave(path, 3);
       // This table has a key and a value column but declares no primary key, so one key could
       // have several rows.
       execSql(path, "DROP TABLE progress; CREATE TABLE progress(key TEXT, value INTEGER);");
     }},
    {"DamagedPages",
     [](const fs::path& path) {
       writeHealthySave(path, 400);
       std::string bytes = readBytes(path);
       ASSERT_GT(bytes.size(), 3 * 4096u);
       // Overwrites every seventh byte from 4096 up to 12288 and leaves the start, with SQLite's
       // header, intact, so the file still begins like a healthy database. The assertion above
       // keeps the index within the file.
       for (std::size_t i = 4096; i < 3 * 4096; i += 7) bytes[i] = static_cast<char>(0xA5);
       writeBytes(path, bytes);
     }},
};

TEST_P(StoreBrokenSaveTest, IsKeptAsideAndAFreshSaveStarts) {
  GetParam().make(savePath());
  // Read before the store opens the path, since opening moves this file aside.
  const std::string original = readBytes(savePath());
  const fs::path aside = savePath().string() + ".broken-1";
  {
    Store store(savePath().string(), reporter());
    EXPECT_TRUE(store.persistent());
    EXPECT_TRUE(store.values().empty());
    ASSERT_EQ(reports_.size(), 1u);
    EXPECT_NE(reports_[0].find(aside.string()), std::string::npos) << reports_[0];
    store.setInt("Money", 50);
  }
  ASSERT_TRUE(fs::exists(aside));
  EXPECT_EQ(readBytes(aside), original);

  Store reopened(savePath().string(), reporter());
  EXPECT_EQ(reopened.getInt("Money"), 50);
  EXPECT_EQ(reports_.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Saves, StoreBrokenSaveTest, testing::ValuesIn(kBrokenSaves),
                         [](const testing::TestParamInfo<BrokenSave>& param) {
                           return param.param.name;
                         });

TEST_F(StoreFileTest, KeptAsideSavesAreNeverReplaced) {
  const std::string path = savePath().string();
  writeBytes(path + ".broken-1", "first");
  // Number 2 has only a -wal file, which is enough to count it as taken, so the next free number
  // is 3. The broken save's own -wal moves with it under that same number.
  writeBytes(path + ".broken-2-wal", "second's wal");
  writeBytes(path, "garbage that is not a database at all");
  writeBytes(path + "-wal", "its wal");

  Store store(path, reporter());
  EXPECT_TRUE(store.persistent());
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_NE(reports_[0].find(path + ".broken-3"), std::string::npos) << reports_[0];
  EXPECT_EQ(readBytes(path + ".broken-1"), "first");
  EXPECT_EQ(readBytes(path + ".broken-2-wal"), "second's wal");
  EXPECT_EQ(readBytes(path + ".broken-3"), "garbage that is not a database at all");
  EXPECT_EQ(readBytes(path + ".broken-3-wal"), "its wal");
}

// Whether a read-only file refuses this user's writes.
bool permissionsBind(const fs::path& dir) {
  // Found out by trying to append to a read-only file, because root is let through whatever the
  // mode says. The probe then gets its permissions back and is removed, leaving the folder as it
  // was.
  const fs::path probe = dir / "probe";
  writeBytes(probe, "x");
  fs::permissions(probe, fs::perms::owner_read);
  const bool bind = !std::ofstream(probe, std::ios::app).is_open();
  fs::permissions(probe, fs::perms::owner_all);
  fs::remove(probe);
  return bind;
}

// Runs `body` where permissions bind: as root (who writes read-only files), in a child that
// has become nobody and owns `dir`; skips with the reason where that cannot be done.
void wherePermissionsBind(const fs::path& dir, const std::function<void()>& body) {
  if (geteuid() != 0) {
    body();
    return;
  }
  const std::optional<unprivileged::User> user = unprivileged::nobody();
  if (!user) GTEST_SKIP() << "root writes anywhere, and there is no user nobody to run as";
  if (const std::string why = unprivileged::unreachable(dir); !why.empty())
    GTEST_SKIP() << "nobody cannot reach the test folder: " << why;
  // Has to happen while still root: the body creates files in this folder and changes their
  // permissions, so the user it runs as must own the folder.
  ASSERT_EQ(chown(dir.c_str(), user->uid, user->gid), 0) << dir;
  unprivileged::runAs(*user, body);
}

TEST_F(StoreFileTest, ReadOnlySaveIsLoadedAndLeftAlone) {
  wherePermissionsBind(dir_, [&] {
    if (!permissionsBind(dir_)) GTEST_SKIP() << "permissions do not bind for this user";
    writeHealthySave(savePath(), 5);
    const std::string original = readBytes(savePath());
    fs::permissions(savePath(), fs::perms::owner_read | fs::perms::group_read);
    {
      Store store(savePath().string(), reporter());
      EXPECT_FALSE(store.persistent());
      EXPECT_EQ(store.getInt("MakineGirisAlani4"), 4);
      ASSERT_EQ(reports_.size(), 1u);
      store.setInt("Money", 10);
      store.commit();
      EXPECT_EQ(store.getInt("Money"), 10);
    }
    EXPECT_EQ(readBytes(savePath()), original);
    // A save that cannot be written is not treated as a broken one: it is loaded, left in its
    // place and reported once, and later changes live in memory only.
    EXPECT_FALSE(fs::exists(savePath().string() + ".broken-1"));
    EXPECT_EQ(reports_.size(), 1u);
  });
}

TEST_F(StoreFileTest, ReadOnlyFolderRunsInMemory) {
  wherePermissionsBind(dir_, [&] {
    if (!permissionsBind(dir_)) GTEST_SKIP() << "permissions do not bind for this user";
    const fs::path folder = dir_ / "locked";
    fs::create_directory(folder);
    writeHealthySave(folder / "save.db", 5);
    // Files inside can still be reached and read, but none can be created, including those SQLite
    // puts beside a database. save.db itself stays writable, and still the store must not call
    // itself persistent.
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);

    Store existing((folder / "save.db").string(), reporter());
    EXPECT_FALSE(existing.persistent());
    EXPECT_EQ(existing.getInt("MakineGirisAlani3"), 3);
    Store missing((folder / "other.db").string(), reporter());
    EXPECT_FALSE(missing.persistent());
    missing.setInt("Money", 10);
    EXPECT_EQ(missing.getInt("Money"), 10);
    EXPECT_EQ(reports_.size(), 2u);
  });
}

// Caps the size of files this process may write, the way a full disk refuses writes.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    // By default, writing past the limit ends the process with SIGXFSZ; with the signal ignored,
    // the write fails with an error that the store gets to handle.
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    ok_ = getrlimit(RLIMIT_FSIZE, &previous_) == 0;
    rlimit limited = previous_;
    // Only the soft limit is lowered, so the destructor can raise it again without privileges.
    limited.rlim_cur = bytes;
    ok_ = ok_ && setrlimit(RLIMIT_FSIZE, &limited) == 0;
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previousHandler_);
  }
  bool ok() const { return ok_; }

 private:
  rlimit previous_{};
  void (*previousHandler_)(int) = nullptr;
  bool ok_ = false;
};

TEST_F(StoreFileTest, FailedCommitKeepsChangesForTheNextCommit) {
  Store store(savePath().string(), reporter());
  ASSERT_TRUE(store.persistent());
  store.setInt("Money", 10);
  {
    // The limit lasts until the end of this block. Both commits inside it fail, the second with
    // Money already at 20, so the commit after the block has to write 20, not 10.
    const FileSizeLimit full(0);
    if (!full.ok()) GTEST_SKIP() << "cannot limit file sizes here";
    store.commit();
    store.setInt("Money", 20);
    store.commit();
  }
  EXPECT_EQ(store.commits(), 0u);
  EXPECT_EQ(store.getInt("Money"), 20);
  EXPECT_EQ(reports_.size(), 1u) << "a failing save is reported once, not every frame";

  store.commit();
  EXPECT_EQ(store.commits(), 1u);
  EXPECT_EQ(Store(savePath().string()).getInt("Money"), 20);
}

}  // namespace
