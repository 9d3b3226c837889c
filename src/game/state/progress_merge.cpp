/*
 * Settles one key at a time by its name: prefixes pick the per-level records, whole names the
 * totals and the selected level.
 */
#include "game/state/progress_merge.h"

#include <algorithm>

#include "game/state/keys.h"

namespace kelvane {

std::optional<int32_t> MergeStoredProgress(std::string_view key, int32_t onDisk, int32_t session) {
  auto starts = [&](std::string_view prefix) { return key.substr(0, prefix.size()) == prefix; };
  if (starts("stars_") || starts("Mission-")) return std::max(onDisk, session);
  if (starts("bestTime_")) {
    // Zero means no time, so a plain minimum would wrongly let it win: 0 and 4210 give 4210, while
    // 3950 and 4210 give 3950.
    if (onDisk == 0 || session == 0) return std::max(onDisk, session);
    return std::min(onDisk, session);
  }
  for (std::string_view total : {keys::kCrashCount, keys::kOvertakeCount, keys::kCrashOtherCarsCount,
                                 keys::kNumberOneSecondsCount, keys::kSkidSecondsCount})
    if (key == total) return std::max(onDisk, session);
  if (key == keys::kSelectedLevel) return session;
  return std::nullopt;
}

}  // namespace kelvane
