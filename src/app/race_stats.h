// What a watched race looked like, for the balance table of the levels: the
// order of the field in every frame of the race, the passes and lead changes
// in it, the crashes, and the player's margin at the line. Printed after the
// result line of an autoplayed headless race.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace kv {
class GameObject;
class World;
}

namespace kelvane {

class RaceStats {
 public:
  // Once per frame, from the go to the decision.
  void Frame(kv::World& world);
  // At the decision: the player's margin over the best rival.
  void Decided(kv::World& world);
  // "race: passes=.. leadChanges=.. playerPasses=.. gap=+s.ss crashes=.. riderCrashes=.."
  // and, on a timed level, " timeLeft=s.ss"
  std::string Line() const;

 private:
  static constexpr int kRiders = 5;  // the player (0) and computer riders 1..4
  static constexpr float kHysteresis = 1;  // metres a rider must gain before an order change counts

  // The riders' objects by name, looked up again only when the world's
  // objects change (World::version).
  void FindRiders(kv::World& world);
  const kv::World* foundIn_ = nullptr;
  uint64_t foundAt_ = 0;
  std::array<kv::GameObject*, kRiders> riders_{};

  bool started_ = false;
  double goTime_ = 0;
  std::array<bool, kRiders> present_{};
  std::array<float, kRiders> progress_{};
  std::array<double, kRiders> finishedAt_{};  // game time the rider covered the race distance, 0 not yet
  std::array<std::array<int, kRiders>, kRiders> ahead_{};  // +1 i ahead of j, -1 behind, 0 unknown
  std::array<bool, kRiders> down_{};
  int leader_ = -1;
  int passes_ = 0, playerPasses_ = 0, leadChanges_ = 0, crashes_ = 0, riderCrashes_ = 0;
  bool playerDown_ = false;
  bool decided_ = false;
  double gap_ = 0;  // seconds; positive: the player ahead of every rival
  double timeLeft_ = -1;  // seconds on a timed level's clock at the decision; -1 untimed
};

}  // namespace kelvane
