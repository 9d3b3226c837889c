/*
 * Applies one level's race mode to the Monitor's static state and HUD, then keeps the HUD texts
 * current. Awake clears the two mode flags; Start sets them from selectLevelName and lays out the
 * texts, which needs Monitor::delegateObject to be set by then, or the HUD part is skipped. Start
 * also launches a coroutine that shows the level number for a while. LateUpdate refreshes the
 * counters from the static race state.
 */
#include "game/race/new_features.h"

#include "game/localization/strings.h"
#include "game/race/monitor.h"
#include "game/results/race_time.h"
#include "game/state/constant_init.h"
#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/ui/widgets.h"

namespace kelvane {

// Returns the address of the ScreenTexts string itself, so null can stand for "no title"; Start
// then leaves the text as it was.
const std::string* ModeTitle(SelectLevelName mode) {
  switch (mode) {
    case SelectLevelName::oneOnOne: return &ScreenTexts::MODE_ONE_ON_ONE;
    case SelectLevelName::fivePlayerRace: return &ScreenTexts::MODE_FIVE_RIDERS;
    case SelectLevelName::knockOutRace: return &ScreenTexts::MODE_KNOCK_OUT;
    case SelectLevelName::NitroBoost: return &ScreenTexts::MODE_NITRO;
    case SelectLevelName::TimeTrial: return &ScreenTexts::MODE_TIME_TRIAL;
    case SelectLevelName::ObstacleJumpRace: return &ScreenTexts::MODE_OBSTACLE_JUMP;
  }
  return nullptr;
}

void NewFeatures::Reflect(kv::Fields<NewFeatures>& f) {
  f.Add("selectLevelName", &NewFeatures::selectLevelName).Range(0, 5)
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
  // A newer instance may have registered itself in Awake already; its pointer must survive this
  // one's end.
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
      // Each text is first hidden and parked by index: knock-out in slot 1, time in 2, position in
      // 3.
      toSlot(texts[i], i + 1);
      if (texts[i]) texts[i]->gameObject().SetActive(false);
    }
    // Stack the shown ones from the top slot down, in this fixed order.
    int slot = 1;
    // With knock-out off and the other two on, time moves up to slot 1 and position to slot 2. A
    // hidden or null text uses up no slot.
    for (int i = 0; i < 3; ++i) {
      if (!shown[i] || !texts[i]) continue;
      texts[i]->gameObject().SetActive(true);
      toSlot(texts[i], slot++);
    }
    if (const std::string* title = ModeTitle(selectLevelName); title && m->textLevelName) m->textLevelName->text = *title;
    StartCoroutine(ShowLevelNumber());
    // Components on objects with another name leave the jump button as it is.
    if (gameObject().name() == "PlayerCar" && m->jumpButton) m->jumpButton->gameObject().SetActive(jumpButton);
  }
}

kv::Routine NewFeatures::ShowLevelNumber() {
  Monitor* m = Monitor::delegateObject;
  if (!m || !m->textLevelNum) co_return;
  m->textLevelNum->SetEnabled(true);
  m->textLevelNum->text = ConstantStrings::Level + std::to_string(Constant_Init::LevelSelection);
  co_await kv::WaitForSeconds(4);
  // Looked up again because the monitor may have been destroyed during the wait, which would leave
  // m dangling.
  if (Monitor::delegateObject && Monitor::delegateObject->textLevelNum) Monitor::delegateObject->textLevelNum->SetEnabled(false);
}

int32_t NewFeatures::RaceClock() {
  // Runs from the go step to the result; stands still before and after.
  const int gs = Constant_Init::gameState;
  // timeTaken is taken off in hundredths: at 75.5 s with timeTaken 7000, the clock reads 7550 -
  // 7000 = 550, or 5.50 s. States outside both tests keep the last value.
  if (gs == GameState::kRacing || gs == GameState::kCrashing || gs == GameState::kCrashed)
    clock_ = static_cast<int32_t>(time().time * 100) - Monitor::timeTaken;
  if (gs == GameState::kNotStarted) clock_ = 0;
  return clock_;
}

void NewFeatures::LateUpdate() {
  Monitor* m = Monitor::delegateObject;
  if (m && m->textDisKnockOut)
    m->textDisKnockOut->text = ScreenTexts::KNOCK_OUT + " : " + std::to_string(Monitor::knouckOutOpponent) + "/" +
                               std::to_string(Monitor::totalOpponent);
  // The time and place texts a level may choose to show (the race clock, the place).
  if (m && m->textDisTime && m->textDisTime->gameObject().activeSelf())
    m->textDisTime->text = ScreenTexts::TIME + " : " + FormatRaceTime(RaceClock());
  // While the place is greater than the number of cars, the old text stays, so "3/2" is not shown.
  if (m && m->textDisPosition && m->textDisPosition->gameObject().activeSelf() &&
      Constant_Init::noOfCars >= Constant_Init::playerPosition)
    m->textDisPosition->text = ConstantStrings::POSITION + " : " + std::to_string(Constant_Init::playerPosition) + "/" +
                               std::to_string(Constant_Init::noOfCars);
}

KV_REGISTER_COMPONENT(NewFeatures)

}  // namespace kelvane
