// Animation clips: named curves of keyframes on the parts of a model, found
// by their path from the animated object ("Body/Hips/Torso/Head"). Each part
// may have a curve for its local position, local rotation and local scale.
// Rotation keys are written as Euler degrees and blended as quaternions.
//
// Clips come from data files (clip_file.h) or are built in code:
//
//   auto clip = std::make_shared<kv::AnimClip>("WAVE", 1.0f, kv::WrapMode::kLoop);
//   kv::PartCurves& arm = clip->Part("Body/Hips/Torso/ArmR");
//   arm.rotation.Add(0.0f, {0, 0, 0});
//   arm.rotation.Add(0.5f, {0, 0, 120});
//   arm.rotation.Add(1.0f, {0, 0, 0});
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"

namespace kv {

// What a state does when its time runs past the clip's ends.
enum class WrapMode {
  kOnce,          // plays to the end, then stops
  kLoop,          // starts again from the start
  kPingPong,      // runs back and forth
  kClampForever,  // holds the last frame and keeps playing
};

// How a state mixes into the pose.
enum class BlendMode {
  kBlend,     // mixes towards the clip's pose by its weight
  kAdditive,  // adds the clip's change from its first frame, times its weight
};

// How the segment from a key to the next one is interpolated.
enum class KeyInterp {
  kLinear,  // constant rate
  kSmooth,  // eases out of the key and into the next (flat tangents at both)
};

template <class T>
struct AnimKey {
  float time = 0;                         // seconds from the clip's start
  T value{};                              // metres, a rotation, or a scale factor per axis
  KeyInterp interp = KeyInterp::kSmooth;  // towards the next key
};

// A curve of keys in increasing time. Before the first key it holds the first
// value, after the last the last value.
template <class T>
class AnimCurve {
 public:
  bool empty() const { return keys_.empty(); }
  const std::vector<AnimKey<T>>& keys() const { return keys_; }
  // Appends a key; keys must come in increasing time.
  void AddKey(float time, const T& value, KeyInterp interp = KeyInterp::kSmooth) {
    keys_.push_back({time, value, interp});
  }
  T Sample(float time) const;
  const T& first() const { return keys_.front().value; }

 private:
  std::vector<AnimKey<T>> keys_;
};

// A rotation curve keyed in Euler degrees.
class RotationCurve : public AnimCurve<Quat> {
 public:
  void Add(float time, const Vec3& eulerDegrees, KeyInterp interp = KeyInterp::kSmooth);
};

class VectorCurve : public AnimCurve<Vec3> {
 public:
  void Add(float time, const Vec3& v, KeyInterp interp = KeyInterp::kSmooth) { AddKey(time, v, interp); }
};

struct PartCurves {
  std::string path;        // slash-separated names from the animated object; "" is the object itself
  VectorCurve position;    // local position, metres
  RotationCurve rotation;  // local rotation, keyed in Euler degrees
  VectorCurve scale;       // local scale, factor per axis
};

class AnimClip {
 public:
  AnimClip(std::string name, float length, WrapMode wrap = WrapMode::kOnce)
      : name_(std::move(name)), length_(length), wrapMode_(wrap) {}

  const std::string& name() const { return name_; }
  float length() const { return length_; }         // seconds
  WrapMode wrapMode() const { return wrapMode_; }  // the default of states made from it
  const std::deque<PartCurves>& parts() const { return parts_; }
  // Defaults of the states made from it: layer and blend mode.
  int layer() const { return layer_; }
  BlendMode blendMode() const { return blendMode_; }
  void SetStateDefaults(int layer, BlendMode mode) {
    layer_ = layer;
    blendMode_ = mode;
  }

  // The curves of a part, made on first use.
  PartCurves& Part(std::string_view path);
  const PartCurves* FindPart(std::string_view path) const;

 private:
  std::string name_;
  float length_;
  WrapMode wrapMode_;
  int layer_ = 0;
  BlendMode blendMode_ = BlendMode::kBlend;
  std::deque<PartCurves> parts_;  // a deque: references from Part() stay valid
};

// Maps an unbounded state time (seconds) to a time within [0, length] as the
// wrap mode reads it. Once and clamp-forever clamp.
float WrapTime(double time, float length, WrapMode mode);

const char* WrapModeName(WrapMode m);

// ------------------------------------------------------------- inline curves

namespace detail {
inline Vec3 Mix(const Vec3& a, const Vec3& b, float u) { return a + (b - a) * u; }
inline Quat Mix(const Quat& a, const Quat& b, float u) { return glm::slerp(a, b, u); }
}  // namespace detail

template <class T>
T AnimCurve<T>::Sample(float time) const {
  if (keys_.empty()) return T{};
  if (time <= keys_.front().time) return keys_.front().value;
  if (time >= keys_.back().time) return keys_.back().value;
  // The first key after `time` ends the segment.
  size_t lo = 0, hi = keys_.size() - 1;
  while (hi - lo > 1) {
    const size_t mid = (lo + hi) / 2;
    if (keys_[mid].time <= time)
      lo = mid;
    else
      hi = mid;
  }
  const AnimKey<T>& a = keys_[lo];
  const AnimKey<T>& b = keys_[hi];
  float u = (time - a.time) / (b.time - a.time);
  if (a.interp == KeyInterp::kSmooth) u = u * u * (3.0f - 2.0f * u);
  return detail::Mix(a.value, b.value, u);
}

}  // namespace kv
