// The kit's vehicle: an arcade motorbike on a Rigidbody with two
// WheelColliders (the steering front wheel and the driven rear wheel) below it.
//
// Riders (the player's controls, the computer riders) call Drive once per
// fixed step. Each call measures the speed, applies the game's top speed
// rules, keeps the bike under its top speed, then steers, drives or brakes:
//
//   top speed rule: if the bike is not knocked down (got_hit), its top speed
//   (MaxSpeed) becomes the scene top speed while isNear is set, else the
//   far-ahead top speed while isFarAhead is set, else the far-behind top
//   speed while isFarBehind is set, else it is left as it is; a knocked-down
//   bike gets top speed 0.
//
// The chassis is held upright by the Rigidbody's stabiliser; the lean into
// a turn is drawn by rolling the child model `leanTarget`.
#pragma once

#include <vector>

#include "game/vehicles/kit/car_settings.h"
#include "platform/core/component.h"
#include "platform/core/registry.h"

namespace kv {
class PhysicsSystem;
class Rigidbody;
class Transform;
class WheelCollider;
}  // namespace kv

namespace kelvane {

class CarController : public kv::Component, public CarSettings {
  KV_COMPONENT(CarController)
 public:
  // ---- what the game reads and sets ----
  float CurrentSpeed = 0;   // world units per second along the bike's forward axis; measured in every Drive
  float MaxSpeed = 0;       // world units per second: the top speed now (topSpeed at start)
  float Revs = 0;           // engine revs 0..1 within the current gear, for the engine sound
  float AccelInput = 0;     // throttle of the last Drive, 0..1
  float BrakeInput = 0;     // brake of the last Drive, 0..1
  float SpeedFactor = 0;    // CurrentSpeed / MaxSpeed at the last Drive (0 while MaxSpeed is 0)
  int32_t CurrentGear = 0;  // 0-based gear the revs are in

  // ---- the catch-up state, read in every Drive ----
  bool isNear = false;          // near the player: race at the scene top speed
  bool isFarAhead = false;      // far ahead of the player
  bool isFarBehind = false;     // far behind the player
  float farAheadTopSpeed = 0;   // world units per second while far ahead (set it in scenes with riders)
  float farBehindTopSpeed = 0;  // world units per second while far behind (set it in scenes with riders)
  float sceneTopSpeed = 0;      // world units per second: topSpeed as it was at start
  bool got_hit = false;         // knocked down: top speed 0

  // ---- parts ----
  kv::Transform* leanTarget = nullptr;       // the model that leans into turns (optional)
  kv::Transform* frontWheelModel = nullptr;  // drawn at the front wheel's pose (optional)
  kv::Transform* rearWheelModel = nullptr;   // drawn at the rear wheel's pose (optional)

  static void Reflect(kv::Fields<CarController>& f);
  void Start() override;
  void LateUpdate() override;

  // steering and accelBrake in -1..1: steering + turns right; accelBrake +
  // accelerates, - brakes (and reverses once nearly stopped).
  void Drive(float steering, float accelBrake);

  kv::Rigidbody* rigidbody() const { return rb_; }
  const std::vector<kv::WheelCollider*>& steeringWheels() const { return front_; }
  const std::vector<kv::WheelCollider*>& drivenWheels() const { return rear_; }
  const std::vector<kv::WheelCollider*>& wheels() const { return all_; }  // every wheel, found at start
  bool IsGrounded() const;                     // a wheel is on the ground
  float steerAngle() const { return steer_; }  // degrees of the front wheel now, + right
  float LockAt(float speed) const;             // degrees of front wheel that full steering asks for at `speed`
  float WheelBase() const;                     // metres between the steering and the driven wheels (0 without both)
  float leanNow() const { return lean_; }      // degrees the model leans now, + right

 private:
  void FindParts();
  void ApplyTopSpeedRule();
  void CapSpeed();
  void Steer(float steering, float dt);
  void Power(float accelBrake);
  void Fly(float dt);
  void CountRevs();

  kv::Rigidbody* rb_ = nullptr;
  kv::PhysicsSystem* physics_ = nullptr;
  std::vector<kv::WheelCollider*> front_;  // steering wheels
  std::vector<kv::WheelCollider*> rear_;   // driven wheels
  std::vector<kv::WheelCollider*> all_;
  float steer_ = 0;       // degrees
  float steerInput_ = 0;  // -1..1 of the last Drive
  float lean_ = 0;        // degrees
  kv::Quat leanRest_{1, 0, 0, 0};
  bool started_ = false;
};

}  // namespace kelvane
