// Private to the tween module: one running tween, and how each kind reads
// its start values and writes its blended values.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/core/math.h"
#include "platform/tween/ease.h"
#include "platform/tween/tweens.h"

namespace kv {

enum class TweenKind { kMove, kMoveLocal, kScale, kRotateTo, kRotateBy, kShake, kPunchScale, kValue };

struct TweenEntry {
  TweenId id;
  TweenKind kind = TweenKind::kValue;
  GameObject* owner = nullptr;  // null: a value tween that belongs to nobody
  // Blend ends, in the kind's units (world units, scale units, degrees, or
  // the value's own); Vec3 kinds use xyz, a float uses x, a Color rgba.
  Vec4 from{0.0f};       // read from the owner when the tween starts (value tweens: given)
  Vec4 to{0.0f};         // worked out when the tween starts
  Vec4 target{0.0f};     // as asked for: the target, or the delta of RotateBy
  Vec3 amplitude{0.0f};  // shake: world units per axis; punch: scale units per axis
  float frequency = 0;   // shake: wobbles per second (Hz); punch: swings over one play
  float noiseSeed = 0;   // shake: where on the noise plane this shake reads
  double duration = 0;   // seconds per play
  double delay = 0;      // seconds before the first play
  double elapsed = 0;    // seconds on the tween's clock since it was made, delay included
  Ease ease = Ease::kLinear;
  int plays = 1;  // below 0: forever
  LoopMode loopMode = LoopMode::kRestart;
  bool realTime = false;
  bool started = false;  // start values are read
  bool dead = false;     // completed, stopped or dropped: freed after the pass
  uint64_t bornFrame = 0;
  std::function<void(const Vec4&)> onValue;
  std::function<void(float)> onUpdate;
  std::function<void()> onComplete;
};

// Reads the start values and works out the blend ends.
void CaptureStart(TweenEntry& e);
// Writes the value at progress `t` of a play (0..1, not eased).
void ApplyAt(TweenEntry& e, float t);
// Writes the exact final value: the end if the last play ran forward, the start if it ran back.
void ApplyEnd(TweenEntry& e, bool forward);

}  // namespace kv
