// Raycast vehicles: a chassis body carried by suspended wheels. The chassis
// frame is the game's: forward +z, right +x, up +y. The defaults suit a
// ~150 kg two-wheeler at dt = 0.01 s.
#pragma once

#include <vector>

#include "platform/physics/physics_types.h"

namespace kv::phys {

struct WheelDesc {
  Vec3 connectionPoint{0.0f};       // top of the suspension, chassis-local, in metres
  float radius = 0.30f;             // in metres
  float suspensionRestLength = 0.25f;  // suspension length with no load (fully out), in metres
  float suspensionTravel = 0.15f;   // how far the suspension can compress from rest, in metres
  float suspensionStiffness = 12000.0f;  // spring rate of this wheel, in newtons per metre
  float dampingCompression = 700.0f;     // damping while compressing, in newton seconds per metre
  float dampingRelaxation = 1100.0f;     // damping while extending, in newton seconds per metre
  float maxSuspensionForce = 20000.0f;   // cap on the spring force, in newtons
  float frictionSlip = 1.5f;        // tyre grip, like a friction coefficient, unitless
  float rollInfluence = 0.1f;       // 0..1 share of side forces that roll the chassis, unitless
  bool steer = false;               // follows VehicleInput::steerAngle
  bool drive = false;               // gets VehicleInput::motorTorque
};

struct VehicleDesc {
  BodyId chassis;                   // a dynamic body
  std::vector<WheelDesc> wheels;    // one or more, in the order Wheel() reads them
  // Keeps a two-wheeler upright: torque about the chassis forward axis
  // towards the target lean. 0 turns it off.
  float stabiliserStiffness = 0.0f;  // in newton metres per radian of roll error
  float stabiliserDamping = 0.0f;    // in newton metre seconds per radian
};

// Controls spread over the wheels by their steer/drive flags.
struct VehicleInput {
  float motorTorque = 0.0f;  // on every drive wheel, in newton metres (negative: reverse)
  float brakeTorque = 0.0f;  // on every wheel, in newton metres
  float steerAngle = 0.0f;   // on every steer wheel, positive turns right, in degrees
  float leanAngle = 0.0f;    // stabiliser target, positive leans right, in degrees
};

struct WheelState {
  bool grounded = false;
  Vec3 hitPoint{0.0f};        // ground contact, world space, in metres
  Vec3 hitNormal{0.0f};       // ground normal, world space, unit
  BodyId groundBody;          // invalid when airborne
  float rpm = 0.0f;           // wheel spin, positive rolling forward, in revolutions per minute
  float forwardSlip = 0.0f;   // share of traction lost -1..1 (+ spinning, - locked), unitless
  float sidewaysSlip = 0.0f;  // sideways speed of the contact patch, + to the right, in m/s
  float compression = 0.0f;   // suspension shortening from rest length, in metres
  float steerAngle = 0.0f;    // current steering, in degrees
  Vec3 position{0.0f};        // wheel centre for drawing, world space, in metres
  Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};  // wheel orientation incl. spin and steering
};

}  // namespace kv::phys
