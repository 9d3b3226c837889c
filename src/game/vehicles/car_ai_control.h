// The computer riders' driver. Once per fixed step it steers the kit bike on
// its object at the target the route tracker keeps running ahead of it,
// picks a desired speed (by the distance to the target, or by how sharply
// the route turns, and by how fast the bike spins), turns the gap to it into
// throttle or brake, wanders a little from side to side and in its throttle
// so that the field does not ride in a line, and stops racing once it has
// covered the race distance. It also keeps the rider's exhaust flames, the
// dust, and the flags the rider animation reads.
#pragma once

#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/registry.h"

namespace kv {
class GameObject;
class Transform;
}  // namespace kv

namespace kelvane {

class CarController;
class EnemyHitWalls;

class CarAIControl : public kv::Component {
  KV_COMPONENT(CarAIControl)
 public:
  // The speed rule.
  enum class BrakeCondition : int32_t {
    NeverBrake = 0,                 // always the top speed
    TargetDirectionDifference = 1,  // slow down for the route's turn ahead and for spinning
    TargetDistance = 2,             // slow down when the target is close and for spinning
  };

  // ---- settings ----
  float cautiousSpeedFactor = 0.05f;         // fraction of the top speed when fully cautious
  float cautiousMaxAngle = 50;               // degrees at which caution is full
  float cautiousMaxDistance = 100;           // world units: target distance at and beyond which it gives no caution
  float cautiousAngularVelocityFactor = 30;  // degrees of caution per radian per second of spin
  float steerSensitivity = 0.05f;            // steering per degree of target angle
  float accelSensitivity = 0.04f;            // throttle per world unit per second of speed deficit
  float brakeSensitivity = 1;                // brake per world unit per second of speed excess
  float lateralWanderDistance = 3;           // world units: sideways wander, and the sideways offset when avoiding
  float lateralWanderSpeed = 0.1f;           // wander noise rate, per second
  float accelWanderAmount = 0.1f;            // share of the throttle that wanders, 0..1
  float accelWanderSpeed = 0.1f;             // throttle wander noise rate, per second
  BrakeCondition brakeCondition = BrakeCondition::TargetDistance;  // the speed rule
  bool driving = false;                                            // driving towards the target
  kv::Transform* target = nullptr;                                 // the steering target, moved by the route tracker
  bool stopWhenTargetReached = false;                              // stop driving once the target is reached
  float reachTargetThreshold = 2;                                  // world units that count as reaching the target
  bool executeOnce = true;                                         // the finish has not been applied yet
  kv::GameObject* waterObject = nullptr;                           // the splash effect; never switched here
  kv::GameObject* smokeObject = nullptr;                           // the dust effect, shown while racing
  bool flag = true;                                                // the dust has not been switched on yet
  kv::Transform* exhaust = nullptr;                                // exhaust flame: at speed, and in the start flicker
  kv::Transform* exhaust2 = nullptr;                               // booster flame
  bool booster = false;                                            // a booster pickup is active (for 1 s)
  bool stopDriving = false;                                        // request to stop racing

  // ---- state ----
  int32_t carIndex = 0;                     // rider index from the object's name (0..3 race the field)
  float randomPerlin = 0;                   // noise seed in 0..100, drawn at creation
  CarController* carController = nullptr;   // the bike on this object
  EnemyHitWalls* enemyHitScript = nullptr;  // the crash handler (enemy_gotHit), this object's
  float avoidOtherCarTime = 0;              // game seconds until which this rider avoids another
  float avoidOtherCarSlowdown = 0;          // speed factor while avoiding, 0..1
  float avoidPathOffset = 0;                // world units of sideways target offset while avoiding
  bool onGround = false;                    // touching "Ground"
  bool startEffect = true;                  // the start flicker has not been started yet

  // ---- read by the rider animation ----
  bool riding2 = false;  // riding fast (the exhaust is lit)
  bool stand = false;    // finished: standing by the bike
  float inputSteer = 0;  // steering of the last step, -1..1

  // ---- last step's working values (for the HUD of tests and tools) ----
  float desiredSpeed = 0;     // world units per second the rider aimed for
  kv::Vec3 heading{0, 0, 1};  // unit direction the corner and spin rules judged by

  static void Reflect(kv::Fields<CarAIControl>& f);
  void Awake() override;
  void Start() override;  // the knock-out checkpoint counts start again
  void FixedUpdate() override;
  void OnCollisionEnter(const kv::Collision& c) override;
  void OnCollisionStay(const kv::Collision& c) override;
  void OnCollisionExit(const kv::Collision& c) override;
  void OnTriggerEnter(kv::Collider& other) override;

  // Aims at `newTarget` and starts driving.
  void SetTarget(kv::Transform* newTarget);

 private:
  kv::Routine StartFlicker();
  kv::Routine Boost();
  float RaceProgress() const;
  float DesiredSpeed(float topSpeed, const kv::Vec3& fwd, float spin) const;
  bool KnockedDown() const;
  void AvoidOther(const kv::Collision& c);
};

}  // namespace kelvane
