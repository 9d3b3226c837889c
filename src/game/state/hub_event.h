// A multicast list of callbacks: the events of the game's static hubs
// (the native bridge, the ads controller, the promotion buttons).
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace kelvane {

// A multicast list of callbacks, called in the order subscribed.
template <class... Args>
class HubEvent {
 public:
  using Callback = std::function<void(Args...)>;
  HubEvent() : HubEvent(true) {}
  explicit HubEvent(bool withNoOp) : withNoOp_(withNoOp) { Reset(); }
  // Returns an id to unsubscribe with.
  int Subscribe(Callback cb) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto next = std::make_shared<List>(*list_);
    next->push_back({nextId_, std::move(cb)});
    list_ = std::move(next);
    return nextId_++;
  }
  void Unsubscribe(int id) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto next = std::make_shared<List>();
    for (auto& e : *list_)
      if (e.first != id) next->push_back(e);
    list_ = std::move(next);
  }
  void Raise(Args... args) const {
    std::shared_ptr<const List> snapshot;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      snapshot = list_;
    }
    for (auto& [id, cb] : *snapshot) cb(args...);
  }
  size_t count() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return list_->size();
  }
  // Back to the start-up list (the no-op callback only, where it has one).
  void Reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    auto fresh = std::make_shared<List>();
    if (withNoOp_) fresh->push_back({0, [](Args...) {}});
    list_ = std::move(fresh);
  }

 private:
  using List = std::vector<std::pair<int, Callback>>;
  bool withNoOp_;
  mutable std::mutex mutex_;
  std::shared_ptr<const List> list_;
  int nextId_ = 1;
};

}  // namespace kelvane
