// The persistent key-value store: integers and strings under text keys.
// A write is durable when the call returns; reading an absent key gives the
// caller's default.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kv {

class Store {
 public:
  virtual ~Store() = default;
  virtual int32_t GetInt(std::string_view key, int32_t fallback = 0) = 0;
  virtual void SetInt(std::string_view key, int32_t value) = 0;
  virtual std::string GetString(std::string_view key, std::string_view fallback = "") = 0;
  virtual void SetString(std::string_view key, std::string_view value) = 0;
  virtual bool HasKey(std::string_view key) = 0;
  // Removes every key.
  virtual void DeleteAll() = 0;
  // True while values reach a file that outlives the process (the SQLite
  // backend with its file open); false for the memory backend.
  virtual bool IsPersistent() const { return false; }

  // The writes between BeginBatch and the matching EndBatch reach the disk
  // together, in one transaction: a crash keeps all of them or none. Reads
  // inside the batch already see them. Batches may nest; the outermost ends it.
  virtual void BeginBatch() {}
  virtual void EndBatch() {}
  // True while what the game writes is not reaching the disk although it
  // should: the file cannot be opened now, or writes keep failing. The game
  // shows a notice then. Always false for the memory backend, which never
  // meant to save.
  virtual bool SaveFailing() const { return false; }
  // Waits up to `seconds` for queued writes to reach the disk; true when
  // nothing is left waiting.
  virtual bool Flush(double seconds) {
    (void)seconds;
    return true;
  }
  // How a key written while the file could not be read is reconciled with
  // the file's own value once it can be: given the key, the file's value
  // and the session's, the value to keep. Without a rule (or when the rule
  // gives nothing) the file's value stays, as the session wrote its value
  // without knowing it.
  using MergeRule = std::function<std::optional<int32_t>(std::string_view key, int32_t onDisk, int32_t session)>;
  virtual void SetMergeRule(MergeRule rule) { (void)rule; }
};

// Groups writes into one batch for as long as it lives.
class StoreBatch {
 public:
  explicit StoreBatch(Store& store) : store_(store) { store_.BeginBatch(); }
  ~StoreBatch() { store_.EndBatch(); }
  StoreBatch(const StoreBatch&) = delete;
  StoreBatch& operator=(const StoreBatch&) = delete;

 private:
  Store& store_;
};

// The null backend: values in memory only.
std::unique_ptr<Store> MakeMemoryStore();

// The durable backend in `dir` (created if missing). A damaged store file
// (one that reads but fails its checks) is moved aside, kept, with a log
// line, and a fresh one is used. A file that cannot be opened now (a full
// disk, no write permission, a lock, an I/O error) is left as it is: the
// store keeps its values in memory, shows what it could read of the file,
// retries in the background and writes through once it can. Never fails.
std::unique_ptr<Store> OpenStore(const std::string& dir);

}  // namespace kv
