#include "game/race/rider_steps.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "game/crashes/hit_walls.h"
#include "game/crashes/respawn_player.h"
#include "game/ghost/race_tape.h"
#include "game/race/button_responder.h"
#include "game/race/crash_alert.h"
#include "game/state/constant_init.h"
#include "game/state/monitor_state.h"
#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/runtime/replay.h"

namespace kelvane {
namespace {

constexpr float kTiltDeadZone = 0.05f;  // g of sideways tilt that steers nothing
constexpr float kTiltGain = 1.75f;      // steering per g of tilt
constexpr float kTiltReturnRate = 20;   // 1/s, back to straight inside the dead zone
constexpr float kTiltFollowRate = 10;   // 1/s, towards the tilt outside it

enum Flag : int32_t {
  kLookBack = 1 << 0,
  kStanding = 1 << 1,  // a step of a frame that ran no fixed step
  kJump = 1 << 2,
  kPause = 1 << 3,
  kResume = 1 << 4,
  kRestart = 1 << 5,
  kHome = 1 << 6,
  kNext = 1 << 7,
};

// The held controls of `from`, the presses and look back of `presses`.
RiderInput Merge(const RiderInput& from, const RiderInput& presses) {
  RiderInput r = presses;
  r.steer = from.steer;
  r.lean = from.lean;
  r.brake = from.brake;
  return r;
}

void Or(RiderInput& into, const RiderInput& p) {
  into.lookBack = p.lookBack;
  into.jump |= p.jump;
  into.pause |= p.pause;
  into.resume |= p.resume;
  into.restart |= p.restart;
  into.home |= p.home;
  into.next |= p.next;
}

// Back on the bike after a crash: through the crash alert, or as it would
// where a scene has none.
void Continue(kv::World& w) {
  if (ButtonHandler* alert = w.FindObjectOfType<ButtonHandler>()) {
    alert->onContinue();
    return;
  }
  Constant_Init::gameState = GameState::kRacing;
  if (HitWalls::instance) HitWalls::instance->got_hit = HitWalls::instance->crashed = true;
  if (RespawnPlayer::instance) RespawnPlayer::instance->respawn = true;
  w.time().timeScale = 1;
}

ButtonHandler* ShownAlert(kv::World& w) {
  ButtonHandler* alert = w.FindObjectOfType<ButtonHandler>();
  return alert && alert->Shown() ? alert : nullptr;
}

}  // namespace

float RiderSteps::Quantise(float axis) {
  if (!std::isfinite(axis)) return 0;
  return std::round(std::clamp(axis, -1.0f, 1.0f) * kAxisSteps) / kAxisSteps;
}

RiderSteps::Record RiderSteps::Encode(const RiderInput& in, bool standing) {
  auto q = [](float v) { return static_cast<int32_t>(std::lround(Quantise(v) * kAxisSteps)); };
  int32_t flags = standing ? kStanding : 0;
  if (in.lookBack) flags |= kLookBack;
  if (in.jump) flags |= kJump;
  if (in.pause) flags |= kPause;
  if (in.resume) flags |= kResume;
  if (in.restart) flags |= kRestart;
  if (in.home) flags |= kHome;
  if (in.next) flags |= kNext;
  return {q(in.steer), q(in.lean) - q(in.steer), q(in.brake), flags};
}

RiderInput RiderSteps::Decode(std::span<const int32_t> r) {
  auto axis = [](int64_t v) { return std::clamp(static_cast<float>(v) / kAxisSteps, -1.0f, 1.0f); };
  RiderInput in;
  if (r.size() < kFields) return in;
  in.steer = axis(r[0]);
  in.lean = axis(static_cast<int64_t>(r[0]) + r[1]);
  in.brake = std::max(0.0f, axis(r[2]));
  const int32_t f = r[3];
  in.lookBack = f & kLookBack;
  in.jump = f & kJump;
  in.pause = f & kPause;
  in.resume = f & kResume;
  in.restart = f & kRestart;
  in.home = f & kHome;
  in.next = f & kNext;
  return in;
}

// The keys, the pad and the touch steering buttons (through the
// "Horizontal" and "Vertical" axes) and the tilt.
void RiderSteps::Sample(const kv::Input& in, double dt) {
  RiderInput& p = RiderControls::pending;
  const float h = std::clamp(in.GetAxis("Horizontal"), -1.0f, 1.0f);
  const float v = in.GetAxis("Vertical");
  if (dt > 0) {
    // Tilt filter: back to straight inside the dead zone, towards the tilt outside it.
    const float a = in.acceleration().x;
    const bool dead = a > -kTiltDeadZone && a < kTiltDeadZone;
    const float target = dead ? 0.0f : a * kTiltGain;
    const float k = std::clamp(static_cast<float>(dt) * (dead ? kTiltReturnRate : kTiltFollowRate), 0.0f, 1.0f);
    RiderControls::tilt += (target - RiderControls::tilt) * k;
  }
  p.lean = h;
  // On phones the tilt steers and the axis only leans the rider.
  p.steer = in.IsPhone() ? RiderControls::tilt : h;
  p.brake = v < 0 ? std::min(-v, 1.0f) : 0.0f;
}

void RiderSteps::InputStep(kv::World& w) {
  const bool fixed = w.time().inFixedStep;
  if (const kv::Input* in = w.service<kv::Input>(); in && !RiderControls::autopilot)
    Sample(*in, fixed ? w.time().fixedDeltaTime : 0.0);
  RiderInput step = RiderControls::pending;
  step.ClearPresses();
  step.lookBack = false;
  if (kv::ReplayPlayer* player = w.service<kv::ReplayPlayer>()) {
    if (!checkedContent_) {
      checkedContent_ = true;
      const uint64_t recorded = player->data().header.contentHash, here = kv::ContentHash(w.scenes().contentRoot());
      if (recorded != here) {
        char text[96];
        std::snprintf(text, sizeof text, "(content %016llx; this game has %016llx)",
                      static_cast<unsigned long long>(recorded), static_cast<unsigned long long>(here));
        w.ReportContentError("replay: the race was recorded on other game content " + std::string(text));
      }
    }
    Record r{};
    step = player->Next(r) ? Decode(r) : RiderInput{};
    Or(replayed_, step);
  }
  RiderControls::current.steer = Quantise(step.steer);
  RiderControls::current.lean = Quantise(step.lean);
  RiderControls::current.brake = std::max(0.0f, Quantise(step.brake));
  kv::ReplayRecorder* recorder = w.service<kv::ReplayRecorder>();
  const bool taping = tape_ && tape_->taping();
  if (recorder || taping) {
    last_ = Encode(Merge(RiderControls::current, RiderInput{}), !fixed);
    if (recorder) recorder->Record(last_), recorded_ = true;
    if (taping) tape_->Record(last_), taped_ = true;
  }
}

void RiderSteps::AfterUpdate(kv::World& w) {
  RiderInput presses;
  if (w.service<kv::ReplayPlayer>()) {
    presses = replayed_;
  } else {
    presses = RiderControls::pending;
    presses.lookBack = RiderControls::lookBackHolds != 0;
  }
  RiderControls::pending.ClearPresses();
  replayed_ = RiderInput{};
  presses.steer = presses.lean = presses.brake = 0;
  kv::ReplayRecorder* recorder = recorded_ ? w.service<kv::ReplayRecorder>() : nullptr;
  const bool taping = taped_ && tape_->taping();
  if (recorder || taping) {
    // The frame's presses go with its last step.
    const Record mine = Encode(presses, false);
    last_[3] |= mine[3];
    if (recorder) recorder->AmendLast(last_);
    if (taping) tape_->AmendLast(last_);
  }
  RiderControls::current = Merge(RiderControls::current, presses);
  Act(w, presses);
}

void RiderSteps::SceneLoaded(kv::World&) {
  // The buttons and keys that held the rear view are gone with their scene.
  RiderControls::lookBackHolds = 0;
  lookBack_ = false;
}

void RiderSteps::Act(kv::World& w, const RiderInput& p) {
  if (p.lookBack != lookBack_) {
    lookBack_ = p.lookBack;
    MonitorState::backCam = p.lookBack;
  }
  if (p.pause) ButtonResponder::PauseRace(w);
  if (p.resume) {
    if (Constant_Init::gameState == GameState::kCrashed) Continue(w);
    else ButtonResponder::Perform(w, ButtonResponder::kResume);
  }
  if (p.restart) {
    if (ButtonHandler* alert = ShownAlert(w)) alert->onRestart();
    else ButtonResponder::Perform(w, ButtonResponder::kRestart);
  }
  if (p.home) {
    if (ButtonHandler* alert = ShownAlert(w)) alert->onHome();
    else ButtonResponder::Perform(w, ButtonResponder::kHome);
  }
  if (p.next) ButtonResponder::Perform(w, ButtonResponder::kNext);
}

}  // namespace kelvane
