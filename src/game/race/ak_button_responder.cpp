/*
 * Scales the button's own object on press and release. Both targets are worked out from
 * ActualScale and not from the current scale, so quick repeated presses cannot make the size
 * drift.
 */
#include "game/race/ak_button_responder.h"

#include "game/state/monitor_state.h"
#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/tween/tweens.h"

namespace kelvane {

void AkButtonResponder::Reflect(kv::Fields<AkButtonResponder>& f) {
  ReflectAk(f);
  f.Add("buttonNumber", &AkButtonResponder::buttonNumber).Range(0, 1000);
}

void AkButtonResponder::OnStart() {
  started_ = true;
  transform().SetLocalScale(ActualScale);
}

void AkButtonResponder::OnDisable() {
  // Before OnStart has run, ActualScale may not be taken yet, so the object keeps its scale.
  if (started_) transform().SetLocalScale(ActualScale);
}

void AkButtonResponder::Tween(const kv::Vec3& target) {
  if (kv::Tweens* t = world().service<kv::Tweens>()) {
    // A quick release can come while the press tween still runs; stopping it keeps two tweens off
    // one scale.
    t->Stop(gameObject());
    t->ScaleTo(gameObject(), target, kPressSeconds).Ease(kv::Ease::kLinear);
  } else {
    transform().SetLocalScale(target);
  }
}

void AkButtonResponder::OnButtonDown() {
  const int32_t a = MonitorState::alertStatus;
  if (a == AlertStatus::kShowSecond || a == AlertStatus::kSecondUp) return;
  if (zoomType == ZoomType::zoomIn) Tween(ActualScale * kZoomIn);
  else if (zoomType == ZoomType::zoomOut) Tween(ActualScale * kZoomOut);
}

void AkButtonResponder::OnButtonUp() {
  if (zoomType == ZoomType::zoomIn || zoomType == ZoomType::zoomOut) Tween(ActualScale);
}

KV_REGISTER_COMPONENT(AkButtonResponder)

}  // namespace kelvane
