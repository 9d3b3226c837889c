// Tweens: values blended over time with an ease. Move, scale, rotate, shake
// or punch an object, or feed a float / Vec3 / Color to a callback.
//
//   world().service<kv::Tweens>()->MoveTo(obj, target, 0.5)
//       .Ease(kv::Ease::kOutBounce)
//       .OnComplete([] { ... });
//
// The service runs once a frame after the frame callbacks (AfterUpdate). A
// tween made during a frame first moves in the next frame's pass, so its
// clock starts at the game time it was made at; that includes tweens made
// from inside another tween's callbacks.
//
// Clocks: game time (frame time x time scale) unless IgnoreTimeScale() puts
// it on real time. Time is kept in double seconds, so a tween at a time
// scale of 0.000001 creeps as it should and tweens of many minutes are fine.
//
// Ownership: object tweens belong to their object; value tweens belong to
// the object given, or to nobody. A tween whose owner is inactive in the
// hierarchy is paused (delay included) and goes on from where it was when
// the owner is active again. A destroyed owner's tweens are dropped without
// their completion callback.
//
// Start values are read when a tween starts moving (after its delay), so a
// delayed move starts from wherever the object is by then. Two tweens of the
// same kind on one object both run and the later one wins each frame; call
// Stop(obj) first to replace a tween.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/subsystem.h"
#include "platform/tween/ease.h"

namespace kv {

class Tweens;
struct TweenEntry;

struct TweenId {
  uint64_t value = 0;  // 0: no tween
  explicit operator bool() const { return value != 0; }
  bool operator==(const TweenId&) const = default;
};

enum class LoopMode {
  kRestart,   // every play runs start to end
  kPingPong,  // every second play runs back from the end to the start
};

// A handle to one tween, for setting it up in a chain. Calls on a handle
// whose tween has finished or been stopped do nothing. A handle must not
// outlive its service.
class Tween {
 public:
  Tween() = default;

  Tween& Ease(kv::Ease ease);
  // Seconds (on the tween's clock) before it starts. Only counts before the start.
  Tween& Delay(double seconds);
  // Plays in all (1 by default; below 0: forever, never completes). The
  // completion callback comes after the last play; a ping-pong that ends on
  // a backward play ends exactly on the start value.
  Tween& Loops(int plays, LoopMode mode = LoopMode::kRestart);
  // Runs on game time by default; true puts the tween on real time.
  Tween& IgnoreTimeScale(bool on = true);
  // Called every frame the tween moves, after the value is set, with the
  // progress of the current play in [0, 1] (time, not eased).
  Tween& OnUpdate(std::function<void(float progress)> fn);
  // Called once, after the exact end value is set. Not called when stopped.
  Tween& OnComplete(std::function<void()> fn);

  // Stops it where it is, without the completion callback.
  void Stop();
  // True until the tween completes or is stopped or dropped.
  bool active() const;
  TweenId id() const { return id_; }

 private:
  friend class Tweens;
  Tween(Tweens* service, TweenId id) : service_(service), id_(id) {}
  TweenEntry* Entry() const;

  Tweens* service_ = nullptr;
  TweenId id_;
};

class Tweens : public Subsystem {
 public:
  Tweens();
  ~Tweens() override;
  Tweens(const Tweens&) = delete;
  Tweens& operator=(const Tweens&) = delete;

  // ---- object tweens (all but MoveTo work on the local values) ----
  // Moves the world position to `target` (world units).
  Tween MoveTo(GameObject& obj, const Vec3& target, double seconds);
  // Moves the local position to `target` (parent units).
  Tween MoveLocalTo(GameObject& obj, const Vec3& target, double seconds);
  Tween ScaleTo(GameObject& obj, const Vec3& target, double seconds);
  // Turns the local Euler angles (degrees) to `targetDegrees`, each axis the
  // short way round; it ends exactly on the target angles.
  Tween RotateTo(GameObject& obj, const Vec3& targetDegrees, double seconds);
  // Turns the local Euler angles by `deltaDegrees` as given: 360 is a full turn.
  Tween RotateBy(GameObject& obj, const Vec3& deltaDegrees, double seconds);
  // Shakes the position around where it starts, by up to `amplitude` world
  // units per axis, at about `frequency` (Hz) wobbles a second, fading out
  // along the ease (linear by default). Ends exactly on the start position.
  // The shake is an offset of the local position, so a moving parent carries it.
  Tween Shake(GameObject& obj, const Vec3& amplitude, double seconds, float frequency = 25.0f);
  Tween Shake(GameObject& obj, float amplitude, double seconds, float frequency = 25.0f);
  // Pushes the local scale by `punch` (scale units) and lets it spring back
  // with `vibrato` swings over the tween. Ends exactly on the start scale.
  Tween PunchScale(GameObject& obj, const Vec3& punch, double seconds, int vibrato = 3);

  // ---- value tweens: `onValue` gets the blended value every frame, the exact `to` at the end ----
  Tween Value(float from, float to, double seconds, std::function<void(float)> onValue, GameObject* owner = nullptr);
  Tween Value(const Vec3& from, const Vec3& to, double seconds, std::function<void(const Vec3&)> onValue,
              GameObject* owner = nullptr);
  Tween Value(const Color& from, const Color& to, double seconds, std::function<void(const Color&)> onValue,
              GameObject* owner = nullptr);

  // ---- control (none of these calls a completion callback) ----
  // Stops every tween owned by `obj`, value tweens included.
  void Stop(GameObject& obj);
  void Stop(TweenId id);
  void StopAll();
  // True while `obj` owns a tween that has not completed (waiting, paused or moving).
  bool IsTweening(const GameObject& obj) const;
  bool IsTweening(TweenId id) const;
  // Tweens that have not completed or been stopped.
  size_t count() const;

  // ---- frame hooks ----
  void BeginFrame(World& world) override;
  void AfterUpdate(World& world) override;
  void OnObjectDestroyed(World& world, GameObject& obj) override;

 private:
  friend class Tween;
  Tween Add(std::unique_ptr<TweenEntry> e, const char* what);
  TweenEntry* Find(TweenId id) const;
  void Advance(TweenEntry& e, double dt);
  void Kill(TweenEntry& e);
  // Frees stopped and finished tweens; never during the pass.
  void Compact();

  std::vector<std::unique_ptr<TweenEntry>> entries_;  // in the order they were made
  std::unordered_map<uint64_t, TweenEntry*> byId_;
  uint64_t nextId_ = 1;
  uint64_t frame_ = 0;  // frames begun since the service was added
  bool updating_ = false;
  bool dirty_ = false;  // some entry is dead but not yet freed
};

}  // namespace kv
