#include "game/race/new_features.h"

#include "game/race/monitor.h"
#include "game/state/constant_init.h"
#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/ui/widgets.h"

namespace kelvane {

const char* ModeTitle(SelectLevelName mode) {
  switch (mode) {
    case SelectLevelName::oneOnOne: return "Head To Head";
    case SelectLevelName::fivePlayerRace: return "Multiplayer Rivalry";
    case SelectLevelName::knockOutRace: return "Survival Of The Fittest";
    case SelectLevelName::NitroBoost: return "Nitro Craze";
    case SelectLevelName::TimeTrial: return "Time Crunch";
    case SelectLevelName::ObstacleJumpRace: return "Hop Hurdles";
  }
  return nullptr;
}

void NewFeatures::Reflect(kv::Fields<NewFeatures>& f) {
  f.Add("selectLevelName", &NewFeatures::selectLevelName)
      .Add("jumpButton", &NewFeatures::jumpButton)
      .Add("display_knockOut", &NewFeatures::display_knockOut)
      .Add("display_Time", &NewFeatures::display_Time)
      .Add("display_Position", &NewFeatures::display_Position);
}

void NewFeatures::Awake() {
  delegateObj = this;
  Monitor::isOneOnOneRace = false;
  Monitor::isKnockOut = false;
}

void NewFeatures::OnDestroy() {
  if (delegateObj == this) delegateObj = nullptr;
}

void NewFeatures::Start() {
  Monitor::isOneOnOneRace = selectLevelName == SelectLevelName::oneOnOne;
  Monitor::isKnockOut = selectLevelName == SelectLevelName::knockOutRace;
  Monitor::knouckOutOpponent = 0;
  Monitor* m = Monitor::delegateObject;
  if (m) {
    auto toSlot = [](kv::Text* t, int slot) {
      if (!t) return;
      kv::Vec3 p = t->transform().position();
      p.y = Monitor::arrangedPos[static_cast<size_t>(slot)];
      t->transform().SetPosition(p);
    };
    kv::Text* texts[3] = {m->textDisKnockOut, m->textDisTime, m->textDisPosition};
    const bool shown[3] = {display_knockOut, display_Time, display_Position};
    for (int i = 0; i < 3; ++i) {
      toSlot(texts[i], i + 1);
      if (texts[i]) texts[i]->gameObject().SetActive(false);
    }
    // Stack the shown ones from the top slot down, in this fixed order.
    int slot = 1;
    for (int i = 0; i < 3; ++i) {
      if (!shown[i] || !texts[i]) continue;
      texts[i]->gameObject().SetActive(true);
      toSlot(texts[i], slot++);
    }
    if (const char* title = ModeTitle(selectLevelName); title && m->textLevelName) m->textLevelName->text = title;
    StartCoroutine(ShowLevelNumber());
    if (gameObject().name() == "PlayerCar" && m->jumpButton) m->jumpButton->gameObject().SetActive(jumpButton);
  }
}

kv::Routine NewFeatures::ShowLevelNumber() {
  Monitor* m = Monitor::delegateObject;
  if (!m || !m->textLevelNum) co_return;
  m->textLevelNum->SetEnabled(true);
  m->textLevelNum->text = "Level " + std::to_string(Constant_Init::LevelSelection);
  co_await kv::WaitForSeconds(4);
  if (Monitor::delegateObject && Monitor::delegateObject->textLevelNum) Monitor::delegateObject->textLevelNum->SetEnabled(false);
}

void NewFeatures::LateUpdate() {
  Monitor* m = Monitor::delegateObject;
  if (m && m->textDisKnockOut)
    m->textDisKnockOut->text =
        "knock Out : " + std::to_string(Monitor::knouckOutOpponent) + "/" + std::to_string(Monitor::totalOpponent);
}

KV_REGISTER_COMPONENT(NewFeatures)

}  // namespace kelvane
