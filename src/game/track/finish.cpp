/*
 * Shows the start banner at first, then polls the player each frame until halfWay is set and swaps
 * the banners once.
 */
#include "game/track/finish.h"

#include "game/vehicles/car_user_control.h"
#include "platform/core/game_object.h"
#include "platform/core/world.h"

namespace kelvane {

void Finish::Reflect(kv::Fields<Finish>& f) {
  f.Add("start", &Finish::start).Add("finish", &Finish::finish).Add("player", &Finish::player);
}

void Finish::Start() {
  if (start) start->SetActive(true);
}

void Finish::Update() {
  if (swapped_) return;
  // Looked up again each frame until found, so the player may appear after this component.
  if (!player) player = world().FindObjectOfType<CarUserControl>();
  if (!player || !player->halfWay) return;
  swapped_ = true;
  if (start) start->SetActive(false);
  if (finish) finish->SetActive(true);
}

KV_REGISTER_COMPONENT(Finish)

}  // namespace kelvane
