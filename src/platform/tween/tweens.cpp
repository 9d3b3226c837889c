// The tween service: making, stopping and running tweens.
//
// tweeny gives the curve shapes (ease.cpp); the clock is our own. tweeny's
// own tweens count 16-bit steps per segment and keep progress in a float,
// which would cap a millisecond tween near 65 s and lose the tiny steps of a
// paused time scale. Here each tween counts double seconds and works out its
// normalised progress from them.
#include "platform/tween/tweens.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/tween/tween_entry.h"

namespace kv {
namespace {

constexpr double kTimeEpsilon = 1e-9;  // seconds: absorbs rounding in summed frame times

double Seconds(double s) { return std::isfinite(s) && s > 0 ? s : 0.0; }

std::unique_ptr<TweenEntry> MakeEntry(TweenKind kind, GameObject* owner, const Vec4& target, double seconds) {
  auto e = std::make_unique<TweenEntry>();
  e->kind = kind;
  e->owner = owner;
  e->target = target;
  e->duration = Seconds(seconds);
  return e;
}

Vec4 Pack(const Vec3& v) { return {v.x, v.y, v.z, 0.0f}; }
Vec4 Pack(const Color& c) { return {c.r, c.g, c.b, c.a}; }

// Where a tween is on its clock.
struct Sample {
  float t = 0;  // progress of the current play, 0..1
  bool finished = false;
  bool forward = true;  // the current (or last) play runs start to end
};

Sample SampleAt(const TweenEntry& e, double active) {
  Sample s;
  const bool pingPong = e.loopMode == LoopMode::kPingPong;
  if (e.plays >= 0) {
    const double total = e.duration * e.plays;
    if (active + kTimeEpsilon >= total) {
      s.finished = true;
      s.forward = !(pingPong && e.plays % 2 == 0);
      s.t = s.forward ? 1.0f : 0.0f;
      return s;
    }
  }
  const double play = std::floor(active / e.duration);
  const double local = std::clamp(active / e.duration - play, 0.0, 1.0);
  s.forward = !(pingPong && std::fmod(play, 2.0) == 1.0);
  s.t = static_cast<float>(s.forward ? local : 1.0 - local);
  return s;
}

}  // namespace

// ---------------------------------------------------------------- handle

TweenEntry* Tween::Entry() const { return service_ ? service_->Find(id_) : nullptr; }

Tween& Tween::Ease(kv::Ease ease) {
  if (TweenEntry* e = Entry()) e->ease = ease;
  return *this;
}

Tween& Tween::Delay(double seconds) {
  if (TweenEntry* e = Entry()) e->delay = Seconds(seconds);
  return *this;
}

Tween& Tween::Loops(int plays, LoopMode mode) {
  if (TweenEntry* e = Entry()) {
    e->plays = plays == 0 ? 1 : plays;
    e->loopMode = mode;
  }
  return *this;
}

Tween& Tween::IgnoreTimeScale(bool on) {
  if (TweenEntry* e = Entry()) e->realTime = on;
  return *this;
}

Tween& Tween::OnUpdate(std::function<void(float)> fn) {
  if (TweenEntry* e = Entry()) e->onUpdate = std::move(fn);
  return *this;
}

Tween& Tween::OnComplete(std::function<void()> fn) {
  if (TweenEntry* e = Entry()) e->onComplete = std::move(fn);
  return *this;
}

void Tween::Stop() {
  if (service_) service_->Stop(id_);
}

bool Tween::active() const { return Entry() != nullptr; }

// ---------------------------------------------------------------- making

Tweens::Tweens() = default;
Tweens::~Tweens() = default;

Tween Tweens::Add(std::unique_ptr<TweenEntry> e, const char* what) {
  if (e->owner && e->owner->isDestroyed()) {
    Log(std::string("Tweens: ") + what + " on destroyed object " + e->owner->name() + " ignored");
    return {};
  }
  e->id = TweenId{nextId_++};
  e->bornFrame = frame_;
  const TweenId id = e->id;
  byId_[id.value] = e.get();
  entries_.push_back(std::move(e));
  return Tween(this, id);
}

Tween Tweens::MoveTo(GameObject& obj, const Vec3& target, double seconds) {
  return Add(MakeEntry(TweenKind::kMove, &obj, Pack(target), seconds), "MoveTo");
}

Tween Tweens::MoveLocalTo(GameObject& obj, const Vec3& target, double seconds) {
  return Add(MakeEntry(TweenKind::kMoveLocal, &obj, Pack(target), seconds), "MoveLocalTo");
}

Tween Tweens::ScaleTo(GameObject& obj, const Vec3& target, double seconds) {
  return Add(MakeEntry(TweenKind::kScale, &obj, Pack(target), seconds), "ScaleTo");
}

Tween Tweens::RotateTo(GameObject& obj, const Vec3& targetDegrees, double seconds) {
  return Add(MakeEntry(TweenKind::kRotateTo, &obj, Pack(targetDegrees), seconds), "RotateTo");
}

Tween Tweens::RotateBy(GameObject& obj, const Vec3& deltaDegrees, double seconds) {
  return Add(MakeEntry(TweenKind::kRotateBy, &obj, Pack(deltaDegrees), seconds), "RotateBy");
}

Tween Tweens::Shake(GameObject& obj, const Vec3& amplitude, double seconds, float frequency) {
  auto e = MakeEntry(TweenKind::kShake, &obj, Vec4(0.0f), seconds);
  e->amplitude = amplitude;
  e->frequency = std::max(frequency, 0.0f);
  // Each shake reads its own stretch of noise, picked from its id so that it
  // repeats run to run without drawing on the world's random numbers.
  e->noiseSeed = std::fmod(static_cast<float>(nextId_) * 61.8034f, 997.0f);
  return Add(std::move(e), "Shake");
}

Tween Tweens::Shake(GameObject& obj, float amplitude, double seconds, float frequency) {
  return Shake(obj, Vec3(amplitude), seconds, frequency);
}

Tween Tweens::PunchScale(GameObject& obj, const Vec3& punch, double seconds, int vibrato) {
  auto e = MakeEntry(TweenKind::kPunchScale, &obj, Vec4(0.0f), seconds);
  e->amplitude = punch;
  e->frequency = static_cast<float>(std::max(vibrato, 1));
  return Add(std::move(e), "PunchScale");
}

Tween Tweens::Value(float from, float to, double seconds, std::function<void(float)> onValue, GameObject* owner) {
  auto e = MakeEntry(TweenKind::kValue, owner, Vec4(to, 0, 0, 0), seconds);
  e->from = Vec4(from, 0, 0, 0);
  e->to = e->target;
  if (onValue) e->onValue = [fn = std::move(onValue)](const Vec4& v) { fn(v.x); };
  return Add(std::move(e), "Value");
}

Tween Tweens::Value(const Vec3& from, const Vec3& to, double seconds, std::function<void(const Vec3&)> onValue,
                    GameObject* owner) {
  auto e = MakeEntry(TweenKind::kValue, owner, Pack(to), seconds);
  e->from = Pack(from);
  e->to = e->target;
  if (onValue) e->onValue = [fn = std::move(onValue)](const Vec4& v) { fn(Vec3(v.x, v.y, v.z)); };
  return Add(std::move(e), "Value");
}

Tween Tweens::Value(const Color& from, const Color& to, double seconds, std::function<void(const Color&)> onValue,
                    GameObject* owner) {
  auto e = MakeEntry(TweenKind::kValue, owner, Pack(to), seconds);
  e->from = Pack(from);
  e->to = e->target;
  if (onValue) e->onValue = [fn = std::move(onValue)](const Vec4& v) { fn(Color{v.x, v.y, v.z, v.w}); };
  return Add(std::move(e), "Value");
}

// ---------------------------------------------------------------- control

TweenEntry* Tweens::Find(TweenId id) const {
  auto it = byId_.find(id.value);
  return it != byId_.end() && !it->second->dead ? it->second : nullptr;
}

void Tweens::Kill(TweenEntry& e) {
  e.dead = true;
  dirty_ = true;
}

void Tweens::Stop(GameObject& obj) {
  for (auto& e : entries_)
    if (e->owner == &obj && !e->dead) Kill(*e);
  Compact();
}

void Tweens::Stop(TweenId id) {
  if (TweenEntry* e = Find(id)) Kill(*e);
  Compact();
}

void Tweens::StopAll() {
  for (auto& e : entries_)
    if (!e->dead) Kill(*e);
  Compact();
}

bool Tweens::IsTweening(const GameObject& obj) const {
  return std::any_of(entries_.begin(), entries_.end(), [&](auto& e) { return e->owner == &obj && !e->dead; });
}

bool Tweens::IsTweening(TweenId id) const { return Find(id) != nullptr; }

size_t Tweens::count() const {
  return static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(), [](auto& e) { return !e->dead; }));
}

void Tweens::Compact() {
  if (updating_ || !dirty_) return;
  dirty_ = false;
  for (auto& e : entries_)
    if (e->dead) byId_.erase(e->id.value);
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](auto& e) { return e->dead; }), entries_.end());
}

// ---------------------------------------------------------------- running

void Tweens::BeginFrame(World&) { ++frame_; }

void Tweens::AfterUpdate(World& world) {
  const Time& time = world.time();
  updating_ = true;
  // Tweens made by callbacks during the pass land past `n` and wait for the next frame.
  const size_t n = entries_.size();
  for (size_t i = 0; i < n; ++i) {
    TweenEntry& e = *entries_[i];  // entries live on the heap: safe while callbacks add more
    if (e.dead || e.bornFrame == frame_) continue;
    if (e.owner) {
      if (e.owner->isDestroyed()) {
        Kill(e);
        continue;
      }
      if (!e.owner->activeInHierarchy()) continue;  // paused, clock included
    }
    Advance(e, e.realTime ? time.unscaledDeltaTime : time.deltaTime);
  }
  updating_ = false;
  Compact();
}

void Tweens::Advance(TweenEntry& e, double dt) {
  e.elapsed += dt;
  if (e.elapsed + kTimeEpsilon < e.delay) return;
  if (!e.started) {
    CaptureStart(e);
    e.started = true;
  }
  const double active = std::max(e.elapsed - e.delay, 0.0);
  const Sample s = e.duration > 0 ? SampleAt(e, active) : Sample{1.0f, true, true};
  if (!s.finished) {
    ApplyAt(e, s.t);
    if (e.onUpdate) e.onUpdate(s.t);
    return;
  }
  ApplyEnd(e, s.forward);
  if (e.onUpdate) e.onUpdate(s.t);
  // Its own update callback may have stopped it, or destroyed its owner.
  if (e.dead || (e.owner && e.owner->isDestroyed())) {
    Kill(e);
    return;
  }
  Kill(e);
  // Moved out first: the callback may set up new tweens, even through this handle.
  if (auto done = std::move(e.onComplete)) done();
}

void Tweens::OnObjectDestroyed(World&, GameObject& obj) {
  for (auto& e : entries_)
    if (e->owner == &obj && !e->dead) Kill(*e);
  Compact();
}

}  // namespace kv
