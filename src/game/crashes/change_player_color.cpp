/*
 * Polls a shared knock-out flag and plays one label animation at a time. Update takes the request
 * and starts ShowMessage, whose `showing` mark holds back the next one until the label is hidden
 * again.
 */
#include "game/crashes/change_player_color.h"

#include "game/state/constant_init.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/tween/tweens.h"
#include "platform/ui/widgets.h"

namespace kelvane {

void ChangePlayerColor::Reflect(kv::Fields<ChangePlayerColor>& f) {
  f.Add("label_knockOut", &ChangePlayerColor::label_knockOut);
}

void ChangePlayerColor::Start() {
  if (!label_knockOut) return;
  // Stored before any message moves the label; each rise starts from here and returns here.
  rest_ = label_knockOut->transform().position();
  label_knockOut->gameObject().SetActive(false);
}

void ChangePlayerColor::Update() {
  if (!label_knockOut || showing || !Constant_Init::knockOut) return;
  // Cleared only once the label is free, so a request made during a message stays pending.
  Constant_Init::knockOut = false;
  StartCoroutine(ShowMessage());
}

kv::Routine ChangePlayerColor::ShowMessage() {
  showing = true;
  kv::GameObject& label = label_knockOut->gameObject();
  label.SetActive(true);
  label_knockOut->text = Constant_Init::knockedOutCarName;
  if (auto* tweens = world().service<kv::Tweens>())
    tweens->MoveTo(label, rest_ + kv::Vec3(0, kRise, 0), kShowFor).Ease(kv::Ease::kLinear);
  co_await kv::WaitForSeconds(kShowFor);
  // The tween is stopped before the reset so that it cannot move the label off its resting place
  // afterwards.
  if (auto* tweens = world().service<kv::Tweens>()) tweens->Stop(label);
  label.transform().SetPosition(rest_);
  label.SetActive(false);
  showing = false;
}

KV_REGISTER_COMPONENT(ChangePlayerColor)

}  // namespace kelvane
