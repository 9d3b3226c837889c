// The key-value store: the memory backend, the SQLite backend (persistence,
// fallbacks, corruption handling, a writer killed mid-stream, a full disk)
// and the data folder.
#include "platform/core/store.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/core/log.h"
#include "platform/store/data_dir.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// "prefix" + n, built without operator+ on a literal (GCC 12 warns falsely, -Wrestrict).
std::string Key(std::string_view prefix, long long n) {
  // Appends the decimal form of n, so Key("row/", 7) gives "row/7". The parameter is long long so
  // that int and int32_t arguments both widen into it without loss.
  std::string key(prefix);
  key += std::to_string(n);
  return key;
}

using kvtest::LogCapture;
using kvtest::TempDir;

std::string ReadFile(const std::string& path) {
  // Binary mode and the raw buffer iterators keep each byte, NULs and line ends included, so
  // results can be compared with what was written. A file that cannot be opened reads as an empty
  // string.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces the whole file. The length comes from the view, so embedded NULs are written too, and
// an empty view leaves a file of zero bytes.
void WriteFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Files in `dir` whose name starts with `prefix`.
std::vector<std::string> FilesStartingWith(const std::string& dir, std::string_view prefix) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test that doesn't scan the rest of the name.
    if (name.rfind(prefix, 0) == 0) names.push_back(name);
  }
  // A directory is listed in no particular order. Sorting puts a plain name ahead of the same name
  // with "-shm" or "-wal" added, and callers rely on that when they take the first entry as the
  // database itself.
  std::sort(names.begin(), names.end());
  return names;
}

// Runs SQL on a file with a raw SQLite connection (to build or inspect files).
void RawExec(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  // A failed ASSERT leaves only this helper; the calling test goes on with the failure recorded.
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  char* err = nullptr;
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
  EXPECT_EQ(rc, SQLITE_OK) << (err ? err : "") << " in " << sql;
  // SQLite allocates the message, so SQLite has to free it; on success it is null and freeing it
  // does nothing.
  sqlite3_free(err);
  sqlite3_close(db);
}

// Gives the first column of the first row as text, so a stored integer 250 comes back as "250".
// The result is empty (nullopt) if the file can't be opened, the SQL doesn't compile or no row is
// found, while an SQL NULL gives "". Opening read-only means that looking at a missing file does
// not create it.
std::optional<std::string> RawSelectText(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  std::optional<std::string> result;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW) {
      const unsigned char* t = sqlite3_column_text(stmt, 0);
      // The text belongs to the statement and is gone after sqlite3_finalize, so it is copied into
      // the result here.
      result = t ? reinterpret_cast<const char*>(t) : "";
    }
    sqlite3_finalize(stmt);
  }
  // SQLite can hand out a connection even when opening fails, so the close stands outside the
  // success branch.
  sqlite3_close(db);
  return result;
}

// A store with enough rows to span several pages, closed (so checkpointed).
void FillAndClose(const std::string& dir, int count) {
  // The store closes when this function returns, and callers then damage the file directly. With
  // 200 rows of 200 characters the values alone take 40000 bytes, more than the 8 * 4096 = 32768
  // the corruption tests ask for.
  auto store = kv::OpenStore(dir);
  ASSERT_TRUE(store->IsPersistent());
  for (int i = 0; i < count; ++i) {
    store->SetString(Key("row/", i), std::string(200, static_cast<char>('a' + i % 26)));
  }
}

// The log line of a file moved aside, and a fresh store that works.
void ExpectMovedAsideAndFresh(const TempDir& dir, const LogCapture& log, std::unique_ptr<kv::Store> store,
                              std::string_view originalBytes, std::time_t before) {
  // Takes the store over because it has to close it below to prove that a value reached the file.
  // The caller's log capture must have been set up before the damaged file was opened, or the line
  // about the move would be missed.
  ASSERT_TRUE(store);
  EXPECT_TRUE(store->IsPersistent());
  const auto moved = FilesStartingWith(dir.path(), "kelvane.db.corrupt-");
  ASSERT_FALSE(moved.empty()) << log.Joined();
  const std::string& name = moved.front();
  // What follows the prefix starts with a time in seconds. stoll stops at the first character that
  // is not a digit, so a further suffix on the name does no harm. The stamp must lie between the
  // time taken before the open and now.
  const long long stamp = std::stoll(name.substr(std::string("kelvane.db.corrupt-").size()));
  EXPECT_GE(stamp, static_cast<long long>(before));
  EXPECT_LE(stamp, static_cast<long long>(std::time(nullptr)));
  // An empty originalBytes means that the caller has nothing to compare, and the content check is
  // skipped.
  if (!originalBytes.empty()) {
    EXPECT_EQ(ReadFile(dir.File(name)), originalBytes);
  }

  ASSERT_EQ(log.lines().size(), 1u) << log.Joined();
  EXPECT_THAT(log.lines()[0], HasSubstr(dir.File("kelvane.db")));
  EXPECT_THAT(log.lines()[0], HasSubstr("moved it to " + dir.File(name)));

  // FillAndClose writes "row/0", so finding it here would mean that the new store had taken over
  // old rows.
  EXPECT_FALSE(store->HasKey("row/0"));
  store->SetInt("after", 7);
  EXPECT_EQ(store->GetInt("after"), 7);
  // Closing first makes the next read come from the file and not from this store's own state.
  store.reset();
  auto again = kv::OpenStore(dir.path());
  EXPECT_EQ(again->GetInt("after"), 7);
  // Still one line: the second open found a sound file and had nothing to report.
  EXPECT_EQ(log.lines().size(), 1u) << log.Joined();
}

// ---------------------------------------------------------------------------
// Behaviour both backends share.

enum class Backend { kMemory, kSqlite };

// Runs each test below once per backend, so a difference in behaviour between memory and SQLite
// shows up as a failure of one instance only.
class StoreContract : public ::testing::TestWithParam<Backend> {
 protected:
  void SetUp() override {
    store_ = GetParam() == Backend::kMemory ? kv::MakeMemoryStore() : kv::OpenStore(dir_.path());
    ASSERT_TRUE(store_);
    // OpenStore falls back to memory when it can't use the folder. Without this check the SQLite
    // instance could pass while testing the memory backend twice.
    EXPECT_EQ(store_->IsPersistent(), GetParam() == Backend::kSqlite);
  }
  // Members are destroyed in reverse order, so the store closes before the log capture and the
  // folder it works in go away. Keep the store last.
  TempDir dir_;
  LogCapture log_;
  std::unique_ptr<kv::Store> store_;
};

TEST_P(StoreContract, AbsentKeysGiveTheFallback) {
  // With no fallback given, an absent key reads as 0 or as the empty string.
  EXPECT_EQ(store_->GetInt("missing"), 0);
  EXPECT_EQ(store_->GetInt("missing", -5), -5);
  EXPECT_EQ(store_->GetString("missing"), "");
  EXPECT_EQ(store_->GetString("missing", "dflt"), "dflt");
  EXPECT_FALSE(store_->HasKey("missing"));
}

TEST_P(StoreContract, ValuesReadBack) {
  store_->SetInt("int", 42);
  store_->SetInt("min", std::numeric_limits<int32_t>::min());
  store_->SetInt("max", std::numeric_limits<int32_t>::max());
  store_->SetString("str", "hello");
  store_->SetString("empty", "");
  // The explicit length keeps the NUL and the "b"; built from the bare literal, the view would end
  // after "a".
  store_->SetString("nul", std::string_view("a\0b", 3));
  store_->SetString("utf8", "Kelväne \xF0\x9F\x8F\x8D");
  EXPECT_EQ(store_->GetInt("int", -1), 42);
  EXPECT_EQ(store_->GetInt("min", 1), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(store_->GetInt("max", 1), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(store_->GetString("str", "x"), "hello");
  // A stored empty string is a value, not an absence: it wins over the fallback "x", and HasKey
  // agrees.
  EXPECT_EQ(store_->GetString("empty", "x"), "");
  EXPECT_TRUE(store_->HasKey("empty"));
  EXPECT_EQ(store_->GetString("nul"), std::string("a\0b", 3));
  EXPECT_EQ(store_->GetString("utf8"), "Kelväne \xF0\x9F\x8F\x8D");
  store_->SetInt("int", 43);
  EXPECT_EQ(store_->GetInt("int"), 43);
}

TEST_P(StoreContract, TypeMismatchGivesTheFallback) {
  store_->SetInt("n", 12);
  store_->SetString("s", "12");
  // Values are not converted between types: the integer 12 isn't turned into text, and the text
  // "12" below isn't parsed as a number. HasKey ignores the type, so it can be true while a getter
  // gives its fallback.
  EXPECT_EQ(store_->GetString("n", "fb"), "fb");
  EXPECT_EQ(store_->GetInt("s", -1), -1);
  EXPECT_TRUE(store_->HasKey("n"));
  EXPECT_TRUE(store_->HasKey("s"));
  // A new value of the other type replaces the old one.
  store_->SetString("n", "now text");
  EXPECT_EQ(store_->GetInt("n", -2), -2);
  EXPECT_EQ(store_->GetString("n"), "now text");
}

TEST_P(StoreContract, DeleteAllRemovesEveryKey) {
  store_->SetInt("a", 1);
  store_->SetString("b", "2");
  store_->DeleteAll();
  EXPECT_FALSE(store_->HasKey("a"));
  EXPECT_FALSE(store_->HasKey("b"));
  EXPECT_EQ(store_->GetInt("a", 9), 9);
  // The store must stay usable after the wipe, so a key that was just removed is written again.
  store_->SetInt("a", 3);
  EXPECT_EQ(store_->GetInt("a"), 3);
}

TEST_P(StoreContract, KeysWithQuotesAndSqlAreJustKeys) {
  const std::vector<std::string> keys = {"'",
                                         "\"",
                                         "''",
                                         "a'b\"c",
                                         "'; DROP TABLE kv; --",
                                         "Robert'); DELETE FROM kv; --",
                                         "key = ?1",
                                         "%",
                                         "_",
                                         "*",
                                         "\\",
                                         "' OR '1'='1",
                                         "",
                                         " ",
                                         "kv",
                                         "value",
                                         std::string("\0x", 2)};
  // Each key gets its own number, from 100 up, so two keys treated as one would show as a wrong
  // value: the later write would replace the earlier. The fallback -1 is outside that range and
  // marks a lost key.
  for (size_t i = 0; i < keys.size(); ++i) store_->SetInt(keys[i], static_cast<int32_t>(i) + 100);
  store_->SetString("sql in value", "'); DROP TABLE kv; --");
  for (size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(store_->GetInt(keys[i], -1), static_cast<int32_t>(i) + 100) << "key #" << i;
  }
  EXPECT_EQ(store_->GetString("sql in value"), "'); DROP TABLE kv; --");
  EXPECT_FALSE(store_->HasKey("x"));  // "\0x" is not "x"
  EXPECT_FALSE(store_->HasKey("anything"));
  if (GetParam() == Backend::kSqlite) {
    // The first store must be closed before the second one opens, so that the keys are read back
    // from the file itself.
    store_.reset();
    auto reopened = kv::OpenStore(dir_.path());
    for (size_t i = 0; i < keys.size(); ++i) {
      EXPECT_EQ(reopened->GetInt(keys[i], -1), static_cast<int32_t>(i) + 100) << "key #" << i;
    }
    // The 17 keys and "sql in value" make 18 rows. A higher or lower count would mean that a key
    // had been split, merged or run as SQL.
    EXPECT_EQ(RawSelectText(dir_.File("kelvane.db"), "SELECT count(*) FROM kv"), std::to_string(keys.size() + 1));
  }
  EXPECT_TRUE(log_.lines().empty()) << log_.Joined();
}

TEST_P(StoreContract, ConcurrentUseIsSafe) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([this, t] {
      for (int i = 0; i < 50; ++i) {
        // The thread number is part of the key, as in "t2/7", so no two threads write the same
        // one. That makes the read right after the write predictable, however the threads
        // interleave.
        const std::string key = Key("t", t) + Key("/", i);
        store_->SetInt(key, i);
        EXPECT_EQ(store_->GetInt(key, -1), i);
      }
    });
  }
  // The threads use the fixture's store, so they must finish before it is read here and later
  // destroyed.
  for (auto& th : threads) th.join();
  for (int t = 0; t < 4; ++t) EXPECT_EQ(store_->GetInt(Key("t", t) + "/49", -1), 49);
}

// The name function gives the instances readable suffixes, Memory and Sqlite, in place of bare
// indexes.
INSTANTIATE_TEST_SUITE_P(Backends, StoreContract, ::testing::Values(Backend::kMemory, Backend::kSqlite),
                         [](const auto& param) { return param.param == Backend::kMemory ? "Memory" : "Sqlite"; });

// ---------------------------------------------------------------------------
// The SQLite backend.

TEST(SqliteStore, ValuesSurviveClosingAndReopening) {
  TempDir dir;
  LogCapture log;
  {
    auto store = kv::OpenStore(dir.path());
    store->SetInt("best_lap_ms", 61234);
    store->SetInt("negative", -7);
    store->SetString("rider", "Ayla");
    // A NUL and the byte 0xff, which is not valid UTF-8, check that text goes to the file and back
    // by length and without recoding.
    store->SetString("blob", std::string("x\0y\xff", 4));
    store->SetInt("overwritten", 1);
    store->SetInt("overwritten", 2);
  }
  auto store = kv::OpenStore(dir.path());
  EXPECT_TRUE(store->IsPersistent());
  EXPECT_EQ(store->GetInt("best_lap_ms"), 61234);
  EXPECT_EQ(store->GetInt("negative"), -7);
  EXPECT_EQ(store->GetString("rider"), "Ayla");
  EXPECT_EQ(store->GetString("blob"), std::string("x\0y\xff", 4));
  EXPECT_EQ(store->GetInt("overwritten"), 2);
  // The type is kept in the file along with the value: after reopening, an integer still refuses
  // to be read as text, and text as an integer.
  EXPECT_EQ(store->GetString("best_lap_ms", "fb"), "fb");
  EXPECT_EQ(store->GetInt("rider", -1), -1);
  EXPECT_TRUE(log.lines().empty()) << log.Joined();
}

TEST(SqliteStore, AWriteIsCommittedWhenTheCallReturns) {
  TempDir dir;
  LogCapture log;
  auto store = kv::OpenStore(dir.path());
  store->SetInt("coins", 250);
  // Another connection sees it while the store is still open.
  EXPECT_EQ(RawSelectText(dir.File("kelvane.db"), "SELECT value FROM kv WHERE key = 'coins'"), "250");
  // WAL mode is recorded in the database file, so a separate connection reports the mode that the
  // store has set.
  EXPECT_EQ(RawSelectText(dir.File("kelvane.db"), "PRAGMA journal_mode"), "wal");
  store->DeleteAll();
  EXPECT_EQ(RawSelectText(dir.File("kelvane.db"), "SELECT count(*) FROM kv"), "0");
}

TEST(SqliteStore, DeleteAllIsKeptAcrossReopening) {
  TempDir dir;
  LogCapture log;
  {
    auto store = kv::OpenStore(dir.path());
    for (int i = 0; i < 20; ++i) store->SetInt(Key("k", i), i);
    store->SetString("s", "v");
    store->DeleteAll();
    // Written after the wipe, so it must survive while the earlier keys stay gone. If the two were
    // applied in the wrong order, this key would be lost.
    store->SetInt("kept", 5);
  }
  auto store = kv::OpenStore(dir.path());
  EXPECT_FALSE(store->HasKey("k0"));
  EXPECT_FALSE(store->HasKey("s"));
  EXPECT_EQ(store->GetInt("kept"), 5);
  EXPECT_TRUE(log.lines().empty()) << log.Joined();
}

TEST(SqliteStore, CreatesTheFolderRecursively) {
  TempDir dir;
  LogCapture log;
  const std::string nested = dir.File("a/b/c");
  {
    auto store = kv::OpenStore(nested);
    EXPECT_TRUE(store->IsPersistent());
    store->SetInt("x", 1);
  }
  EXPECT_TRUE(fs::is_regular_file(nested + "/kelvane.db"));
  // The temporary store lives to the end of this statement, long enough for the read, and then
  // closes.
  EXPECT_EQ(kv::OpenStore(nested)->GetInt("x"), 1);
  EXPECT_TRUE(log.lines().empty()) << log.Joined();
}

TEST(SqliteStore, AnEmptyFileIsAFreshStoreNotACorruptOne) {
  TempDir dir;
  LogCapture log;
  // SQLite itself takes a file of zero bytes as a new database, so there is nothing here worth
  // moving aside.
  WriteFile(dir.File("kelvane.db"), "");
  auto store = kv::OpenStore(dir.path());
  EXPECT_TRUE(store->IsPersistent());
  store->SetInt("x", 3);
  EXPECT_EQ(store->GetInt("x"), 3);
  EXPECT_TRUE(FilesStartingWith(dir.path(), "kelvane.db.corrupt-").empty());
  EXPECT_TRUE(log.lines().empty()) << log.Joined();
}

TEST(SqliteStoreCorruption, AGarbageFileIsMovedAside) {
  TempDir dir;
  LogCapture log;
  std::string garbage;
  for (int i = 0; i < 200; ++i) garbage += Key("this is not a database, line ", i) + "\n";
  WriteFile(dir.File("kelvane.db"), garbage);
  // The side files belong to the old database. Left behind, they would sit next to the fresh one
  // under the names SQLite looks for, so they have to move together with the main file.
  WriteFile(dir.File("kelvane.db-wal"), "stale wal");
  WriteFile(dir.File("kelvane.db-shm"), "stale shm");
  const std::time_t before = std::time(nullptr);
  auto store = kv::OpenStore(dir.path());
  ASSERT_EQ(log.lines().size(), 1u) << log.Joined();
  EXPECT_THAT(log.lines()[0], HasSubstr("is corrupt"));
  EXPECT_THAT(log.lines()[0], HasSubstr("not a database"));
  const auto moved = FilesStartingWith(dir.path(), "kelvane.db.corrupt-");
  // Three names: the database and its two side files. The plain name sorts first, and the two
  // checks below build the side files' names by adding to it.
  ASSERT_EQ(moved.size(), 3u) << log.Joined();
  EXPECT_EQ(ReadFile(dir.File(moved[0] + "-shm")), "stale shm");
  EXPECT_EQ(ReadFile(dir.File(moved[0] + "-wal")), "stale wal");
  ExpectMovedAsideAndFresh(dir, log, std::move(store), garbage, before);
}

TEST(SqliteStoreCorruption, ATruncatedDatabaseIsMovedAside) {
  TempDir dir;
  LogCapture log;
  FillAndClose(dir.path(), 200);
  const std::string path = dir.File("kelvane.db");
  ASSERT_FALSE(fs::exists(path + "-wal"));  // checkpointed on close
  const auto size = fs::file_size(path);
  // More than eight pages of 4096 bytes, so after halving the first page is still whole. The file
  // keeps a valid SQLite header that counts pages which are no longer there.
  ASSERT_GT(size, 8u * 4096u);
  fs::resize_file(path, size / 2);
  // Read again after the cut, because the copy moved aside must equal the damaged file and not the
  // original.
  const std::string truncated = ReadFile(path);
  const std::time_t before = std::time(nullptr);
  auto store = kv::OpenStore(dir.path());
  ExpectMovedAsideAndFresh(dir, log, std::move(store), truncated, before);
}

TEST(SqliteStoreCorruption, OverwrittenPagesAreMovedAside) {
  TempDir dir;
  LogCapture log;
  FillAndClose(dir.path(), 200);
  const std::string path = dir.File("kelvane.db");
  std::string bytes = ReadFile(path);
  ASSERT_GT(bytes.size(), 8u * 4096u);
  // Scribble over pages 2..4 (the first is the header and schema).
  uint32_t x = 12345;
  // Bytes 4096 up to but not including 16384 are pages 2, 3 and 4 at 4096 bytes a page. The size
  // check above keeps the loop inside the string.
  for (size_t i = 4096; i < 4 * 4096; ++i) {
    // A fixed start value gives the same scribble on every run, so a failure can be repeated. The
    // unsigned arithmetic wraps by definition, and the top byte is taken because the low bits of
    // such a generator repeat quickly.
    x = x * 1103515245u + 12345u;
    bytes[i] = static_cast<char>(x >> 24);
  }
  WriteFile(path, bytes);
  const std::time_t before = std::time(nullptr);
  auto store = kv::OpenStore(dir.path());
  ASSERT_EQ(log.lines().size(), 1u) << log.Joined();
  EXPECT_THAT(log.lines()[0], HasSubstr("is corrupt"));
  ExpectMovedAsideAndFresh(dir, log, std::move(store), bytes, before);
}

TEST(SqliteStoreCorruption, AForeignDatabaseWithoutTheTableIsMovedAside) {
  TempDir dir;
  LogCapture log;
  // This is a perfectly sound SQLite file, so only a look at its tables can tell that it isn't a
  // save.
  RawExec(dir.File("kelvane.db"), "CREATE TABLE scores(name TEXT, points INTEGER); INSERT INTO scores VALUES('a', 1)");
  const std::string original = ReadFile(dir.File("kelvane.db"));
  const std::time_t before = std::time(nullptr);
  auto store = kv::OpenStore(dir.path());
  ASSERT_EQ(log.lines().size(), 1u) << log.Joined();
  EXPECT_THAT(log.lines()[0], HasSubstr("no kv table"));
  ExpectMovedAsideAndFresh(dir, log, std::move(store), original, before);
}

TEST(SqliteStoreCorruption, ATableWithTheWrongColumnsIsMovedAside) {
  TempDir dir;
  LogCapture log;
  RawExec(dir.File("kelvane.db"), "CREATE TABLE kv(k TEXT, v INTEGER)");
  const std::time_t before = std::time(nullptr);
  auto store = kv::OpenStore(dir.path());
  ASSERT_EQ(log.lines().size(), 1u) << log.Joined();
  EXPECT_THAT(log.lines()[0], HasSubstr("wrong columns"));
  // The empty string turns off the comparison of contents; the log line, the time stamp and the
  // fresh store are still checked.
  ExpectMovedAsideAndFresh(dir, log, std::move(store), "", before);
}

TEST(SqliteStoreCorruption, RepeatedCorruptionKeepsEveryCopy) {
  TempDir dir;
  LogCapture log;
  for (int round = 0; round < 3; ++round) {
    // Each round overwrites the fresh database that the round before left behind. Rounds can fall
    // within the same second, so the time stamp alone can't keep the moved names apart.
    WriteFile(dir.File("kelvane.db"), Key("garbage round ", round) + std::string(600, '#'));
    auto store = kv::OpenStore(dir.path());
    EXPECT_TRUE(store->IsPersistent());
  }
  const auto moved = FilesStartingWith(dir.path(), "kelvane.db.corrupt-");
  ASSERT_EQ(moved.size(), 3u) << log.Joined();
  std::vector<std::string> contents;
  // "garbage round 0" is 15 characters long, so the cut drops the filler and leaves the round
  // number at the end.
  for (const auto& m : moved) contents.push_back(ReadFile(dir.File(m)).substr(0, 15));
  // The list is in name order, which need not be the order of the rounds, so the contents are
  // sorted before the comparison.
  std::sort(contents.begin(), contents.end());
  EXPECT_EQ(contents, (std::vector<std::string>{"garbage round 0", "garbage round 1", "garbage round 2"}));
  EXPECT_EQ(log.lines().size(), 3u) << log.Joined();
}

TEST(SqliteStoreFallback, AFolderThatCannotBeCreatedFallsBackToMemory) {
  TempDir dir;
  LogCapture log;
  WriteFile(dir.File("plainfile"), "x");
  // A folder below a regular file cannot exist, even for root.
  auto store = kv::OpenStore(dir.File("plainfile/sub"));
  ASSERT_TRUE(store);
  EXPECT_FALSE(store->IsPersistent());
  ASSERT_EQ(log.lines().size(), 1u) << log.Joined();
  EXPECT_THAT(log.lines()[0], HasSubstr("memory"));
  EXPECT_THAT(log.lines()[0], HasSubstr("plainfile/sub"));
  store->SetInt("x", 4);
  EXPECT_EQ(store->GetInt("x"), 4);
  // The failed attempt must leave the file that stood in the way as it was.
  EXPECT_EQ(ReadFile(dir.File("plainfile")), "x");
}

TEST(SqliteStoreFallback, AFolderThatTakesNoFilesFallsBackToMemory) {
  LogCapture log;
  // /proc/self exists but takes no new files, even for root.
  if (!fs::is_directory("/proc/self")) GTEST_SKIP() << "no /proc";
  auto store = kv::OpenStore("/proc/self");
  ASSERT_TRUE(store);
  EXPECT_FALSE(store->IsPersistent());
  ASSERT_EQ(log.lines().size(), 1u) << log.Joined();
  EXPECT_THAT(log.lines()[0], HasSubstr("memory"));
  store->SetString("s", "v");
  EXPECT_EQ(store->GetString("s"), "v");
}

TEST(SqliteStoreFallback, AReadOnlyFolderFallsBackToMemory) {
  // Root can write to the folder whatever its mode, so the fallback would not be reached.
  if (geteuid() == 0) GTEST_SKIP() << "root ignores permissions";
  TempDir dir;
  LogCapture log;
  const std::string ro = dir.File("ro");
  fs::create_directory(ro);
  fs::permissions(ro, fs::perms::owner_read | fs::perms::owner_exec);
  auto store = kv::OpenStore(ro);
  EXPECT_FALSE(store->IsPersistent());
  EXPECT_EQ(log.lines().size(), 1u) << log.Joined();
  store->SetInt("x", 1);
  EXPECT_EQ(store->GetInt("x"), 1);
  // Gives the write permission back, so that the folder can be changed and removed again.
  fs::permissions(ro, fs::perms::owner_all);
}

TEST(SqliteStoreFallback, AnEmptyFolderNameFallsBackToMemory) {
  LogCapture log;
  // An empty name is treated as a folder that can't be used: the session gets a memory store and
  // one log line, not files in the working directory.
  auto store = kv::OpenStore("");
  EXPECT_FALSE(store->IsPersistent());
  EXPECT_EQ(log.lines().size(), 1u) << log.Joined();
}

// ---------------------------------------------------------------------------
// A writer killed with SIGKILL mid-stream loses no acknowledged write.

bool ReadFully(int fd, void* buffer, size_t size) {
  // A read from a pipe may return fewer bytes than asked for, so the loop moves on and asks for
  // the rest: after 1 byte of 4 it asks for 3. An interrupted read is tried again. End of file or
  // an error returns false, possibly with the buffer partly filled.
  auto* p = static_cast<char*>(buffer);
  while (size > 0) {
    const ssize_t n = read(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// The round is part of the key, so later rounds never overwrite earlier ones and all of them can
// be checked again after each crash. Round 2, i = 10 gives "round2/k10".
std::string CrashKey(int round, int32_t i) { return Key("round", round) + Key("/k", i); }
// The value follows from round and i, so the parent can check it without being told: round 2, i =
// 10 gives 72. It is never negative, so the fallback -1 can't pass for a stored value.
int32_t CrashValue(int round, int32_t i) { return i * 7 + round; }

// The child: open the store, then write key=i forever, acknowledging each
// write over the pipe once SetInt has returned.
[[noreturn]] void CrashWriter(const std::string& dir, int round, int ackFd) {
  // The child shares the parent's stderr and would mix its log into the test output.
  kv::log::SetStderr(false);
  auto store = kv::OpenStore(dir);
  // _exit ends the forked child without running the exit handlers or flushing the stdio buffers it
  // inherited from the test runner. The status tells a failed open (3) from a failed
  // acknowledgement (4).
  if (!store || !store->IsPersistent()) _exit(3);
  for (int32_t i = 0;; ++i) {
    store->SetInt(CrashKey(round, i), CrashValue(round, i));
    // Every third step adds a longer string, 100 to 599 characters, so that commits differ in
    // size. The parent repeats this formula in its check, and the two must stay the same.
    if (i % 3 == 0) store->SetString(CrashKey(round, i) + "/s", std::string(100 + i % 500, 'z'));
    // This must come after both writes, since the parent takes i as proof that they are stored.
    // Four bytes go into a pipe in one piece, so a kill can't leave half a number.
    if (write(ackFd, &i, sizeof i) != sizeof i) _exit(4);
  }
}

TEST(SqliteStoreCrash, AKilledWriterLosesNoAcknowledgedWrite) {
  TempDir dir;
  LogCapture log;
  // Kill points past 1000 commits also land around WAL checkpoints.
  const std::vector<int32_t> killAfter = {1, 17, 250, 1200, 2100};
  std::map<int, int32_t> lastAcked;  // round -> last acknowledged i
  for (int round = 0; round < static_cast<int>(killAfter.size()); ++round) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(fds[0]);
      // Never returns, so the child can't run on into the parent's part of the loop.
      CrashWriter(dir.path(), round, fds[1]);
    }
    // The parent must drop its own copy of the write end. Otherwise the pipe would stay open after
    // the child dies, and the draining loop below would wait for ever.
    close(fds[1]);
    // -1 means that nothing has been acknowledged. As i starts at 0, acked + 1 is the number of
    // acknowledged steps: a limit of 17 is reached at acked = 16.
    int32_t acked = -1;
    int32_t value = 0;
    while (acked + 1 < killAfter[round] && ReadFully(fds[0], &value, sizeof value)) acked = value;
    ASSERT_EQ(acked + 1, killAfter[round]) << "the writer stopped early";
    ASSERT_EQ(kill(pid, SIGKILL), 0);
    // Acknowledgements already in the pipe count too.
    while (ReadFully(fds[0], &value, sizeof value)) acked = value;
    close(fds[0]);
    int status = 0;
    // Waiting makes sure that the writer is gone, and its file locks with it, before the store is
    // opened again.
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // The child must have died from the signal. An exit of its own would mean that the crash was
    // never tested.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
    lastAcked[round] = acked;

    // Opening recovers whatever the dead writer left in the WAL. That is normal work for SQLite,
    // so it must neither log a line nor move the file aside.
    auto store = kv::OpenStore(dir.path());
    ASSERT_TRUE(store->IsPersistent());
    EXPECT_TRUE(log.lines().empty()) << "after round " << round << ":\n" << log.Joined();
    EXPECT_TRUE(FilesStartingWith(dir.path(), "kelvane.db.corrupt-").empty());
    // Earlier rounds are checked as well, so a later crash or recovery that damaged older rows is
    // noticed.
    for (const auto& [r, last] : lastAcked) {
      // Losses are counted and reported once per round, not as thousands of separate failures.
      int missing = 0;
      for (int32_t i = 0; i <= last; ++i) {
        if (store->GetInt(CrashKey(r, i), -1) != CrashValue(r, i)) ++missing;
        if (i % 3 == 0 && store->GetString(CrashKey(r, i) + "/s").size() != static_cast<size_t>(100 + i % 500)) {
          ++missing;
        }
      }
      EXPECT_EQ(missing, 0) << "round " << r << " lost writes of the " << last + 1 << " acknowledged";
    }
  }
  EXPECT_EQ(RawSelectText(dir.File("kelvane.db"), "PRAGMA integrity_check"), "ok");
}

// ---------------------------------------------------------------------------
// A full disk: writes fail, are logged once per kind, never thrown, and the
// session still reads what it wrote.

TEST(SqliteStoreDiskFull, WriteErrorsAreLoggedOnceAndTheFileStaysSound) {
  TempDir dir;
  LogCapture log;
  {
    auto store = kv::OpenStore(dir.path());
    store->SetInt("before", 1);
  }
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The child: files may not grow past 256 KiB, as on a full disk.
    close(fds[0]);
    LogCapture childLog;
    // Opened before the limit is set, so the store starts healthy and the failures fall on its
    // writes.
    auto store = kv::OpenStore(dir.path());
    if (!store->IsPersistent()) _exit(10);
    // By default this signal kills a process that writes past its file size limit. Ignored, it
    // lets the write fail with an error that the store can handle.
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{256 * 1024, 256 * 1024};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(11);
    const std::string big(64 * 1024, 'x');
    // 40 values of 64 KiB are 2560 KiB, ten times the limit, so the later ones can't fit in the
    // file.
    for (int i = 0; i < 40; ++i) store->SetString(Key("big", i), big);
    store->SetInt("small", 5);
    // Each failed check sets a bit of its own, and the sum becomes the exit status: 5 would mean
    // that the big value and the small one were both lost.
    int result = 0;
    if (store->GetString("big39") != big) result |= 1;  // kept in memory for the session
    if (store->GetInt("before") != 1) result |= 2;
    if (store->GetInt("small") != 5) result |= 4;
    const int failureLines = childLog.Count("write failed");
    if (failureLines < 1 || failureLines > 3) result |= 8;  // 40 failures, a line per kind
    // The count goes through the pipe because the exit status is taken up by the bits; the parent
    // prints it if a check failed.
    if (write(fds[1], &failureLines, sizeof failureLines) != sizeof failureLines) result |= 16;
    // _exit skips the store's destructor, so the file stays as the failed writes left it, with no
    // orderly close.
    _exit(result);
  }
  // With the write end closed here, the read below ends with false if the child dies before
  // sending its count.
  close(fds[1]);
  int failureLines = -1;
  EXPECT_TRUE(ReadFully(fds[0], &failureLines, sizeof failureLines));
  close(fds[0]);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
  EXPECT_EQ(WEXITSTATUS(status), 0) << "failure lines: " << failureLines;

  // The limit was set in the child only, so this process sees the same file with room to grow. The
  // row from before the failures must still be there, and new writes must work.
  auto store = kv::OpenStore(dir.path());
  EXPECT_TRUE(store->IsPersistent());
  EXPECT_EQ(store->GetInt("before"), 1);
  EXPECT_TRUE(log.lines().empty()) << log.Joined();
  store->SetInt("after", 2);
  EXPECT_EQ(store->GetInt("after"), 2);
}

// ---------------------------------------------------------------------------
// Faults that say nothing about the file (a full disk, a read-only file, a
// lock, a folder in the way) leave it in place: the game keeps running on
// what it could read, says that progress is not being saved, and writes
// through once the fault is gone.

// A healthy save with some progress, closed.
void SaveProgress(const std::string& dir) {
  auto store = kv::OpenStore(dir);
  ASSERT_TRUE(store->IsPersistent());
  store->SetInt("stars_1", 2);
  store->SetInt("Mission-5", 1);
  store->SetString("name", "rider");
}

void ExpectProgress(kv::Store& store) {
  EXPECT_EQ(store.GetInt("stars_1"), 2);
  EXPECT_EQ(store.GetInt("Mission-5"), 1);
  EXPECT_EQ(store.GetString("name"), "rider");
}

// Each value is a condition outside the database's contents, so none of them is a reason to move
// the file aside.
enum class Fault { kReadOnlyFile, kWalIsAFolder, kLockedElsewhere };

// Puts the fault in place; the returned call takes it away again.
std::function<void()> Inflict(Fault fault, const TempDir& dir, sqlite3** holder) {
  const std::string db = dir.File("kelvane.db");
  switch (fault) {
    case Fault::kReadOnlyFile:
      fs::permissions(db, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
      // The path is captured by value because the returned call runs after this function's locals
      // are gone.
      return [db] { fs::permissions(db, fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read); };
    case Fault::kWalIsAFolder:
      // SQLite needs a regular file under this name for its log, and a folder in its place keeps
      // it from opening one.
      fs::create_directory(db + "-wal");
      return [db] { fs::remove(db + "-wal"); };
    case Fault::kLockedElsewhere:
      // Another program keeps the file to itself.
      EXPECT_EQ(sqlite3_open(db.c_str(), holder), SQLITE_OK);
      // With exclusive locking mode SQLite keeps the lock after COMMIT, until the connection
      // closes. The empty transaction is there only to take it.
      EXPECT_EQ(sqlite3_exec(*holder, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; COMMIT", nullptr, nullptr,
                             nullptr),
                SQLITE_OK);
      // Closing the connection releases the lock. The call keeps the caller's pointer, so it must
      // run while that variable still exists.
      return [holder] { sqlite3_close(*holder); };
  }
  return [] {};
}

// The checks run in a child process: as root, a read-only file only stays
// read-only for an ordinary user, so the child drops to one.
void InChild(const std::function<int()>& body) {
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    kv::log::SetStderr(false);
    // Setting this variable in the environment brings the child's log back when a failure has to
    // be looked into.
    if (getenv("KV_DEBUG")) kv::log::SetStderr(true);
    // The group has to change first: once the user is an ordinary one, the process may no longer
    // change its group.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(90);
    // The bits returned by the body become the exit status. Only the low eight bits of a status
    // reach the parent, so a body can report values up to 255.
    _exit(body());
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
  EXPECT_EQ(WEXITSTATUS(status), 0) << "failed checks (bits): " << WEXITSTATUS(status);
}

class StoreFault : public ::testing::TestWithParam<Fault> {};

TEST_P(StoreFault, LeavesTheSaveInPlaceShowsTheNoticeAndWritesThroughOnceGone) {
  TempDir dir;
  LogCapture log;
  fs::permissions(dir.path(), fs::perms::all);  // the child may be an ordinary user
  SaveProgress(dir.path());
  const std::string db = dir.File("kelvane.db");
  // The child's user owns the file, as a player owns their save.
  if (geteuid() == 0 && chown(db.c_str(), 65534, 65534) != 0) FAIL() << "chown";
  // Taken before the fault is put in place, to prove later that the session under the fault
  // changed no byte of the save.
  const std::string before = ReadFile(db);
  sqlite3* holder = nullptr;
  std::function<void()> heal = Inflict(GetParam(), dir, &holder);

  // With the fault: the game runs on what the file holds and says it is not saving.
  InChild([&] {
    int failed = 0;
    LogCapture childLog;
    auto store = kv::OpenStore(dir.path());
    if (!store->SaveFailing() || !childLog.Contains("left as it is")) failed |= 1;
    if (store->GetInt("stars_1") != 2 || store->GetString("name") != "rider") failed |= 2;
    store->SetInt("stars_1", 3);  // earned in this session, with nowhere to go
    store->SetInt("fresh", 7);
    // Reads must give the session's own values although nothing could be written.
    if (store->GetInt("stars_1") != 3 || store->GetInt("fresh") != 7) failed |= 4;
    // The fault is still there, so Flush must report that the queue has not reached the file.
    if (store->Flush(0.3)) failed |= 8;
    return failed;
  });
  EXPECT_TRUE(FilesStartingWith(dir.path(), "kelvane.db.corrupt-").empty());
  // The values 3 and 7 lived only in that child's memory. The file keeps its old bytes, so the
  // next session starts from 2 stars again.
  EXPECT_EQ(ReadFile(db), before);

  // The fault goes away mid-session: what was queued reaches the file. (A
  // read-only file stays read-only only for the child's user.)
  auto midSession = [&] {
    int failed = 0;
    auto store = kv::OpenStore(dir.path());
    store->SetInt("during", 1);
    if (!store->SaveFailing()) failed |= 16;
    // Takes the fault away while the store is still open, so recovery has to happen within the
    // session and not through a new start.
    heal();
    if (!store->Flush(10)) failed |= 32;
    if (store->SaveFailing() || !store->IsPersistent()) failed |= 64;
    // stars_1 is 2 and not 3, because the earlier child's better result was never saved.
    if (store->GetInt("stars_1") != 2 || store->GetInt("Mission-5") != 1) failed |= 128 >> 1;
    return failed;
  };
  // The read-only fault binds only an ordinary user, so this part runs in a child too, and that
  // user owns the file and may change its mode back. The lock's connection belongs to this
  // process, so closing a forked copy would not release it; such faults are healed here.
  if (GetParam() == Fault::kReadOnlyFile) {
    InChild(midSession);
  } else {
    EXPECT_EQ(midSession(), 0);
  }
  // And the next start has everything back.
  auto store = kv::OpenStore(dir.path());
  EXPECT_TRUE(store->IsPersistent());
  EXPECT_FALSE(store->SaveFailing());
  ExpectProgress(*store);
  EXPECT_EQ(store->GetInt("during"), 1);
  EXPECT_TRUE(FilesStartingWith(dir.path(), "kelvane.db.corrupt-").empty());
}

INSTANTIATE_TEST_SUITE_P(Faults, StoreFault,
                         ::testing::Values(Fault::kReadOnlyFile, Fault::kWalIsAFolder, Fault::kLockedElsewhere),
                         [](const auto& p) {
                           // Turns the fault into the suffix of the test's name.
                           return p.param == Fault::kReadOnlyFile   ? std::string("ReadOnlyFile")
                                  : p.param == Fault::kWalIsAFolder ? std::string("WalIsAFolder")
                                                                       : std::string("LockedElsewhere");
                         });

// A full disk from the start (SQLite cannot even make its shared-memory
// file): the session runs on what it read, and when space comes back its
// writes are reconciled with the file by the game's rule.
TEST(StoreFaultDiskFull, AtStartUpKeepsTheSaveAndReconcilesOnceThereIsRoom) {
  TempDir dir;
  LogCapture log;
  SaveProgress(dir.path());
  const std::string before = ReadFile(dir.File("kelvane.db"));
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    kv::log::SetStderr(false);
    signal(SIGXFSZ, SIG_IGN);
    rlimit full{0, RLIM_INFINITY};  // no file may grow; the hard limit lets it be lifted again
    if (setrlimit(RLIMIT_FSIZE, &full) != 0) _exit(99);
    int failed = 0;
    auto store = kv::OpenStore(dir.path());
    // Settles a clash between the file and the session for one integer key. For keys starting with
    // "stars_" the higher number wins, so 2 on disk and 3 in the session give 3. nullopt means no
    // decision, and the file's value stays. It is set before the first write, so it is in force
    // when the queue is reconciled.
    store->SetMergeRule([](std::string_view key, int32_t disk, int32_t session) -> std::optional<int32_t> {
      if (key.rfind("stars_", 0) == 0) return std::max(disk, session);
      return std::nullopt;
    });
    // The store must notice the fault when it opens, before the game writes anything.
    if (!store->SaveFailing()) failed |= 1;
    if (store->GetInt("stars_1") != 2) failed |= 2;
    store->SetInt("stars_1", 3);    // a better result: the rule keeps it
    store->SetInt("Mission-5", 0);  // a first-run default written blind: the file's value stays
    store->SetInt("fresh", 7);
    rlimit room{RLIM_INFINITY, RLIM_INFINITY};
    // Raises the soft limit again while the store is open, as if space had been freed during play.
    if (setrlimit(RLIMIT_FSIZE, &room) != 0) _exit(98);
    if (!store->Flush(10)) failed |= 4;
    if (store->SaveFailing()) failed |= 8;
    if (store->GetInt("Mission-5") != 1) failed |= 16;  // the game sees the real progress again
    _exit(failed);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(FilesStartingWith(dir.path(), "kelvane.db.corrupt-").empty());
  auto store = kv::OpenStore(dir.path());
  // The four outcomes of the merge: the better result by the rule, the file's value where the rule
  // gave none, a key that only the session had, and a key the session never touched.
  EXPECT_EQ(store->GetInt("stars_1"), 3);
  EXPECT_EQ(store->GetInt("Mission-5"), 1);
  EXPECT_EQ(store->GetInt("fresh"), 7);
  EXPECT_EQ(store->GetString("name"), "rider");
}

// Another program holding the write lock delays a write, it never stalls
// the caller: the write is queued in order and lands once the lock is gone.
TEST(StoreFaultLock, AWriteWhileAnotherProgramWritesIsQueuedNotWaitedFor) {
  TempDir dir;
  LogCapture log;
  auto store = kv::OpenStore(dir.path());
  store->SetInt("a", 1);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(dir.File("kelvane.db").c_str(), &other), SQLITE_OK);
  // BEGIN IMMEDIATE takes the write lock at once, without waiting for a first write. In WAL mode
  // others can still read meanwhile, which the check of the file below depends on.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  store->SetInt("a", 2);  // returns with the lock still held: it did not wait for it
  store->SetInt("b", 3);
  // The store answers with the queued 2 while the file still holds 1, so the game sees its own
  // writes without delay.
  EXPECT_EQ(store->GetInt("a"), 2);
  EXPECT_EQ(RawSelectText(dir.File("kelvane.db"), "SELECT value FROM kv WHERE key = 'a'"), "1");
  sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  // The queue must be empty before the file is read directly; until then the old value could still
  // be there.
  ASSERT_TRUE(store->Flush(10));
  EXPECT_EQ(RawSelectText(dir.File("kelvane.db"), "SELECT value FROM kv WHERE key = 'a'"), "2");
  EXPECT_EQ(RawSelectText(dir.File("kelvane.db"), "SELECT value FROM kv WHERE key = 'b'"), "3");
  EXPECT_FALSE(store->SaveFailing());
}

// A batch is one transaction: a writer killed at any moment leaves every
// key of a batch from the same round, never a mix.
TEST(StoreBatchCrash, AKilledWriterLeavesAllOfABatchOrNone) {
  TempDir dir;
  LogCapture log;
  const char* keys[] = {"stars_3", "bestTime_3", "crashCount", "Mission-4", "SelectedLevel"};
  // The three runs share one folder, and each starts again at round 1, writing over the keys of
  // the run before.
  for (int32_t killAfter : {1, 40, 333}) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(fds[0]);
      kv::log::SetStderr(false);
      auto store = kv::OpenStore(dir.path());
      for (int32_t round = 1;; ++round) {
        {
          // The inner scope ends the batch before the round is acknowledged. If the batch lived on
          // to the write below, the parent could be told of a round that was not yet committed.
          kv::StoreBatch batch(*store);
          for (const char* k : keys) store->SetInt(k, round);
        }
        if (write(fds[1], &round, sizeof round) != sizeof round) _exit(4);
      }
    }
    close(fds[1]);
    // Rounds start at 1, so 0 stands for none acknowledged, and the loop stops when the number
    // read reaches killAfter.
    int32_t acked = 0, value = 0;
    while (acked < killAfter && ReadFully(fds[0], &value, sizeof value)) acked = value;
    ASSERT_EQ(kill(pid, SIGKILL), 0);
    // Acknowledgements still in the pipe are dropped, so acked is only a lower bound for what the
    // file holds.
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    auto store = kv::OpenStore(dir.path());
    // The first key sets the round that the others must match. It may be later than acked, because
    // the writer ran on until the kill reached it. Keys from two different rounds would mean that
    // a batch had been split.
    const int32_t first = store->GetInt(keys[0], -1);
    EXPECT_GE(first, acked);
    for (const char* k : keys) EXPECT_EQ(store->GetInt(k, -1), first) << k << " after " << killAfter;
  }
}

// ---------------------------------------------------------------------------
// The data folder.

class ScopedEnv {
 public:
  // Sets a variable for the length of a scope, or removes it when value is null. The environment
  // belongs to the whole process, so without putting it back a test would change the ones after
  // it.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // Copied into a string, because the pointer from getenv may no longer hold once the variable
    // is changed.
    if (const char* old = getenv(name)) old_ = old;
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    // A variable that was not set before is removed again, not left behind as an empty one.
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  // Only the pointer is kept, so the name must outlive the object; the tests pass string literals.
  const char* name_;
  std::optional<std::string> old_;
};

TEST(DataDir, UsesXdgDataHome) {
  TempDir dir;
  // Neither level of this path exists yet, so the data folder has to be created together with its
  // parents.
  const std::string xdg = dir.File("xdg/data");
  ScopedEnv env("XDG_DATA_HOME", xdg.c_str());
  const std::string got = kv::DefaultDataDir();
  EXPECT_EQ(got, xdg + "/kelvane");
  EXPECT_TRUE(fs::is_directory(got));
}

TEST(DataDir, FallsBackToHomeLocalShare) {
  TempDir dir;
  // Must be unset, whatever the machine running the test has, or HOME would not be consulted.
  ScopedEnv xdg("XDG_DATA_HOME", nullptr);
  ScopedEnv home("HOME", dir.path().c_str());
  const std::string got = kv::DefaultDataDir();
  EXPECT_EQ(got, dir.path() + "/.local/share/kelvane");
  EXPECT_TRUE(fs::is_directory(got));
}

TEST(DataDir, IgnoresARelativeXdgDataHome) {
  TempDir dir;
  ScopedEnv xdg("XDG_DATA_HOME", "relative/path");
  ScopedEnv home("HOME", dir.path().c_str());
  EXPECT_EQ(kv::DefaultDataDir(), dir.path() + "/.local/share/kelvane");
  // The relative path must be passed over before anything is created, or a folder would turn up in
  // the working directory.
  EXPECT_FALSE(fs::exists("relative"));
}

TEST(DataDir, OpensAStore) {
  TempDir dir;
  LogCapture log;
  ScopedEnv env("XDG_DATA_HOME", dir.path().c_str());
  // Joins the two halves: the folder from DefaultDataDir is one that OpenStore can use as it is,
  // with the database inside the game's own subfolder.
  auto store = kv::OpenStore(kv::DefaultDataDir());
  EXPECT_TRUE(store->IsPersistent());
  store->SetInt("x", 1);
  EXPECT_TRUE(fs::exists(dir.File("kelvane/kelvane.db")));
  EXPECT_TRUE(log.lines().empty()) << log.Joined();
}

}  // namespace
