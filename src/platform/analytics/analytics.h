// Game analytics: progression events (start, complete, fail) with a name.
// The game reaches it as world.service<kv::Analytics>(); this backend keeps
// the events and logs them (the services of a store build replace it).
#pragma once

#include <string>
#include <vector>

#include "platform/core/subsystem.h"

namespace kv {

enum class ProgressionStatus { kStart, kComplete, kFail };

const char* ProgressionStatusName(ProgressionStatus s);

class Analytics : public Subsystem {
 public:
  struct Event {
    ProgressionStatus status;
    std::string name;
  };
  virtual void AddProgressionEvent(ProgressionStatus status, const std::string& name);
  const std::vector<Event>& events() const { return events_; }
  void Clear() { events_.clear(); }

 private:
  std::vector<Event> events_;
};

}  // namespace kv
