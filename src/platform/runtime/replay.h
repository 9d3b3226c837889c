// Replay files: what a run needs to ride again, step for step. A header (the
// format version, the start scene, the seed, the game version and a hash of
// the content the run had loaded) and a track of small integer records, one
// per input step (World's InputStep), stored as runs and deltas so that an
// hour of steps stays a few hundred kilobytes. The file is a list of tagged
// sections, so a later game can add its own (docs/replay_format.md).
//
// A run that did not start with the process (a race begun after the menus,
// say) also keeps the world's clock and random generator as they stood when
// it began, and a replay puts them back before its first scene loads.
//
// The engine does not know what a record means: the game gives it the
// fields of each step and takes them back in the same order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/subsystem.h"
#include "platform/core/time.h"

namespace kv {

class GameObject;
class World;

inline constexpr uint32_t kReplayFormat = 2;                 // the format this game writes and reads
inline constexpr size_t kMaxReplayBytes = size_t{64} << 20;  // refused above: no real run comes near it
inline constexpr size_t kMaxReplayFields = 16;                // integers per step record
inline constexpr size_t kMaxReplaySteps = size_t{100} * 3600 * 24;  // a day of fixed steps
// A recording run's frame times are whole tenths of a millisecond, so that
// its replay takes frames of exactly the same length.
inline constexpr double kFrameTimeUnits = 10000;

struct ReplayHeader {
  uint32_t format = kReplayFormat;
  std::string scene;         // the scene the run started in
  uint32_t seed = 0;         // the run's random seed
  std::string gameVersion;   // the game that recorded it
  uint64_t contentHash = 0;  // ContentHash() of the content the run was made on
  uint32_t width = 0;        // pixels: the screen the run started on (the overlay is laid out on it)
  uint32_t height = 0;
};

// A replay held in memory: the header, one record of `fields` integers per
// step, and the sections this game does not read (kept as they were).
struct ReplayData {
  ReplayHeader header;
  uint32_t fields = 0;
  std::vector<int32_t> steps;  // fields x step count, step after step
  // The frame times of the run, in kFrameTimeUnits a second (section "FRAM", if it has one).
  std::vector<int32_t> frames;
  std::map<std::string, std::string> extra;  // tag -> payload of the other sections
  // Where the run began, if not at the process's start (sections "CLCK" and "RAND").
  std::optional<Time> clock;  // the world's clock
  std::string random;         // the random generator's state, in its standard text form
  size_t stepCount() const { return fields ? steps.size() / fields : 0; }
};

// Keeps `world`'s clock and the random generator state `random` (as it was
// before the run's first scene was built) as the start of `data`.
void KeepReplayStart(ReplayData& data, const World& world, const std::mt19937& random);
// Puts a replay's clock and random generator (those it has) back into
// `world`, before its first scene loads.
void ApplyReplayStart(const ReplayData& data, World& world);

// A frame time as every run takes it: whole kFrameTimeUnits, so that a run
// the game keeps for a replay can be ridden again with the same frames.
double QuantiseFrameTime(double dt);

// The bytes of a replay file, and back. DecodeReplay is false with a
// one-line `error` naming `file` for anything but a whole, undamaged file of
// this format.
std::string EncodeReplay(const ReplayData& data);
bool DecodeReplay(std::string_view bytes, const std::string& file, ReplayData& out, std::string& error);

// Reads and decodes a replay file: 0 on success, else 2 (it cannot be read)
// or 3 (it is no usable replay), with `error` set.
int ReadReplayFile(const std::string& path, ReplayData& out, std::string& error);
// Writes `data` to a temporary file beside `path`, on the disk, then renames
// it over `path`: a failed or interrupted write never leaves half a file and
// keeps the old one. False (logged, with the reason) when it cannot be written.
bool WriteReplayFile(const std::string& path, const ReplayData& data);

// Hash of every file under the content folder `contentRoot` (its path in
// the folder and its bytes, in path order): two runs on the same content
// agree, whatever each of them read. Worked out once per folder a process.
uint64_t ContentHash(const std::string& contentRoot);

// Keeps the records of a run's input steps. The game hands it each step's
// fields; Save writes the file whole or not at all.
class ReplayRecorder : public Subsystem {
 public:
  explicit ReplayRecorder(ReplayHeader header) { data_.header = std::move(header); }
  // A recording that begins where `start` says (its header, clock and random state).
  explicit ReplayRecorder(ReplayData start) : data_(std::move(start)) {}
  // A new input step. The first fixes the field count.
  void Record(std::span<const int32_t> fields);
  // Changes the record of the last step (presses that came later in its frame).
  void AmendLast(std::span<const int32_t> fields);
  // The frame time a frame will run with: `dt` rounded to whole units, kept.
  double RecordFrame(double dt);
  // Writes a temporary file beside `path` and renames it over `path`, so a
  // failed write never leaves half a file. False (logged, with the reason)
  // when the file cannot be written.
  bool Save(const std::string& path) const;
  const ReplayData& data() const { return data_; }
  void SetSection(const std::string& tag, std::string payload) { data_.extra[tag] = std::move(payload); }

 private:
  ReplayData data_;
};

// Hands a replay's records back, one per input step.
class ReplayPlayer : public Subsystem {
 public:
  explicit ReplayPlayer(ReplayData data) : data_(std::move(data)) {}
  // The next step's fields (as many as recorded); false once every step has been given.
  bool Next(std::span<int32_t> fields);
  bool finished() const { return next_ >= data_.stepCount(); }
  // The recorded length of the next frame, `otherwise` once they run out (or the file has none).
  double NextFrame(double otherwise);
  size_t stepsAsked() const { return asked_; }  // with those asked for past the end
  const ReplayData& data() const { return data_; }

 private:
  ReplayData data_;
  size_t next_ = 0;
  size_t asked_ = 0;
  size_t nextFrame_ = 0;
};

// FNV-1a over the world position and rotation of every live object of the
// active scene (those it was built with and those made while it ran), in
// creation order, leaving out those that outlive their scene and those the
// exclusions name (and what is below them). What other scenes brought in
// (menus, an overlay, the services that stay) is no part of it, so a race
// replayed from its level's start agrees with the race that reached the
// level through the menus.
uint64_t TransformsHash(const World& world);
// The objects a game moves from outside a run's inputs and seed (a ghost
// riding a kept file, say): a replay need not reproduce them, so the hash
// leaves them out. Set once, when the game is assembled.
using HashExclusions = std::function<std::vector<const GameObject*>(const World&)>;
void SetTransformsHashExclusions(HashExclusions exclusions);

}  // namespace kv
