// Private to the physics module: a generational slot map. Items have stable
// addresses; freed slots are reused last-in first-out, which keeps handle
// assignment deterministic for the same sequence of calls.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace kv::phys {

template <typename T, typename Id>
class SlotMap {
 public:
  // Stores `item` and returns its handle; `item->id` is set as well.
  Id Insert(std::unique_ptr<T> item) {
    uint32_t index;
    if (!free_.empty()) {
      index = free_.back();
      free_.pop_back();
    } else {
      index = static_cast<uint32_t>(items_.size());
      items_.emplace_back();
      generations_.push_back(1);
    }
    Id id{index, generations_[index]};
    item->id = id;
    items_[index] = std::move(item);
    ++count_;
    return id;
  }

  T* Get(Id id) const {
    if (id.index >= items_.size() || generations_[id.index] != id.generation) return nullptr;
    return items_[id.index].get();
  }

  // Removes and returns the item; its handle goes stale.
  std::unique_ptr<T> Erase(Id id) {
    if (!Get(id)) return nullptr;
    std::unique_ptr<T> item = std::move(items_[id.index]);
    ++generations_[id.index];
    free_.push_back(id.index);
    --count_;
    return item;
  }

  int Count() const { return count_; }

  // Calls fn(T&) for every live item in slot order.
  template <typename Fn>
  void ForEach(Fn&& fn) const {
    for (const auto& item : items_) {
      if (item) fn(*item);
    }
  }

  // Live handles in slot order (a copy, safe while erasing).
  std::vector<Id> Ids() const {
    std::vector<Id> ids;
    for (const auto& item : items_) {
      if (item) ids.push_back(item->id);
    }
    return ids;
  }

 private:
  std::vector<std::unique_ptr<T>> items_;
  std::vector<uint32_t> generations_;
  std::vector<uint32_t> free_;
  int count_ = 0;
};

}  // namespace kv::phys
