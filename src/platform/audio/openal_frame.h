// The game's frame is left-handed (x right, y up, z forward); OpenAL's is
// right-handed (x right, y up, -z forward). Flipping z maps one onto the
// other: positions, velocities and the listener's at/up vectors all go
// through ToOpenAl before they reach OpenAL. Private to the audio layer.
#pragma once

#include "platform/core/math.h"

namespace kv::audio::detail {

inline Vec3 ToOpenAl(const Vec3& v) { return {v.x, v.y, -v.z}; }
inline Vec3 FromOpenAl(const Vec3& v) { return {v.x, v.y, -v.z}; }

// OpenAL's AL_ORIENTATION pair for a listener with this rotation.
struct AlOrientation {
  Vec3 at;  // where the listener looks, OpenAL frame
  Vec3 up;  // the listener's up, OpenAL frame
};

inline AlOrientation ToOpenAl(const Quat& rotation) {
  return {ToOpenAl(rotation * math::kForward), ToOpenAl(rotation * math::kUp)};
}

}  // namespace kv::audio::detail
