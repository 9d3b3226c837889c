/*
 * Runs the countdown clock of timed races and the pop-up for added time. FixedUpdate takes one
 * unit off per step while racing, and ShowTime copies the result to the label and to
 * Constant_Strings, where the HUD reads it. When nothing is left the game state becomes kLost,
 * which buttoninput1 turns into the loss result. Two small components at the end switch on a text
 * or an image on request.
 */
#include "game/track/race_timer.h"

#include <cmath>

#include "game/localization/strings.h"
#include "game/menus/screen_adaptation.h"
#include "game/state/constant_init.h"
#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/graphics/graphics.h"
#include "platform/ui/widgets.h"

namespace kelvane {

TimeScript::TimeScript() = default;
// popup_ is filled by make_unique<AKLabel>, and destroying such a pointer needs the complete type,
// which is known here.
TimeScript::~TimeScript() = default;

void TimeScript::Reflect(kv::Fields<TimeScript>& f) {
  f.Add("min", &TimeScript::min)
      .Add("sec", &TimeScript::sec).Range(0, 59)
      .Add("monosec", &TimeScript::monosec).Range(0, 99)
      .Add("reintiliazetheValueofSec", &TimeScript::reintiliazetheValueofSec).Range(0, 59)
      .Add("level_wise_minute_Flag", &TimeScript::level_wise_minute_Flag)
      .Add("laps", &TimeScript::laps).Range(1, 99)
      .Add("addedTime", &TimeScript::addedTime).Range(0, 59)
      .Add("timePopUpLabel", &TimeScript::timePopUpLabel)
      .Add("textComponent", &TimeScript::textComponent);
}

void TimeScript::Start() {
  // Laps added in the menu get the time of a lap each.
  if (laps >= 1 && Constant_Init::noOfLaps > laps) {
    // Multiplying before dividing keeps the seconds: 1:30 for 2 laps, raced over 3, is 90 * 3 / 2
    // = 135, or 2:15. The test above also rules out a division by zero.
    const int32_t total = (min * 60 + sec) * Constant_Init::noOfLaps / laps;
    min = total / 60;
    sec = total % 60;
  }
  if (!textComponent) textComponent = gameObject().GetComponent<kv::Text>();
  // The clock's start is on show through the countdown, not an empty "Time :  :  :"
  // or the last race's time.
  ShowTime();
  const kv::Vec2 screen = kv::ScreenSize(world());
  // Integer arithmetic gives whole sizes: 26 on a screen 640 high, 43 on one of 1080.
  fontSize = static_cast<float>(static_cast<int>(screen.y) * 26 / 640);
  popupSize_ = fontSize;
  if (timePopUpLabel) {
    popup_ = std::make_unique<AKLabel>(world(), timePopUpLabel, -500, -500, 0, "S+100", fontSize);
    popup_->setColor(1, 1, 1, 1);
    popup_->setOpacity(255);
  }
  popupOpacity_ = 255;
}

void TimeScript::ShowTime() {
  if (textComponent)
    textComponent->text = "Time : " + std::to_string(min) + " : " + std::to_string(sec) + " : " + std::to_string(monosec);
  Constant_Strings::MINS = std::to_string(min);
  Constant_Strings::SECS = std::to_string(sec);
  Constant_Strings::MONOSECS = std::to_string(monosec);
}

// A second lasts a hundred calls, since monosec restarts at 100. Only the call that uses up the
// last unit goes on to the seconds and minutes below.
void TimeScript::timeScore() {
  --monosec;
  ShowTime();
  if (monosec > 0) return;
  --sec;
  if (sec >= addedTime) {
    sec -= addedTime;
    ++min;
    // Raised with the new minute, so that the borrow further down may take it off again.
    level_wise_minute_Flag = true;
  }
  if (sec >= 0) monosec = 100;
  // The borrow lowers the flag, so this function takes no further minute until the branch above
  // raises it.
  if (sec < 0 && level_wise_minute_Flag && min >= 1) {
    --min;
    sec = reintiliazetheValueofSec;
    monosec = 100;
    level_wise_minute_Flag = false;
  }
  // Out of time: no minute may be taken off, or there is none left to take.
  if (sec < 0 && (!level_wise_minute_Flag || min < 1)) {
    monosec = 0;
    sec = 0;
    // Only a running race can be lost, so a result already decided is not overwritten.
    if (Constant_Init::gameState == GameState::kRacing) Constant_Init::gameState = GameState::kLost;
  }
}

void TimeScript::FixedUpdate() {
  if (Constant_Init::gameState == GameState::kRacing) timeScore();
  if (increaseTime) {
    increaseTime = false;
    // The seconds may pass 59 here; timeScore deals with that when it next counts down a second.
    sec += 5;
  }
}

void TimeScript::Update() {
  if (!showAddedTime || !popup_) return;
  const kv::Vec2 screen = kv::ScreenSize(world());
  if (!popupBusy_) {
    popupBusy_ = true;
    popup_->setActive(true);
    popup_->setString(ConstantStrings::TimeBonus);
    popupPos_ = kv::Vec2(static_cast<float>(static_cast<int>(screen.x / 2)), screen.y / 2.5f);
  }
  const float dt = static_cast<float>(time().deltaTime);
  // The target is always 40 beyond the current position, so the label moves at a steady 160 units
  // a second instead of slowing down.
  popupPos_ = kv::math::Lerp(kv::Vec3(popupPos_, 0), kv::Vec3(popupPos_.x, popupPos_.y + 40, 0), 4 * dt);
  popup_->setPosition(popupPos_.x, popupPos_.y);
  // Truncation makes this a loss of 3 per frame, so the first fade from 255 takes 85 frames. Later
  // ones start at 250 and end at -1, hence the clamp below.
  popupOpacity_ = static_cast<int>(static_cast<float>(popupOpacity_) - 2.5f);
  popup_->setOpacity(std::max(popupOpacity_, 0));
  popupSize_ += screen.y * 0.8f / 640.0f;
  popup_->setSize(popupSize_);
  if (popupOpacity_ <= 0) {
    // Parks the label off screen and restores size and opacity, so the next bonus starts afresh.
    popupPos_ = kv::Vec2(-500, -500);
    popup_->setPosition(-500, -500);
    popupOpacity_ = 250;
    popup_->setOpacity(250);
    popupSize_ = fontSize;
    popup_->setSize(fontSize);
    popupBusy_ = false;
    popup_->setActive(false);
    showAddedTime = false;
  }
}

KV_REGISTER_COMPONENT(TimeScript)

void TimeGUI::Update() {
  // A one-shot request: clearing it lets other code hide the text again without this turning it
  // back on next frame.
  if (!timeEnable) return;
  timeEnable = false;
  if (auto* t = gameObject().GetComponent<kv::Text>()) t->SetEnabled(true);
}
KV_REGISTER_COMPONENT(TimeGUI)

void JumpGUI::Update() {
  if (!jumpEnable) return;
  jumpEnable = false;
  if (auto* r = gameObject().GetComponent<kv::RawImage>()) r->SetEnabled(true);
}
KV_REGISTER_COMPONENT(JumpGUI)

}  // namespace kelvane
