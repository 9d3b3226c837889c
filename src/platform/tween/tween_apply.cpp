// How each kind of tween reads and writes its object.
#include <cmath>
#include <numbers>

#include "platform/core/game_object.h"
#include "platform/tween/tween_entry.h"

namespace kv {
namespace {

Vec3 Xyz(const Vec4& v) { return {v.x, v.y, v.z}; }
// The w of 0 is never read back for object tweens, since Write unpacks with Xyz.
Vec4 Pack(const Vec3& v) { return {v.x, v.y, v.z, 0.0f}; }

// The ends are returned as they are, so a finished blend lands exactly on them.
Vec4 Blend(const Vec4& a, const Vec4& b, float e) {
  if (e == 0.0f) return a;
  if (e == 1.0f) return b;
  // The fraction isn't clamped, so overshooting eases carry through: from 0 to 10 at e = 1.1 gives
  // 11.
  return a + (b - a) * e;
}

// A world-space offset as an offset of the local position.
Vec3 WorldOffsetToLocal(const Transform& t, const Vec3& offset) {
  const Transform* parent = t.parent();
  if (!parent) return offset;
  Vec3 local = parent->InverseTransformDirection(offset);
  const Vec3 s = parent->lossyScale();
  // Dividing by the parent's scale keeps the shake's world size: under a scale of 2, an offset of
  // 1 becomes 0.5 locally. Axes scaled to nearly zero are left undivided, which avoids huge or
  // infinite positions.
  for (int i = 0; i < 3; ++i)
    if (std::abs(s[i]) > 1e-6f) local[i] /= s[i];
  return local;
}

// Smooth noise in about [-1, 1] for one axis of a shake.
float ShakeNoise(float seed, int axis, float x) {
  // Each axis reads its own row of the noise plane, 31.7 apart, so the axes don't wobble in step.
  return 2.0f * math::PerlinNoise(x + seed, seed * 0.37f + 31.7f * static_cast<float>(axis)) - 1.0f;
}

// Needs a non-null owner. Emit keeps value tweens, which may have none, away from here.
void Write(TweenEntry& e, const Vec4& v) {
  Transform& t = e.owner->transform();
  switch (e.kind) {
    case TweenKind::kMove:
      t.SetPosition(Xyz(v));
      break;
    case TweenKind::kMoveLocal:
    case TweenKind::kShake:
      t.SetLocalPosition(Xyz(v));
      break;
    case TweenKind::kScale:
    case TweenKind::kPunchScale:
      t.SetLocalScale(Xyz(v));
      break;
    case TweenKind::kRotateTo:
    case TweenKind::kRotateBy:
      t.SetLocalEulerAngles(Xyz(v));
      break;
    case TweenKind::kValue:
      break;
  }
}

void Emit(TweenEntry& e, const Vec4& v) {
  if (e.kind == TweenKind::kValue) {
    if (e.onValue) e.onValue(v);
  } else {
    Write(e, v);
  }
}

}  // namespace

// Must run before the first ApplyAt or ApplyEnd of an object tween, as both work from the ends
// stored here.
void CaptureStart(TweenEntry& e) {
  if (e.kind == TweenKind::kValue) return;  // given when made
  const Transform& t = e.owner->transform();
  switch (e.kind) {
    case TweenKind::kMove:
      e.from = Pack(t.position());
      break;
    case TweenKind::kMoveLocal:
    case TweenKind::kShake:
      e.from = Pack(t.localPosition());
      break;
    case TweenKind::kScale:
    case TweenKind::kPunchScale:
      e.from = Pack(t.localScale());
      break;
    case TweenKind::kRotateTo:
    case TweenKind::kRotateBy:
      e.from = Pack(t.localEulerAngles());
      break;
    case TweenKind::kValue:
      break;
  }
  switch (e.kind) {
    case TweenKind::kRotateTo:
      // Unwraps the target to the nearest turn: from 350 to a target of 10 gives 370, so the blend
      // turns 20 degrees forward, not 340 back.
      for (int i = 0; i < 3; ++i) e.to[i] = e.from[i] + math::DeltaAngle(e.from[i], e.target[i]);
      break;
    case TweenKind::kRotateBy:
      e.to = e.from + e.target;
      break;
    case TweenKind::kShake:
    case TweenKind::kPunchScale:
      // With both ends at rest, ApplyEnd restores the start value whichever way the last play ran.
      e.to = e.from;
      break;
    default:
      e.to = e.target;
      break;
  }
}

void ApplyAt(TweenEntry& e, float t) {
  const float eased = EaseValue(e.ease, t);
  switch (e.kind) {
    case TweenKind::kShake: {
      // Uses plain progress, so the ease shapes only the fade, not the wobble rate: 2 s at 25 Hz
      // reaches x = 25 at t = 0.5.
      const float x = t * static_cast<float>(e.duration) * e.frequency;
      Vec3 offset;
      for (int i = 0; i < 3; ++i) offset[i] = e.amplitude[i] * ShakeNoise(e.noiseSeed, i, x);
      offset *= 1.0f - eased;
      // Offsets the captured start, not the current position, so shakes don't add up from frame to
      // frame.
      Write(e, Pack(Xyz(e.from) + WorldOffsetToLocal(e.owner->transform(), offset)));
      return;
    }
    case TweenKind::kPunchScale: {
      // With 3 swings the first peak comes at t = 1/12, where a linear ease leaves 11/12 of the
      // amplitude.
      const float swing = std::sin(2.0f * std::numbers::pi_v<float> * e.frequency * t);
      Write(e, Pack(Xyz(e.from) + e.amplitude * (swing * (1.0f - eased))));
      return;
    }
    default:
      Emit(e, Blend(e.from, e.to, eased));
      return;
  }
}

void ApplyEnd(TweenEntry& e, bool forward) {
  if (!forward) {
    Emit(e, e.from);
    return;
  }
  // RotateTo lands on the angles asked for, not on the unwrapped ones it blended to.
  Emit(e, e.kind == TweenKind::kRotateTo ? e.target : e.to);
}

}  // namespace kv
