// The persistent key-value store: integers and strings under text keys.
// A write is durable when the call returns; reading an absent key gives the
// caller's default.
#pragma once

#include <cstdint>
#include <memory>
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
  // True when values outlive the process (the SQLite backend); false for the
  // memory backend, including OpenStore's fallback, so the game can tell the
  // player that progress will not be saved.
  virtual bool IsPersistent() const { return false; }
};

// The null backend: values in memory only.
std::unique_ptr<Store> MakeMemoryStore();

// The durable backend in `dir` (created if missing). A store file that
// cannot be opened or is corrupt is moved aside with a log line and a fresh
// one is used. Never fails: with no usable folder at all it falls back to
// memory, with a log line.
std::unique_ptr<Store> OpenStore(const std::string& dir);

}  // namespace kv
