/*
 * Holds the non-template side of clips: finding or creating a part's curves by exact path, and
 * mapping a state's running time into the clip's length.
 */
#include "platform/anim/anim_clip.h"

#include <cmath>

namespace kv {

void RotationCurve::Add(float time, const Vec3& eulerDegrees, KeyInterp interp) {
  AddKey(time, math::FromEuler(eulerDegrees), interp);
}

// An unknown path adds an empty part instead of failing; use FindPart to look without adding.
PartCurves& AnimClip::Part(std::string_view path) {
  for (PartCurves& p : parts_)
    if (p.path == path) return p;
  parts_.push_back(PartCurves{});
  parts_.back().path = std::string(path);
  return parts_.back();
}

const PartCurves* AnimClip::FindPart(std::string_view path) const {
  for (const PartCurves& p : parts_)
    if (p.path == path) return &p;
  return nullptr;
}

float WrapTime(double time, float length, WrapMode mode) {
  if (length <= 0) return 0;
  const double len = length;
  switch (mode) {
    case WrapMode::kLoop: {
      double t = std::fmod(time, len);
      // fmod keeps the sign of the time, so backward play needs the shift: -0.25 in a 1 s clip
      // becomes 0.75.
      if (t < 0) t += len;
      return static_cast<float>(t);
    }
    case WrapMode::kPingPong: {
      double t = std::fmod(time, 2 * len);
      if (t < 0) t += 2 * len;
      // The second half of the double-length cycle is mirrored: with length 2, time 3 gives 1.
      return static_cast<float>(t <= len ? t : 2 * len - t);
    }
    case WrapMode::kOnce:
    case WrapMode::kClampForever:
      break;
  }
  return static_cast<float>(time < 0 ? 0 : time > len ? len : time);
}

const char* WrapModeName(WrapMode m) {
  switch (m) {
    case WrapMode::kOnce:
      return "once";
    case WrapMode::kLoop:
      return "loop";
    case WrapMode::kPingPong:
      return "pingpong";
    case WrapMode::kClampForever:
      return "clamp";
  }
  return "once";
}

}  // namespace kv
