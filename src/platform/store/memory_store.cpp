// The null backend: a map in memory, gone with the process.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <variant>

#include "platform/core/store.h"

namespace kv {
namespace {

// Integers and strings share one map, and each method overridden here takes the one mutex, so a
// single call is atomic but a sequence of calls is not.
class MemoryStore final : public Store {
 public:
  int32_t GetInt(std::string_view key, int32_t fallback) override {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    // A value of the other type reads as absent: after SetString("a", "7"), GetInt("a", 1) gives
    // 1, although HasKey("a") is true.
    const auto* v = std::get_if<int32_t>(&it->second);
    return v ? *v : fallback;
  }

  void SetInt(std::string_view key, int32_t value) override {
    std::lock_guard lock(mutex_);
    Put(key, value);
  }

  std::string GetString(std::string_view key, std::string_view fallback) override {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end()) return std::string(fallback);
    const auto* v = std::get_if<std::string>(&it->second);
    return v ? *v : std::string(fallback);
  }

  void SetString(std::string_view key, std::string_view value) override {
    std::lock_guard lock(mutex_);
    Put(key, std::string(value));
  }

  bool HasKey(std::string_view key) override {
    std::lock_guard lock(mutex_);
    return values_.find(key) != values_.end();
  }

  void DeleteAll() override {
    std::lock_guard lock(mutex_);
    values_.clear();
  }

 private:
  using Value = std::variant<int32_t, std::string>;

  // The caller must already hold mutex_; std::mutex is not recursive, so this must not lock it
  // again.
  void Put(std::string_view key, Value value) {
    auto it = values_.find(key);
    if (it != values_.end()) {
      // Assignment replaces the stored type as well, so a key never holds an integer and a string
      // together.
      it->second = std::move(value);
    } else {
      values_.emplace(std::string(key), std::move(value));
    }
  }

  std::mutex mutex_;
  // The transparent std::less<> lets find() take a string_view without building a temporary
  // string.
  std::map<std::string, Value, std::less<>> values_;
};

}  // namespace

std::unique_ptr<Store> MakeMemoryStore() { return std::make_unique<MemoryStore>(); }

}  // namespace kv
