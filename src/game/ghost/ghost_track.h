// A ghost run: where the player's bike was at every fixed step of a won
// race, from the last step before the go to the step that decided it, and
// the codecs of its compact pose track and of the replay section that holds
// it (docs/ghosts.md has the layouts).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"

namespace kelvane {

// The bike's pose after one fixed step.
struct GhostPose {
  kv::Vec3 position{0};         // world units
  kv::Quat rotation{1, 0, 0, 0};
};

struct GhostRun {
  int32_t level = 0;             // the level raced (1-based)
  int32_t laps = 1;              // laps of that race
  int32_t raceTime = 0;          // hundredths of a second: the race time stored as the level's best
  float lapLength = 0;           // world units: the route's length the run was ridden on (tells the track's version)
  bool overOverlay = false;      // the level was opened over the race overlay (from the menus), not on its own
  std::vector<GhostPose> poses;  // one per fixed step of 0.01 s, poses[0] at the go

  // Seconds of race clock the run covers.
  double Duration() const;
  // The pose at `seconds` of race clock, blended between the two fixed steps
  // around it (position linearly, rotation spherically); clamped to the run.
  GhostPose At(double seconds) const;
};

inline constexpr double kGhostStep = 0.01;  // seconds of game time per pose: the fixed step
// The longest run kept: two hours of fixed steps, about 10 MB.
inline constexpr size_t kMaxGhostPoses = size_t{2} * 3600 * 100;

// The pose track as bytes: positions in millimetres (deltas from the step
// before, an absolute triple when a delta does not fit), rotations as four
// signed 16-bit parts. Lossless to well under a millimetre and 0.01 degree.
std::string EncodePoseTrack(const std::vector<GhostPose>& poses);
// False with a one-line `error` on a track that is cut short, too long or
// not one at all.
bool DecodePoseTrack(std::string_view bytes, std::vector<GhostPose>& poses, std::string& error);

// The replay section a kept best run adds to the race's replay: the run's
// level, laps, race time, route length and start, then its pose track.
inline constexpr const char* kGhostSection = "GHST";
std::string EncodeGhostSection(const GhostRun& run);
// False with a one-line `error` on a section that is damaged or of a newer layout.
bool DecodeGhostSection(std::string_view bytes, GhostRun& run, std::string& error);

// The ghost file the game kept before its best runs became replays (format
// 2): a header (format, level, laps, race time, route length), the pose track
// and a checksum over both. Still read, so a kept ghost rides until the next
// best run replaces it.
std::string EncodeGhostFile(const GhostRun& run);
// False with a one-line `error` naming `file` on anything but a sound
// ghost file of this format.
bool DecodeGhostFile(std::string_view bytes, const std::string& file, GhostRun& run, std::string& error);

}  // namespace kelvane
