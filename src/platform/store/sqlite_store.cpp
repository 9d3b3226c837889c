// The durable backend: one SQLite file, <dir>/kelvane.db, in WAL mode with
// synchronous=FULL, so every Set*/DeleteAll is committed and synced to disk
// when it returns. See docs/store.md.
#include <sqlite3.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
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
constexpr int kBusyTimeoutMs = 2000;

// One table: text keys, each holding an integer or a string.
constexpr const char* kCreateSchema =
    "CREATE TABLE IF NOT EXISTS kv("
    "key TEXT PRIMARY KEY NOT NULL, "
    "value NOT NULL CHECK (typeof(value) IN ('integer', 'text'))"
    ") WITHOUT ROWID";
constexpr const char* kSelectSql = "SELECT value FROM kv WHERE key = ?1";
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
enum class Failure {
  kNone,
  kCorrupt,     // not a database, fails quick_check, wrong schema: move aside
  kCannotOpen,  // any other refusal of the file: move aside
  kTransient,   // busy, locked, disk full, out of memory: leave the file alone
};

Failure Classify(int rc) {
  switch (rc & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
      return Failure::kCorrupt;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_NOMEM:
    case SQLITE_INTERRUPT:
    case SQLITE_FULL:  // a full disk says nothing about the file
      return Failure::kTransient;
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

class SqliteStore final : public Store {
 public:
  // Opens (or creates) the store file; on failure returns null and says why.
  static std::unique_ptr<SqliteStore> Open(const std::string& path, OpenError* error);

  ~SqliteStore() override {
    sqlite3_finalize(select_);
    sqlite3_finalize(upsert_);
    sqlite3_finalize(deleteAll_);
    sqlite3_close(db_);
  }

  SqliteStore(const SqliteStore&) = delete;
  SqliteStore& operator=(const SqliteStore&) = delete;

  int32_t GetInt(std::string_view key, int32_t fallback) override {
    std::lock_guard lock(mutex_);
    if (const Value* v = Unsaved(key)) {
      const auto* i = std::get_if<int32_t>(v);
      return i ? *i : fallback;
    }
    if (cleared_) return fallback;
    int32_t result = fallback;
    Select(key, [&](sqlite3_stmt* s) {
      if (sqlite3_column_type(s, 0) != SQLITE_INTEGER) return;
      const sqlite3_int64 v = sqlite3_column_int64(s, 0);
      if (v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max()) {
        result = static_cast<int32_t>(v);
      }
    });
    return result;
  }

  void SetInt(std::string_view key, int32_t value) override {
    std::lock_guard lock(mutex_);
    int rc = BindKey(upsert_, key);
    if (rc == SQLITE_OK) rc = sqlite3_bind_int64(upsert_, 2, value);
    Write(upsert_, rc, key, Value(value));
  }

  std::string GetString(std::string_view key, std::string_view fallback) override {
    std::lock_guard lock(mutex_);
    if (const Value* v = Unsaved(key)) {
      const auto* s = std::get_if<std::string>(v);
      return s ? *s : std::string(fallback);
    }
    if (cleared_) return std::string(fallback);
    std::string result(fallback);
    Select(key, [&](sqlite3_stmt* s) {
      if (sqlite3_column_type(s, 0) != SQLITE_TEXT) return;
      const void* text = sqlite3_column_blob(s, 0);  // raw bytes: keeps embedded NULs
      const int size = sqlite3_column_bytes(s, 0);
      result.assign(text ? static_cast<const char*>(text) : "", static_cast<size_t>(size));
    });
    return result;
  }

  void SetString(std::string_view key, std::string_view value) override {
    std::lock_guard lock(mutex_);
    int rc = BindKey(upsert_, key);
    if (rc == SQLITE_OK) {
      rc = sqlite3_bind_text64(upsert_, 2, value.data(), value.size(), SQLITE_STATIC, SQLITE_UTF8);
    }
    Write(upsert_, rc, key, Value(std::string(value)));
  }

  bool HasKey(std::string_view key) override {
    std::lock_guard lock(mutex_);
    if (Unsaved(key)) return true;
    if (cleared_) return false;
    bool found = false;
    Select(key, [&](sqlite3_stmt*) { found = true; });
    return found;
  }

  void DeleteAll() override {
    std::lock_guard lock(mutex_);
    const int rc = sqlite3_step(deleteAll_);
    if (rc != SQLITE_DONE) Report("delete-all", rc);
    sqlite3_reset(deleteAll_);
    unsaved_.clear();
    // On failure the file still holds the old keys: hide them for the rest of the session.
    cleared_ = rc != SQLITE_DONE;
  }

  bool IsPersistent() const override { return true; }

 private:
  using Value = std::variant<int32_t, std::string>;

  SqliteStore(sqlite3* db, sqlite3_stmt* select, sqlite3_stmt* upsert, sqlite3_stmt* deleteAll)
      : db_(db), select_(select), upsert_(upsert), deleteAll_(deleteAll) {}

  static int BindKey(sqlite3_stmt* stmt, std::string_view key) {
    // The key is a bound parameter, never part of the SQL text.
    return sqlite3_bind_text64(stmt, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
  }

  const Value* Unsaved(std::string_view key) const {
    if (unsaved_.empty()) return nullptr;
    auto it = unsaved_.find(key);
    return it == unsaved_.end() ? nullptr : &it->second;
  }

  // Looks the key up; calls `onRow` with the statement positioned on its row.
  template <typename F>
  void Select(std::string_view key, F&& onRow) {
    int rc = BindKey(select_, key);
    if (rc == SQLITE_OK) {
      rc = sqlite3_step(select_);
      if (rc == SQLITE_ROW) {
        onRow(select_);
        rc = SQLITE_DONE;
      }
    }
    if (rc != SQLITE_DONE) Report("read", rc);
    sqlite3_reset(select_);
    sqlite3_clear_bindings(select_);
  }

  // Runs a bound upsert. A write the disk refused is logged and kept in
  // memory, so the rest of the session still reads what the game wrote.
  void Write(sqlite3_stmt* stmt, int rc, std::string_view key, Value value) {
    if (rc == SQLITE_OK) rc = sqlite3_step(stmt);
    if (rc != SQLITE_DONE) Report("write", rc);
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    if (rc == SQLITE_DONE && !cleared_) {
      if (!unsaved_.empty()) {
        auto it = unsaved_.find(key);
        if (it != unsaved_.end()) unsaved_.erase(it);
      }
      return;
    }
    // After a failed DeleteAll the memory copy is the session's truth.
    auto it = unsaved_.find(key);
    if (it != unsaved_.end()) {
      it->second = std::move(value);
    } else {
      unsaved_.emplace(std::string(key), std::move(value));
    }
  }

  // Logs a run-time error once per kind (operation and SQLite error code).
  void Report(const char* op, int rc) {
    if (!reported_.emplace(op, rc).second) return;
    const std::string_view what = op;
    const char* consequence = what == "read"    ? "; returning the default"
                              : what == "write" ? "; the value is kept in memory for this session only"
                                                : "; the keys are hidden for this session only";
    Log(std::string("store: ") + op + " failed: " + Describe(db_, rc) + consequence +
        " (further errors of this kind are not logged)");
  }

  sqlite3* db_;
  sqlite3_stmt* select_;
  sqlite3_stmt* upsert_;
  sqlite3_stmt* deleteAll_;
  std::mutex mutex_;
  std::map<std::string, Value, std::less<>> unsaved_;
  bool cleared_ = false;
  std::set<std::pair<std::string, int>> reported_;
};

std::unique_ptr<SqliteStore> SqliteStore::Open(const std::string& path, OpenError* error) {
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

  const char* sql[3] = {kSelectSql, kUpsertSql, kDeleteAllSql};
  for (int i = 0; i < 3; ++i) {
    rc = sqlite3_prepare_v3(db, sql[i], -1, SQLITE_PREPARE_PERSISTENT, &stmts[i], nullptr);
    if (rc != SQLITE_OK) return failRc("prepare", rc);
  }
  return std::unique_ptr<SqliteStore>(new SqliteStore(db, stmts[0], stmts[1], stmts[2]));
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

const char* Noun(Failure failure) { return failure == Failure::kCorrupt ? "is corrupt" : "cannot be opened"; }

std::unique_ptr<Store> Fallback(const std::string& why) {
  Log("store: " + why + "; using a memory store, nothing will be saved");
  return MakeMemoryStore();
}

std::unique_ptr<Store> OpenOrFallBack(const std::string& dir) {
  if (dir.empty()) return Fallback("no data folder");
  std::error_code ec;
  fs::create_directories(dir, ec);
  std::error_code statEc;
  if (!fs::is_directory(dir, statEc)) {
    return Fallback("cannot create the folder " + dir + (ec ? " (" + ec.message() + ")" : ""));
  }
  const std::string path = (fs::path(dir) / kFileName).string();

  OpenError first;
  if (auto store = SqliteStore::Open(path, &first)) return store;
  if (first.failure == Failure::kTransient) {
    return Fallback(path + " cannot be used now (" + first.reason + "); the file is left as it is");
  }
  if (!Exists(path) && !Exists(path + "-wal")) {
    return Fallback("cannot create " + path + " (" + first.reason + ")");
  }

  std::string moveError;
  const std::string dest = MoveAside(path, &moveError);
  if (dest.empty()) {
    return Fallback(path + " " + Noun(first.failure) + " (" + first.reason + ") and could not be moved aside (" +
                    moveError + ")");
  }
  OpenError second;
  if (auto store = SqliteStore::Open(path, &second)) {
    Log("store: " + path + " " + Noun(first.failure) + " (" + first.reason + "); moved it to " + dest +
        " and started a fresh store");
    return store;
  }
  return Fallback(path + " " + Noun(first.failure) + " (" + first.reason + "); moved it to " + dest +
                  ", but a fresh store cannot be created either (" + second.reason + ")");
}

}  // namespace

std::unique_ptr<Store> OpenStore(const std::string& dir) {
  try {
    return OpenOrFallBack(dir);
  } catch (const std::exception& e) {
    try {
      return Fallback(std::string("unexpected error opening the store in ") + dir + " (" + e.what() + ")");
    } catch (...) {
    }
  } catch (...) {
    try {
      return Fallback("unexpected error opening the store in " + dir);
    } catch (...) {
    }
  }
  return nullptr;  // only when even a memory store cannot be allocated
}

}  // namespace kv
