// A computer rider's opponent handler. Each frame it sets the catch-up flags
// that pick the rider's top speed from its lead over the player (the vehicle
// applies them in every Drive), and puts a rider that is off its bike back
// on the route, but only while the player cannot see it. On its trigger
// contacts it counts the rider in at the knock-out checkpoints (the rules
// are in knock_out.h).
//
// Catch-up, with d = the rider's progress - the player's progress (world
// units along the route), first match wins:
//   -enemyBehindPos < d < enemyFarPos, not marked as fallen behind, no boost: near
//   d >= enemyFarPos, no boost: far ahead
//   d <= -enemyBehindPos, no boost: far behind; marked as fallen behind, rand
//     drawn anew (a whole number 3..11)
//   boosting: far behind
//   else the flags stay as they are.
// Then the fallen-behind mark is cleared once d > rand without a boost.
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/component.h"
#include "platform/core/registry.h"

namespace kelvane {

class CarAIControl;
class CarController;
class EnemyHitWalls;
class WaypointProgressTracker;

class SpawnEnemyBike : public kv::Component {
  KV_COMPONENT(SpawnEnemyBike)
 public:
  // ---- catch-up settings ----
  int32_t carIndex = 1;          // slot of Constant_Init::cPlayerDistanceCrossed; must be the tracker's rider index
  float enemyFarPos = 70;        // world units ahead of the player from which the rider is far ahead
  float enemyBehindPos = 100;    // world units behind the player from which the rider is far behind
  float rand = 10;               // world units of lead that end the fallen-behind mark; re-drawn on falling behind
  bool enemyBehindFlag = false;  // fell far behind and has not led the player by more than rand since
  bool spawn = false;            // the rider's model is off screen (set by EnemyVisibility)

  // ---- checkpoints ----
  bool checkReached = false;      // entered a checkpoint, not yet left through its end volume
  std::string computer_car_name;  // the rider's object name, taken at start

  // ---- found at start ----
  CarAIControl* carAIControl = nullptr;        // the driver (its booster)
  CarController* carController = nullptr;      // the vehicle (its flags and got_hit)
  WaypointProgressTracker* tracker = nullptr;  // the route and the published progress
  EnemyHitWalls* enemyHitScript = nullptr;     // the crash state and looks

  static constexpr float kPutBackBehind = 10;     // world units behind the rider's progress
  static constexpr float kPutBackHeight = 5;      // world units above the route

  static void Reflect(kv::Fields<SpawnEnemyBike>& f);
  void Start() override;
  void Update() override;
  void OnTriggerEnter(kv::Collider& other) override;

  // The elimination message for a rider name: "Opponent " + its 13th
  // character (the rider's number) + " Knocked Out".
  static std::string KnockedOutText(const std::string& riderName);

 private:
  void CatchUp();
  void PutBack();
};

}  // namespace kelvane
