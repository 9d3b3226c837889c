/*
 * Rotation, interpolation, angle and noise helpers. Angles are in degrees at the interface and in
 * radians inside. FromEuler and ToEuler share one rotation order, so a change to one needs the
 * matching change in the other. The functions keep no state, and the interpolating ones clamp
 * their factor to 0..1, so they never overshoot the end points.
 */
#include "platform/core/math.h"

#include <algorithm>
#include <cmath>

namespace kv::math {

Quat FromEuler(const Vec3& d) {
  const Vec3 r = glm::radians(d);
  const Quat yaw = glm::angleAxis(r.y, kUp);
  const Quat pitch = glm::angleAxis(r.x, kRight);
  const Quat roll = glm::angleAxis(r.z, kForward);
  // The rightmost factor acts first: a vector is rolled, then pitched, then yawed.
  return glm::normalize(yaw * pitch * roll);
}

namespace {
float Wrap360(float deg) {
  float w = std::fmod(deg, 360.0f);
  // fmod keeps the sign of its input: -30 stays -30 and becomes 330 here. A tiny negative value
  // can round up to exactly 360, which the next line returns to 0.
  if (w < 0) w += 360.0f;
  if (w >= 360.0f) w -= 360.0f;
  // Tidy values that are 360 - epsilon from rounding back to 0.
  if (360.0f - w < 1e-4f) w = 0.0f;
  return w;
}
}  // namespace

Vec3 ToEuler(const Quat& qIn) {
  // Decompose R = Ry(yaw) * Rx(pitch) * Rz(roll).
  const glm::mat3 m = glm::mat3_cast(glm::normalize(qIn));
  // Column-major: m[col][row]. Forward axis (third column) = R * z.
  const float sinPitch = std::clamp(-m[2][1], -1.0f, 1.0f);
  // asin gives -90 to 90 degrees only, so a steeper pitch comes back as an equal rotation with
  // other angles: (120, 0, 0) returns about (60, 180, 180). A pitch of -30 is reported as 330.
  float pitch = std::asin(sinPitch);
  float yaw, roll;
  // Within about 0.26 degrees of straight up or down the cosine of the pitch is almost 0, and the
  // entries used for yaw and roll fade to noise. Away from there that cosine is a common positive
  // factor, which atan2 ignores.
  if (std::abs(sinPitch) < 0.99999f) {
    yaw = std::atan2(m[2][0], m[2][2]);
    roll = std::atan2(m[0][1], m[1][1]);
  } else {
    // Gimbal lock: put everything into yaw.
    yaw = std::atan2(-m[0][2], m[0][0]);
    roll = 0.0f;
  }
  return {Wrap360(glm::degrees(pitch)), Wrap360(glm::degrees(yaw)), Wrap360(glm::degrees(roll))};
}

Quat LookRotation(const Vec3& dirIn, const Vec3& upIn) {
  const float len = glm::length(dirIn);
  // A direction this short cannot be normalised; the answer is the identity rotation.
  if (len < 1e-6f) return Quat(1, 0, 0, 0);
  const Vec3 f = dirIn / len;
  Vec3 r = glm::cross(upIn, f);
  // The cross product vanishes when the direction is parallel to the up hint, and also when the
  // hint itself is zero.
  if (glm::length(r) < 1e-6f) {
    // Looking straight along the up hint: any right will do.
    r = glm::cross(std::abs(f.x) < 0.9f ? kRight : kForward, f);
    // Crossing twice leaves the part of the chosen axis that is perpendicular to f. The 0.9 test
    // above avoids an axis nearly parallel to f, for which that part would be close to zero.
    r = glm::cross(f, r);
  }
  r = glm::normalize(r);
  // f and r are perpendicular unit vectors, so u has unit length without normalising.
  const Vec3 u = glm::cross(f, r);
  glm::mat3 m(r, u, f);  // columns: right, up, forward
  return glm::normalize(glm::quat_cast(m));
}

float Clamp01(float t) { return std::clamp(t, 0.0f, 1.0f); }
float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
Vec3 Lerp(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * Clamp01(t); }
Quat Slerp(const Quat& a, const Quat& b, float t) { return glm::slerp(a, b, Clamp01(t)); }

float InverseLerp(float a, float b, float v) {
  // Avoids dividing by zero for an empty range. A reversed range works: from 10 to 0, the value
  // 2.5 gives 0.75.
  if (a == b) return 0.0f;
  return Clamp01((v - a) / (b - a));
}

float MoveTowards(float current, float target, float maxDelta) {
  // Returning the target itself makes the value arrive exactly instead of stepping past it.
  if (std::abs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}

Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDelta) {
  const Vec3 d = target - current;
  const float dist = glm::length(d);
  // The zero test matters when maxDelta is negative: equal points would otherwise divide by zero
  // below.
  if (dist <= maxDelta || dist == 0.0f) return target;
  return current + d / dist * maxDelta;
}

// The shortest signed turn, above -180 and up to 180. From 350 to 10, fmod gives -340 and adding
// 360 gives 20; a half turn always comes out as +180.
float DeltaAngle(float current, float target) {
  float d = std::fmod(target - current, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  if (d <= -180.0f) d += 360.0f;
  return d;
}

float MoveTowardsAngle(float current, float target, float maxDelta) {
  const float d = DeltaAngle(current, target);
  if (-maxDelta < d && d < maxDelta) return target;
  // Steps towards the nearest equivalent of the target, not the target number: from 350 to 10 with
  // a step of 5 it aims at 370 and returns 355. The result is not wrapped, so a step of 15 returns
  // 365.
  return MoveTowards(current, current + d, maxDelta);
}

namespace {
// Ken Perlin's reference permutation, doubled.
constexpr unsigned char kPerm[256] = {
    151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103, 30,  69,  142,
    8,   99,  37,  240, 21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,  197, 62,  94,  252, 219, 203,
    117, 35,  11,  32,  57,  177, 33,  88,  237, 149, 56,  87,  174, 20,  125, 136, 171, 168, 68,  175, 74,  165,
    71,  134, 139, 48,  27,  166, 77,  146, 158, 231, 83,  111, 229, 122, 60,  211, 133, 230, 220, 105, 92,  41,
    55,  46,  245, 40,  244, 102, 143, 54,  65,  25,  63,  161, 1,   216, 80,  73,  209, 76,  132, 187, 208, 89,
    18,  169, 200, 196, 135, 130, 116, 188, 159, 86,  164, 100, 109, 198, 173, 186, 3,   64,  52,  217, 226, 250,
    124, 123, 5,   202, 38,  147, 118, 126, 255, 82,  85,  212, 207, 206, 59,  227, 47,  16,  58,  17,  182, 189,
    28,  42,  223, 183, 170, 213, 119, 248, 152, 2,   44,  154, 163, 70,  221, 153, 101, 155, 167, 43,  172, 9,
    129, 22,  39,  253, 19,  98,  108, 110, 79,  113, 224, 232, 178, 185, 112, 104, 218, 246, 97,  228, 251, 34,
    242, 193, 238, 210, 144, 12,  191, 179, 162, 241, 81,  51,  145, 235, 249, 14,  239, 107, 49,  192, 214, 31,
    181, 199, 106, 157, 184, 84,  204, 176, 115, 121, 50,  45,  127, 4,   150, 254, 138, 236, 205, 93,  222, 114,
    67,  29,  24,  72,  243, 141, 128, 195, 78,  66,  215, 61,  156, 180};
// The mask wraps any index into the table, including negative ones (-1 reads entry 255), so the
// noise repeats every 256 units along both axes.
int P(int i) { return kPerm[i & 255]; }
// Runs from 0 to 1 with zero slope at both ends, which hides the seams between cells; 0.5 maps to
// 0.5.
float Fade(float t) { return t * t * t * (t * (t * 6 - 15) + 10); }
// The low three bits of the hash pick one of eight directions; the result is its dot product with
// the offset (x, y).
float Grad(int h, float x, float y) {
  switch (h & 7) {
    case 0: return x + y;
    case 1: return -x + y;
    case 2: return x - y;
    case 3: return -x - y;
    case 4: return x;
    case 5: return -x;
    case 6: return y;
    default: return -y;
  }
}
}  // namespace

float PerlinNoise(float x, float y) {
  // floor rather than a plain cast, so negative input also gives fractions from 0 up to 1: -0.25
  // lies in cell -1 at 0.75.
  const float fx = std::floor(x), fy = std::floor(y);
  const int xi = static_cast<int>(fx), yi = static_cast<int>(fy);
  const float xf = x - fx, yf = y - fy;
  const float u = Fade(xf), v = Fade(yf);
  // Hashes of the four cell corners; the first letter stands for the x side, the second for the y
  // side, with b one step further.
  const int aa = P(P(xi) + yi), ab = P(P(xi) + yi + 1);
  const int ba = P(P(xi + 1) + yi), bb = P(P(xi + 1) + yi + 1);
  // Each corner is given the offset measured from itself, hence xf - 1 on the far side. Blending
  // goes along x on both edges, then along y.
  const float x1 = Grad(aa, xf, yf) + (Grad(ba, xf - 1, yf) - Grad(aa, xf, yf)) * u;
  const float x2 = Grad(ab, xf, yf - 1) + (Grad(bb, xf - 1, yf - 1) - Grad(ab, xf, yf - 1)) * u;
  const float n = x1 + (x2 - x1) * v;  // roughly in [-1, 1]
  // Maps to 0..1. At whole coordinates all the offsets that count are zero, so the result there is
  // exactly 0.5.
  return Clamp01(n * 0.5f + 0.5f);
}

}  // namespace kv::math
