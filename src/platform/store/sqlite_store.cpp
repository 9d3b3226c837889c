// The durable backend: one SQLite file, <dir>/kelvane.db, in WAL mode with
// synchronous=FULL. Every value also lives in memory, so reads never touch
// the disk. A write (or a batch) is committed and synced before it returns
// when the file is free; when it is busy, full or cannot be opened, the
// write is queued in order and a background thread retries it, so a frame
// never waits on the disk. See docs/store.md.
#include <sqlite3.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <ctime>
#include <exception>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/store.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

constexpr const char* kFileName = "kelvane.db";
constexpr int kSchemaVersion = 1;
// A frame never waits on another process's lock: a busy file queues the write.
constexpr int kBusyTimeoutMs = 0;

// One table: text keys, each holding an integer or a string.
constexpr const char* kCreateSchema =
    "CREATE TABLE IF NOT EXISTS kv("
    "key TEXT PRIMARY KEY NOT NULL, "
    "value NOT NULL CHECK (typeof(value) IN ('integer', 'text'))"
    ") WITHOUT ROWID";
constexpr const char* kSelectAllSql = "SELECT key, value FROM kv";
constexpr const char* kUpsertSql = "INSERT OR REPLACE INTO kv(key, value) VALUES (?1, ?2)";
constexpr const char* kDeleteAllSql = "DELETE FROM kv";

std::string Describe(sqlite3* db, int rc) {
  std::string text = sqlite3_errstr(rc);
  if (db) {
    const char* msg = sqlite3_errmsg(db);
    if (msg && text != msg) {
      text += ": ";
      text += msg;
    }
  }
  text += " (code " + std::to_string(rc);
  // SQLite's errno is reliable for a refused open ("Permission denied", ...).
  if (const int err = db ? sqlite3_system_errno(db) : 0; err != 0 && (rc & 0xff) == SQLITE_CANTOPEN) {
    text += ", ";
    text += std::strerror(err);
  }
  text += ")";
  return text;
}

// Why an open attempt failed, which decides what OpenStore does about it.
// Only a file that reads but fails its checks is damaged. Everything else
// (busy, locked, a full disk, no permission, an I/O error, a folder in the
// way) says nothing about the player's progress: the file is left alone.
enum class Failure {
  kNone,
  kCorrupt,     // not a database, fails quick_check, wrong schema: move aside, kept
  kCannotOpen,  // cannot be used now: leave it, retry
};

Failure Classify(int rc) {
  switch (rc & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
      return Failure::kCorrupt;
    default:
      return Failure::kCannotOpen;
  }
}

struct OpenError {
  Failure failure = Failure::kNone;
  std::string reason;
};

// Runs one statement to the end and collects the first column of each row.
int Query(sqlite3* db, const char* sql, std::vector<std::string>* rows) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_finalize(stmt);
    return rc;
  }
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    if (rows && sqlite3_column_count(stmt) > 0) {
      const unsigned char* text = sqlite3_column_text(stmt, 0);
      rows->emplace_back(text ? reinterpret_cast<const char*>(text) : "");
    }
  }
  sqlite3_finalize(stmt);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// False only for a non-empty file that does not start with SQLite's magic
// string; a missing, empty or unreadable file is left to SQLite to judge.
bool HasSqliteHeader(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return true;
  char header[16] = {};
  const size_t got = std::fread(header, 1, sizeof header, f);
  const bool readError = std::ferror(f) != 0;
  std::fclose(f);
  if (readError || got == 0) return true;
  static constexpr char kMagic[16] = "SQLite format 3";  // with its NUL: 16 bytes
  return got == sizeof header && std::memcmp(header, kMagic, sizeof header) == 0;
}

// Checks that the kv table is there with the right columns; sets `error`
// when it is not. Returns an SQLite error code if the check itself failed.
int CheckTable(sqlite3* db, OpenError* error) {
  // table_info rows: cid, name, type, notnull, dflt_value, pk.
  sqlite3_stmt* info = nullptr;
  int rc = sqlite3_prepare_v2(db, "PRAGMA table_info(kv)", -1, &info, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_finalize(info);
    return rc;
  }
  std::vector<std::string> columns;
  bool keyIsPrimary = false;
  while ((rc = sqlite3_step(info)) == SQLITE_ROW) {
    const unsigned char* name = sqlite3_column_text(info, 1);
    const unsigned char* type = sqlite3_column_text(info, 2);
    std::string col = name ? reinterpret_cast<const char*>(name) : "";
    if (col == "key" && sqlite3_column_int(info, 5) == 1 && type &&
        sqlite3_stricmp(reinterpret_cast<const char*>(type), "TEXT") == 0) {
      keyIsPrimary = true;
    }
    columns.push_back(std::move(col));
  }
  sqlite3_finalize(info);
  if (rc != SQLITE_DONE) return rc;
  if (columns.empty()) {
    *error = {Failure::kCorrupt, "schema: no kv table"};
  } else if (columns.size() != 2 || columns[0] != "key" || columns[1] != "value" || !keyIsPrimary) {
    std::string got;
    for (const auto& c : columns) got += (got.empty() ? "" : ", ") + c;
    *error = {Failure::kCorrupt, "schema: table kv has the wrong columns (" + got + ")"};
  }
  return SQLITE_OK;
}

using Value = std::variant<int32_t, std::string>;
using Values = std::map<std::string, Value, std::less<>>;

// One write of a transaction: a key's new value, or the removal of every key.
struct Write {
  bool deleteAll = false;
  std::string key;
  Value value;
};
using Transaction = std::vector<Write>;

// An open store file with its prepared statements.
struct Connection {
  sqlite3* db = nullptr;
  sqlite3_stmt* selectAll = nullptr;
  sqlite3_stmt* upsert = nullptr;
  sqlite3_stmt* deleteAll = nullptr;

  // Opens (or creates) the store file; on failure returns null and says why.
  static std::unique_ptr<Connection> Open(const std::string& path, OpenError* error);

  Connection() = default;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection() {
    sqlite3_finalize(selectAll);
    sqlite3_finalize(upsert);
    sqlite3_finalize(deleteAll);
    sqlite3_close(db);
  }

  // Reads every key; an SQLite error code on failure.
  int LoadAll(Values& out) {
    out.clear();
    int rc;
    while ((rc = sqlite3_step(selectAll)) == SQLITE_ROW) {
      const void* k = sqlite3_column_blob(selectAll, 0);
      std::string key(k ? static_cast<const char*>(k) : "", static_cast<size_t>(sqlite3_column_bytes(selectAll, 0)));
      if (sqlite3_column_type(selectAll, 1) == SQLITE_INTEGER) {
        const sqlite3_int64 v = sqlite3_column_int64(selectAll, 1);
        // A value beyond 32 bits reads as absent, as the caller's fallback.
        if (v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max())
          out.emplace(std::move(key), Value(static_cast<int32_t>(v)));
      } else if (sqlite3_column_type(selectAll, 1) == SQLITE_TEXT) {
        const void* text = sqlite3_column_blob(selectAll, 1);  // raw bytes: keeps embedded NULs
        out.emplace(std::move(key), Value(std::string(text ? static_cast<const char*>(text) : "",
                                                      static_cast<size_t>(sqlite3_column_bytes(selectAll, 1)))));
      }
    }
    sqlite3_reset(selectAll);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
  }

  // Writes the transactions in order, as one SQLite transaction: all or nothing.
  int Commit(const std::vector<const Transaction*>& txns) {
    int rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return rc;
    for (const Transaction* t : txns) {
      for (const Write& w : *t) {
        rc = w.deleteAll ? Step(deleteAll) : Upsert(w.key, w.value);
        if (rc != SQLITE_OK) break;
      }
      if (rc != SQLITE_OK) break;
    }
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK && !sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return rc;
  }

 private:
  static int Step(sqlite3_stmt* stmt) {
    const int rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
  }
  int Upsert(const std::string& key, const Value& value) {
    // The key is a bound parameter, never part of the SQL text.
    int rc = sqlite3_bind_text64(upsert, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
    if (rc == SQLITE_OK) {
      if (const auto* i = std::get_if<int32_t>(&value)) {
        rc = sqlite3_bind_int64(upsert, 2, *i);
      } else {
        const std::string& text = std::get<std::string>(value);
        rc = sqlite3_bind_text64(upsert, 2, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
      }
    }
    if (rc != SQLITE_OK) {
      sqlite3_reset(upsert);
      sqlite3_clear_bindings(upsert);
      return rc;
    }
    return Step(upsert);
  }
};

std::unique_ptr<Connection> Connection::Open(const std::string& path, OpenError* error) {
  sqlite3* db = nullptr;
  sqlite3_stmt* stmts[3] = {nullptr, nullptr, nullptr};
  auto fail = [&](Failure failure, std::string reason) {
    for (sqlite3_stmt* s : stmts) sqlite3_finalize(s);
    sqlite3_close(db);
    error->failure = failure;
    error->reason = std::move(reason);
    return nullptr;
  };
  auto failRc = [&](const char* step, int rc) {
    return fail(Classify(rc), std::string(step) + ": " + Describe(db, rc));
  };

  // A file that is not SQLite at all is refused before SQLite touches it (or
  // the -wal/-shm beside it, which SQLite would otherwise delete on close).
  if (!HasSqliteHeader(path)) return fail(Failure::kCorrupt, "not a database (no SQLite header)");

  int rc =
      sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) return failRc("open", rc);
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  if (sqlite3_db_readonly(db, "main") == 1) {
    return fail(Failure::kCannotOpen, "open: the file can only be opened read-only");
  }

  // Check the file before changing anything in it: the first read of the
  // header fails for a file that is no database.
  std::vector<std::string> rows;
  rc = Query(db, "PRAGMA quick_check", &rows);
  if (rc != SQLITE_OK) return failRc("quick_check", rc);
  if (rows.size() != 1 || rows[0] != "ok") {
    std::string detail = rows.empty() ? "no result" : rows[0];
    if (rows.size() > 1) detail += " (and " + std::to_string(rows.size() - 1) + " more problems)";
    return fail(Failure::kCorrupt, "quick_check: " + detail);
  }
  // An empty database (new, or a zero-byte file) gets the schema below;
  // anything else must already be a Kelvane store.
  rows.clear();
  rc = Query(db, "SELECT name FROM sqlite_master", &rows);
  if (rc != SQLITE_OK) return failRc("schema", rc);
  const bool empty = rows.empty();
  if (!empty) {
    rc = CheckTable(db, error);
    if (rc != SQLITE_OK) return failRc("schema", rc);
    if (error->failure != Failure::kNone) return fail(error->failure, error->reason);
  }

  rows.clear();
  rc = Query(db, "PRAGMA journal_mode=WAL", &rows);
  if (rc != SQLITE_OK) return failRc("journal_mode", rc);
  if (rows.empty() || rows[0] != "wal") {
    // Rollback journal with synchronous=FULL is still durable, only slower.
    Log("store: " + path + ": WAL unavailable, journal mode is " + (rows.empty() ? "unknown" : rows[0]));
  }
  for (const char* pragma : {"PRAGMA synchronous=FULL",
                             // F_FULLFSYNC on Apple systems, where fsync alone does not reach the disk.
                             "PRAGMA fullfsync=ON", "PRAGMA checkpoint_fullfsync=ON"}) {
    rc = Query(db, pragma, nullptr);
    if (rc != SQLITE_OK) return failRc(pragma, rc);
  }

  if (empty) {
    // IF NOT EXISTS and a re-check: another process may have created it first.
    const std::string create = std::string("BEGIN IMMEDIATE; ") + kCreateSchema +
                               "; PRAGMA user_version=" + std::to_string(kSchemaVersion) + "; COMMIT";
    rc = sqlite3_exec(db, create.c_str(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
      const std::string why = Describe(db, rc);
      sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
      return fail(Classify(rc), "create schema: " + why);
    }
    rc = CheckTable(db, error);
    if (rc != SQLITE_OK) return failRc("schema", rc);
    if (error->failure != Failure::kNone) return fail(error->failure, error->reason);
  }

  const char* sql[3] = {kSelectAllSql, kUpsertSql, kDeleteAllSql};
  for (int i = 0; i < 3; ++i) {
    rc = sqlite3_prepare_v3(db, sql[i], -1, SQLITE_PREPARE_PERSISTENT, &stmts[i], nullptr);
    if (rc != SQLITE_OK) return failRc("prepare", rc);
  }
  auto c = std::make_unique<Connection>();
  c->db = db;
  c->selectAll = stmts[0];
  c->upsert = stmts[1];
  c->deleteAll = stmts[2];
  return c;
}

bool Exists(const fs::path& p) {
  std::error_code ec;
  return fs::symlink_status(p, ec).type() != fs::file_type::not_found && !ec;
}

// Moves the store file and its -wal/-shm companions to
// `<file>.corrupt-<unix time>` (plus a counter if that name is taken).
// Returns the new name of the main file, or "" with `error` set.
std::string MoveAside(const std::string& path, std::string* error) {
  const std::string stamp = path + ".corrupt-" + std::to_string(static_cast<long long>(std::time(nullptr)));
  std::string dest = stamp;
  for (int n = 1; Exists(dest) || Exists(dest + "-wal") || Exists(dest + "-shm"); ++n) {
    dest = stamp + "." + std::to_string(n);
  }
  std::error_code ec;
  if (Exists(path)) {
    fs::rename(path, dest, ec);
    if (ec) {
      *error = "rename to " + dest + ": " + ec.message();
      return "";
    }
  }
  // A stale WAL beside a fresh file would be replayed into it: it must go.
  for (const char* suffix : {"-wal", "-shm"}) {
    const std::string from = path + suffix;
    if (!Exists(from)) continue;
    fs::rename(from, dest + suffix, ec);
    if (ec) {
      std::error_code removeEc;
      if (!fs::remove(from, removeEc) || removeEc) {
        *error = "cannot move or delete " + from + ": " + ec.message();
        return "";
      }
    }
  }
  return dest;
}

// What can be read of a file that cannot be opened for writing (read-only,
// on a full disk, its -wal in the way, locked), without writing anything.
// With no -wal beside it the file holds everything and is read as an
// immutable file, which takes no lock and makes no -shm (one made now would
// take the file's read-only mode and keep refusing writes later). With a
// -wal, SQLite's own read-only open goes first for its newer pages. Empty
// when nothing reads.
Values ReadView(const std::string& path) {
  Values out;
  if (!Exists(path) || !HasSqliteHeader(path)) return out;
  std::error_code ec;
  const bool haveWal = fs::is_regular_file(path + "-wal", ec) && fs::file_size(path + "-wal", ec) > 0 && !ec;
  std::string uri = "file:";
  for (char ch : path)
    uri += ch == '%' ? std::string("%25") : ch == '?' ? std::string("%3f") : ch == '#' ? std::string("%23") : std::string(1, ch);
  uri += "?immutable=1";
  for (int attempt = haveWal ? 0 : 1; attempt < 2 && out.empty(); ++attempt) {
    sqlite3* db = nullptr;
    const int flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | (attempt == 0 ? 0 : SQLITE_OPEN_URI);
    if (sqlite3_open_v2(attempt == 0 ? path.c_str() : uri.c_str(), &db, flags, nullptr) == SQLITE_OK) {
      sqlite3_stmt* stmt = nullptr;
      if (sqlite3_prepare_v2(db, kSelectAllSql, -1, &stmt, nullptr) == SQLITE_OK) {
        Connection c;
        c.db = db;
        c.selectAll = stmt;
        if (c.LoadAll(out) != SQLITE_OK) out.clear();
        db = nullptr;  // closed by c
      }
    }
    sqlite3_close(db);
  }
  return out;
}

struct Opened {
  std::unique_ptr<Connection> connection;
  Values values;       // what the file holds
  std::string reason;  // why it cannot be used now, when `connection` is null
  bool damaged = false;  // a damaged file (moved aside) stays unusable: no retry helps
};

// Opens the store file in `dir` and reads it. A damaged file is moved aside
// (logged) and a fresh one started; anything else that fails leaves the
// file as it is and says why.
Opened TryOpen(const std::string& dir) {
  Opened out;
  if (dir.empty()) {
    out.reason = "no data folder";
    out.damaged = true;
    return out;
  }
  std::error_code ec;
  fs::create_directories(dir, ec);
  std::error_code statEc;
  if (!fs::is_directory(dir, statEc)) {
    out.reason = "cannot create the folder " + dir + (ec ? " (" + ec.message() + ")" : "");
    return out;
  }
  const std::string path = (fs::path(dir) / kFileName).string();
  auto load = [&](std::unique_ptr<Connection> c, const std::string& what) {
    const int rc = c->LoadAll(out.values);
    if (rc == SQLITE_OK) {
      out.connection = std::move(c);
      return true;
    }
    out.reason = what + ": read: " + Describe(c->db, rc);
    out.damaged = Classify(rc) == Failure::kCorrupt;
    return false;
  };

  OpenError first;
  if (auto c = Connection::Open(path, &first)) {
    load(std::move(c), path);
    if (!out.damaged) return out;
    first = {Failure::kCorrupt, out.reason};
  }
  if (first.failure != Failure::kCorrupt) {
    out.reason = path + " cannot be used now (" + first.reason + ")";
    return out;
  }
  std::string moveError;
  const std::string dest = MoveAside(path, &moveError);
  if (dest.empty()) {
    out.reason = path + " is corrupt (" + first.reason + ") and could not be moved aside (" + moveError + ")";
    out.damaged = true;
    return out;
  }
  OpenError second;
  if (auto c = Connection::Open(path, &second)) {
    if (load(std::move(c), path)) {
      Log("store: " + path + " is corrupt (" + first.reason + "); moved it to " + dest + " and started a fresh store");
      return out;
    }
  } else {
    out.reason = second.reason;
  }
  out.reason = path + " is corrupt (" + first.reason + "); moved it to " + dest +
               ", but a fresh store cannot be created either (" + out.reason + ")";
  return out;
}

// The store the game uses: every value in memory, written through to the
// file now when it can be, else queued in order for the writer thread.
class DurableStore final : public Store {
 public:
  explicit DurableStore(std::string dir) : dir_(std::move(dir)) {
    Opened o = TryOpen(dir_);
    if (o.connection) {
      connection_ = std::move(o.connection);
      values_ = std::move(o.values);
    } else {
      // Show the player what the file holds, if anything reads; the session's
      // writes are reconciled with the file once it opens.
      if (!dir_.empty()) values_ = ReadView((fs::path(dir_) / kFileName).string());
      retryOpen_ = !o.damaged;
      Log("store: " + o.reason + "; the file is left as it is and progress is kept in a memory store" +
          (retryOpen_ ? ", saved once the file can be used again" : ", nothing will be saved"));
    }
    worker_ = std::thread([this] { Work(); });
  }

  ~DurableStore() override {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    worker_.join();
    // Last chance for what is still queued (a lock held elsewhere may just be passing).
    std::unique_lock lock(mutex_);
    for (int attempt = 0; attempt < 20 && !queue_.empty() && (connection_ || retryOpen_); ++attempt) {
      if (!connection_ && retryOpen_) {
        lock.unlock();
        Opened o = TryOpen(dir_);
        lock.lock();
        if (o.connection) Reconcile(std::move(o));
      }
      if (connection_ && WriteQueue(lock)) break;
      lock.unlock();
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      lock.lock();
    }
    if (!queue_.empty()) {
      size_t writes = 0;
      for (const Transaction& t : queue_) writes += t.size();
      Log("store: " + std::to_string(writes) + " writes could not be saved before the game closed");
    }
  }

  DurableStore(const DurableStore&) = delete;
  DurableStore& operator=(const DurableStore&) = delete;

  int32_t GetInt(std::string_view key, int32_t fallback) override {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    const auto* i = it == values_.end() ? nullptr : std::get_if<int32_t>(&it->second);
    return i ? *i : fallback;
  }
  std::string GetString(std::string_view key, std::string_view fallback) override {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    const auto* s = it == values_.end() ? nullptr : std::get_if<std::string>(&it->second);
    return s ? *s : std::string(fallback);
  }
  bool HasKey(std::string_view key) override {
    std::lock_guard lock(mutex_);
    return values_.find(key) != values_.end();
  }
  void SetInt(std::string_view key, int32_t value) override { Set(key, Value(value)); }
  void SetString(std::string_view key, std::string_view value) override { Set(key, Value(std::string(value))); }
  void DeleteAll() override {
    std::lock_guard lock(mutex_);
    values_.clear();
    Add(Write{true, {}, {}});
  }

  void BeginBatch() override {
    std::lock_guard lock(mutex_);
    ++batchDepth_;
  }
  void EndBatch() override {
    std::lock_guard lock(mutex_);
    if (batchDepth_ == 0 || --batchDepth_ > 0 || batch_.empty()) return;
    Transaction t = std::move(batch_);
    batch_.clear();
    Commit(std::move(t));
  }

  bool IsPersistent() const override {
    std::lock_guard lock(mutex_);
    return connection_ != nullptr;
  }

  bool SaveFailing() const override {
    std::lock_guard lock(mutex_);
    if (!connection_ || writeFailing_) return true;
    // A lock held elsewhere for a moment is not worth a notice; for seconds it is.
    return !queue_.empty() && Clock::now() - queuedSince_ > std::chrono::seconds(2);
  }

  bool Flush(double seconds) override {
    std::unique_lock lock(mutex_);
    wake_.notify_all();
    return drained_.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return queue_.empty(); });
  }

  void SetMergeRule(MergeRule rule) override {
    std::lock_guard lock(mutex_);
    mergeRule_ = std::move(rule);
  }

 private:
  using Clock = std::chrono::steady_clock;

  void Set(std::string_view key, Value value) {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it != values_.end()) {
      it->second = value;
    } else {
      values_.emplace(std::string(key), value);
    }
    Add(Write{false, std::string(key), std::move(value)});
  }

  // mutex_ held.
  void Add(Write w) {
    if (batchDepth_ > 0) {
      batch_.push_back(std::move(w));
      return;
    }
    Transaction t;
    t.push_back(std::move(w));
    Commit(std::move(t));
  }

  // Writes now if the file is free and nothing waits before this; else queues. mutex_ held.
  void Commit(Transaction t) {
    if (connection_ && queue_.empty()) {
      std::unique_lock db(dbMutex_, std::try_to_lock);  // the writer thread may be on the disk
      if (db.owns_lock()) {
        const int rc = connection_->Commit({&t});
        if (rc == SQLITE_OK) {
          writeFailing_ = false;
          return;
        }
        Failed(rc);
      }
    }
    if (queue_.empty()) queuedSince_ = Clock::now();
    queue_.push_back(std::move(t));
    // A long outage must not grow the queue without end: fold it into one transaction.
    if (queue_.size() > 64) {
      Transaction& first = queue_.front();
      for (auto it = queue_.begin() + 1; it != queue_.end(); ++it)
        for (Write& w : *it) first.push_back(std::move(w));
      queue_.erase(queue_.begin() + 1, queue_.end());
    }
    wake_.notify_all();
  }

  // Writes everything queued in one transaction. mutex_ held through `lock`, released while on the disk.
  bool WriteQueue(std::unique_lock<std::mutex>& lock) {
    std::vector<const Transaction*> txns;
    for (const Transaction& t : queue_) txns.push_back(&t);
    const size_t n = txns.size();
    int rc;
    {
      // Commit() only writes directly with an empty queue, so these stay put meanwhile.
      lock.unlock();
      std::lock_guard db(dbMutex_);
      rc = connection_->Commit(txns);
      lock.lock();
    }
    if (rc != SQLITE_OK) {
      Failed(rc);
      return false;
    }
    queue_.erase(queue_.begin(), queue_.begin() + static_cast<long>(n));
    queuedSince_ = Clock::now();
    writeFailing_ = false;
    if (queue_.empty()) drained_.notify_all();
    return queue_.empty();
  }

  // A busy file only delays; any other failure means the disk refuses. mutex_ held.
  void Failed(int rc) {
    if ((rc & 0xff) != SQLITE_BUSY && (rc & 0xff) != SQLITE_LOCKED) writeFailing_ = true;
    if (!reported_.emplace(rc).second) return;
    Log(std::string("store: write failed: ") + Describe(connection_ ? connection_->db : nullptr, rc) +
        "; the value is kept in memory and saved when the disk takes it (further errors of this kind are not "
        "logged)");
  }

  // The file opened after the session began: its values come back, and the
  // session's writes, made without knowing them, are reconciled. mutex_ held.
  void Reconcile(Opened o) {
    Values disk = std::move(o.values);
    Values merged = disk;
    Transaction resolved;
    bool cleared = false;
    for (Transaction& t : queue_) {
      for (Write& w : t) {
        if (w.deleteAll) {
          cleared = true;
          merged.clear();
          resolved.push_back(std::move(w));
          continue;
        }
        auto d = cleared ? disk.end() : disk.find(w.key);
        if (d != disk.end()) {
          Value keep = d->second;
          const auto* di = std::get_if<int32_t>(&d->second);
          const auto* si = std::get_if<int32_t>(&w.value);
          if (di && si && mergeRule_)
            if (std::optional<int32_t> r = mergeRule_(w.key, *di, *si)) keep = Value(*r);
          if (keep == d->second) {
            merged[w.key] = keep;
            continue;
          }
          w.value = std::move(keep);
        }
        merged[w.key] = w.value;
        resolved.push_back(std::move(w));
      }
    }
    queue_.clear();
    if (!resolved.empty()) queue_.push_back(std::move(resolved));
    queuedSince_ = Clock::now();
    values_ = std::move(merged);
    {
      std::lock_guard db(dbMutex_);
      connection_ = std::move(o.connection);
    }
    Log("store: " + (fs::path(dir_) / kFileName).string() + " can be used again; progress is saved from now on");
    if (queue_.empty()) drained_.notify_all();
  }

  // The writer thread: opens the file once it can and writes what is queued,
  // waiting longer after each failure (0.1 s doubling to 4 s).
  void Work() {
    std::unique_lock lock(mutex_);
    auto delay = std::chrono::milliseconds(100);
    auto retryAt = Clock::now();
    while (!stop_) {
      const bool openNeeded = !connection_ && retryOpen_;
      const bool writeNeeded = connection_ && !queue_.empty();
      if (!openNeeded && !writeNeeded) {
        wake_.wait(lock, [&] { return stop_ || (connection_ && !queue_.empty()); });
        continue;
      }
      if (Clock::now() < retryAt) {
        wake_.wait_until(lock, retryAt, [&] { return stop_; });
        continue;
      }
      bool ok;
      if (openNeeded) {
        lock.unlock();
        Opened o = TryOpen(dir_);
        lock.lock();
        ok = o.connection != nullptr;
        if (ok) Reconcile(std::move(o));
        else retryOpen_ = !o.damaged;
      } else {
        ok = WriteQueue(lock);
      }
      delay = ok ? std::chrono::milliseconds(100) : std::min(delay * 2, std::chrono::milliseconds(4000));
      retryAt = ok ? Clock::now() : Clock::now() + delay;
    }
  }

  const std::string dir_;
  mutable std::mutex mutex_;  // everything below but the connection's use
  std::mutex dbMutex_;        // the connection, while a thread is on the disk
  std::unique_ptr<Connection> connection_;
  Values values_;
  std::deque<Transaction> queue_;
  Transaction batch_;
  int batchDepth_ = 0;
  Clock::time_point queuedSince_ = Clock::now();
  bool writeFailing_ = false;
  bool retryOpen_ = false;
  bool stop_ = false;
  std::set<int> reported_;
  MergeRule mergeRule_;
  std::condition_variable wake_, drained_;
  std::thread worker_;
};

}  // namespace

std::unique_ptr<Store> OpenStore(const std::string& dir) {
  try {
    return std::make_unique<DurableStore>(dir);
  } catch (const std::exception& e) {
    try {
      Log(std::string("store: unexpected error opening the store in ") + dir + " (" + e.what() +
          "); using a memory store, nothing will be saved");
      return MakeMemoryStore();
    } catch (...) {
    }
  } catch (...) {
  }
  return nullptr;  // only when even a memory store cannot be allocated
}

}  // namespace kv
