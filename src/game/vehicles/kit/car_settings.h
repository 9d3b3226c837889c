// The tuning of a kit bike. Every value is a scene field of CarController
// (it derives from this struct), so a bike template or a scene sets them
// under the CarController component. The defaults are the reference bike:
// ~150 kg with its rider on two 0.3 m wheels, 0 to 35 world units per
// second in about four seconds, stopping from there in about 60 m.
#pragma once

#include <cstdint>

#include "platform/core/math.h"
#include "platform/core/registry.h"

namespace kelvane {

struct CarSettings {
  // Speed
  float topSpeed = 35.0f;     // world units per second: the top speed as set in the scene
  float reverseSpeed = 5.0f;  // world units per second: top speed backwards
  float torqueTaper = 2.0f;   // world units per second below the top speed where the drive fades out
  // Mass, given to the bike's Rigidbody at start
  float mass = 150.0f;                        // kilograms: bike and rider
  kv::Vec3 centerOfMass{0.0f, -0.15f, 0.0f};  // metres, in the bike's own axes
  float drag = 0.02f;                         // 1/s: air drag of the Rigidbody
  // Drive and brakes
  float motorTorque = 420.0f;    // newton metres on the driven wheel at full throttle
  float reverseTorque = 120.0f;  // newton metres on the driven wheel backwards
  float brakeTorque = 230.0f;    // newton metres on each wheel at full brake
  float brakeSpeed = 1.0f;       // world units per second: slower than this, the brake input reverses
  float frontGrip = 1.8f;        // tyre grip of the steering wheels, like a friction coefficient, unitless
  float rearGrip = 2.2f;         // tyre grip of the driven wheels, unitless
  // Steering and lean
  float maxSteerAngle = 24.0f;          // degrees of front wheel at a standstill, full lock
  float topSpeedSteerAngle = 3.5f;      // degrees of front wheel at the top speed, full lock
  float steerSpeed = 90.0f;             // degrees per second the front wheel turns at most
  float leanAngle = 38.0f;              // degrees the model leans at full lock and top speed
  float leanSpeed = 120.0f;             // degrees per second the model's lean changes at most
  float stabiliserStiffness = 3000.0f;  // newton metres per radian: holds the chassis upright
  float stabiliserDamping = 400.0f;     // newton metre seconds per radian
  // Grip and flight
  float downforce = 6.0f;       // newtons per world unit per second of speed, while a wheel is down
  float airSpinDamping = 4.0f;  // 1/s: share of the spin lost per second with both wheels up
  float airRighting = 14.0f;    // 1/s²: pitch correction towards the flight path, per radian off
  int32_t gears = 5;            // count: gear bands of the revs over the speed range

  template <class T>
  static void ReflectSettings(kv::Fields<T>& f) {
    f.Add("topSpeed", &CarSettings::topSpeed);
    f.Add("reverseSpeed", &CarSettings::reverseSpeed);
    f.Add("torqueTaper", &CarSettings::torqueTaper);
    f.Add("mass", &CarSettings::mass).Range(1, 100000);
    f.Add("centerOfMass", &CarSettings::centerOfMass);
    f.Add("drag", &CarSettings::drag);
    f.Add("motorTorque", &CarSettings::motorTorque);
    f.Add("reverseTorque", &CarSettings::reverseTorque);
    f.Add("brakeTorque", &CarSettings::brakeTorque);
    f.Add("brakeSpeed", &CarSettings::brakeSpeed);
    f.Add("frontGrip", &CarSettings::frontGrip);
    f.Add("rearGrip", &CarSettings::rearGrip);
    f.Add("maxSteerAngle", &CarSettings::maxSteerAngle);
    f.Add("topSpeedSteerAngle", &CarSettings::topSpeedSteerAngle);
    f.Add("steerSpeed", &CarSettings::steerSpeed);
    f.Add("leanAngle", &CarSettings::leanAngle);
    f.Add("leanSpeed", &CarSettings::leanSpeed);
    f.Add("stabiliserStiffness", &CarSettings::stabiliserStiffness);
    f.Add("stabiliserDamping", &CarSettings::stabiliserDamping);
    f.Add("downforce", &CarSettings::downforce);
    f.Add("airSpinDamping", &CarSettings::airSpinDamping);
    f.Add("airRighting", &CarSettings::airRighting);
    f.Add("gears", &CarSettings::gears);
  }
};

}  // namespace kelvane
