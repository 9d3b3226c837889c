// Recording and replaying a race's rider input: the steering and brake axes
// as every fixed step saw them. A replay run headless, with the same seed,
// rides the same race again; the world's transforms hash tells that it did.
#pragma once

#include <cstdint>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/subsystem.h"

namespace kv {

class World;

// One fixed step of rider input.
struct InputSample {
  float horizontal = 0;  // steering axis, -1..1
  float vertical = 0;    // throttle/brake axis, -1..1
};

// Writes down the axes each fixed step; Save writes them to a file.
class ReplayRecorder : public Subsystem {
 public:
  void FixedStep(World& world, double dt) override;
  // Writes a temporary file beside `path` and renames it over `path`, so a
  // failed write never leaves half a file. False (logged, with the reason)
  // when the file cannot be written.
  bool Save(const std::string& path) const;
  const std::vector<InputSample>& samples() const { return samples_; }

 private:
  std::vector<InputSample> samples_;
};

// Feeds recorded axes back, one sample per frame of one fixed step (the
// headless clock), through the same axes the keyboard drives.
class ReplayPlayer : public Subsystem {
 public:
  bool Load(const std::string& path);  // false (logged) for a missing, oversized or broken file
  void BeginFrame(World& world) override;
  bool finished() const { return next_ >= samples_.size(); }

 private:
  std::vector<InputSample> samples_;
  size_t next_ = 0;
};

// Limits of a replay file: an hour of fixed steps fits many times over.
inline constexpr size_t kMaxReplayBytes = size_t{64} << 20;
inline constexpr size_t kMaxReplayLine = 64;  // bytes, without the line break

// Reads replay text ("kelvane-replay 1", then one "horizontal vertical" line
// per fixed step, each a number from -1 to 1). False with a one-line
// `error` naming `file` and the line on anything else.
bool ParseReplay(std::string_view text, const std::string& file, std::vector<InputSample>& samples,
                 std::string& error);

// FNV-1a over every live object's world position and rotation, in creation order.
uint64_t TransformsHash(const World& world);

}  // namespace kv
