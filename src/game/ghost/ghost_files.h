// Where the best runs are kept: one replay per level in the "ghosts" folder
// of the data folder, the race's own recording (race_tape.h) with the run's
// poses in a section of their own, replaced whole (a temporary file renamed
// over the old one), so a crash mid-write leaves the previous one as it was.
// `kelvane --replay` rides it again; the ghost rider only reads its poses.
#pragma once

#include <string>

#include "game/ghost/ghost_track.h"
#include "platform/runtime/replay.h"

namespace kelvane {

// "<dataDir>/ghosts/level_N.replay"; "" when there is no data folder.
std::string GhostPath(const std::string& dataDir, int level);
// "<dataDir>/ghosts/level_N.ghost": where the game kept a level's ghost
// before; still read when the level has no replay kept, removed once it has.
std::string FormerGhostPath(const std::string& dataDir, int level);

// Writes `run` as the kept best run of its level: the replay `race` with the
// run's section added. False (with one log line giving the reason) when it
// cannot be written; the previous file then stays.
bool SaveGhost(const std::string& dataDir, const GhostRun& run, kv::ReplayData race);

// The kept best run of `level`. A missing file, one that cannot be read, is
// damaged, is no replay of that level or holds no ghost is no ghost: false,
// with one log line naming the file and why. `file`, if given, names the file read.
bool LoadGhost(const std::string& dataDir, int level, GhostRun& run, std::string* file = nullptr);

}  // namespace kelvane
