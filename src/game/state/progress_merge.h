// How the store reconciles what a session wrote while the save file could
// not be read with the file's own values, once it can: nothing earned on
// either side is lost.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace kelvane {

// Stars and unlocks keep the better of the two, a best time the faster one
// (0 is none), the statistics totals the larger, and "SelectedLevel" the
// session's (the level played last). Nothing for any other key: the file's
// value stays, as the session wrote its own without knowing it (a first-run
// default, say).
std::optional<int32_t> MergeStoredProgress(std::string_view key, int32_t onDisk, int32_t session);

}  // namespace kelvane
