// Where the ghosts are kept: one file per level in the "ghosts" folder of
// the data folder, replaced whole (a temporary file renamed over the old
// one), so a crash mid-write leaves the previous ghost as it was.
#pragma once

#include <string>

#include "game/ghost/ghost_track.h"

namespace kelvane {

// "<dataDir>/ghosts/level_N.ghost"; "" when there is no data folder.
std::string GhostPath(const std::string& dataDir, int level);

// Writes `run` as the ghost of its level. False (with one log line giving
// the reason) when it cannot be written; the previous file then stays.
bool SaveGhost(const std::string& dataDir, const GhostRun& run);

// The kept ghost of `level`. A missing file, one that cannot be read, is
// damaged or belongs to another level is no ghost: false, with one log line
// naming the file and why.
bool LoadGhost(const std::string& dataDir, int level, GhostRun& run);

}  // namespace kelvane
