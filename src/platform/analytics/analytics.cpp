#include "platform/analytics/analytics.h"

#include "platform/core/log.h"

namespace kv {

const char* ProgressionStatusName(ProgressionStatus s) {
  switch (s) {
    case ProgressionStatus::kStart: return "Start";
    case ProgressionStatus::kComplete: return "Complete";
    case ProgressionStatus::kFail: return "Fail";
  }
  return "?";
}

void Analytics::AddProgressionEvent(ProgressionStatus status, const std::string& name) {
  events_.push_back({status, name});
  Log(std::string("analytics: ") + ProgressionStatusName(status) + " " + name);
}

}  // namespace kv
