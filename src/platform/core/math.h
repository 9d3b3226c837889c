// Maths helpers in the game's conventions: y up, z forward, x right;
// Euler angles in degrees, applied roll (z), then pitch (x), then yaw (y).
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace kv {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  bool operator==(const Color&) const = default;
};

namespace math {

inline constexpr Vec3 kRight{1, 0, 0};
inline constexpr Vec3 kUp{0, 1, 0};
inline constexpr Vec3 kForward{0, 0, 1};

// Rotation from Euler angles in degrees (x pitch, y yaw, z roll): yaw * pitch * roll.
Quat FromEuler(const Vec3& degrees);
// Euler angles in degrees of a rotation, each in [0, 360).
Vec3 ToEuler(const Quat& q);
// Rotation that points forward (z) along `dir` with `up` as the up hint.
Quat LookRotation(const Vec3& dir, const Vec3& up = kUp);

float Clamp01(float t);
// Linear blend from a towards b by t, t clamped to [0, 1].
float Lerp(float a, float b, float t);
Vec3 Lerp(const Vec3& a, const Vec3& b, float t);
// Spherical-linear blend, t clamped to [0, 1].
Quat Slerp(const Quat& a, const Quat& b, float t);
// (v - a) / (b - a) clamped to [0, 1]; 0 when a == b.
float InverseLerp(float a, float b, float v);
// Moves `current` towards `target` by at most `maxDelta`, never past it.
float MoveTowards(float current, float target, float maxDelta);
Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDelta);
// Smallest difference between two angles in degrees, in (-180, 180].
float DeltaAngle(float current, float target);
float MoveTowardsAngle(float current, float target, float maxDelta);
// Smooth 2D gradient noise in [0, 1], deterministic for the same input.
float PerlinNoise(float x, float y);

}  // namespace math
}  // namespace kv
