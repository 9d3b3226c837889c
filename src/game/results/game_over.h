// The result panels' animation. GameOver fills the win or lose panel once it
// shows: it types the heading letter by letter with a tick, blinks the
// description, pops in one to three stars with a hit and a shake, writes the
// race time, the best time and a beaten previous best, and pops in the
// best-time badge when the race set a new best. The texts follow the chosen
// language. GuiTextUp_Down drops the level's title in from the top at the
// start of a race and lifts it out again.
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/registry.h"

namespace kv {
class Text;
class Transform;
}  // namespace kv

namespace kelvane {

class GameOver : public kv::Component {
  KV_COMPONENT(GameOver)
 public:
  kv::Text* headingLabel = nullptr;
  kv::Text* descriptionLabel = nullptr;
  kv::Text* timeTaken = nullptr;
  kv::Text* timeBest = nullptr;
  std::string tickSound = "ui_click";    // each typed letter
  std::string hitSound = "countdown_go";  // each star and the badge landing
  kv::Transform* star_1 = nullptr;
  kv::Transform* star_2 = nullptr;
  kv::Transform* star_3 = nullptr;
  kv::Transform* bestTimeBadge = nullptr;
  std::string headingStr, descriptionStr;
  kv::Vec3 actualScale{1};

  static void Reflect(kv::Fields<GameOver>& f);
  void Start() override;
  void Update() override;

  void resetAll();
  void setTimes();
  kv::Routine typeTheText();
  void blinkDescriptionLabel();
  void pop(kv::Transform* t);
  void vibrateSelf();

 private:
  int Level() const;  // the level just raced
};

class GuiTextUp_Down : public kv::Component {
  KV_COMPONENT(GuiTextUp_Down)
 public:
  static void Reflect(kv::Fields<GuiTextUp_Down>& f) { (void)f; }
  void Start() override;
  kv::Routine Drop();

 private:
  kv::Vec2 rest_{0};  // the text's anchored position in the layout
};

}  // namespace kelvane
