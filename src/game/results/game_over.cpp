/*
 * Two components animate text from shared race state. GameOver polls Monitor::gameStatus each
 * frame; on a win or a loss it clears the panel, starts the typing coroutine and moves the status
 * on to its "shown" value, so each result plays once. When the heading is typed, a self-restarting
 * tween blinks the description, and a win goes on to stars and badge. The times it reads were
 * stored by buttoninput1::wait() before that routine set the status. GuiTextUp_Down runs a single
 * coroutine from Start.
 */
#include "game/results/game_over.h"

#include "game/audio/effects_channel.h"
#include "game/localization/strings.h"
#include "game/race/monitor.h"
#include "game/results/race_time.h"
#include "game/state/constant_init.h"
#include "game/state/keys.h"
#include "game/track/race_start.h"
#include "platform/core/game_object.h"
#include "platform/core/scenes.h"
#include "platform/core/world.h"
#include "platform/graphics/graphics.h"
#include "platform/tween/tweens.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/widgets.h"

namespace kelvane {
namespace {

// Byte length of the UTF-8 character starting at s[i].
size_t CharLength(const std::string& s, size_t i) {
  // The lead byte gives the length: 0xC3 shifted right by 5 is 0x6, so two bytes. A stray byte
  // counts as one, so the typing loop moves on, and the result is cut to the bytes left in the
  // string.
  const unsigned char c = static_cast<unsigned char>(s[i]);
  const size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
  return std::min(n, s.size() - i);
}

}  // namespace

void GameOver::Reflect(kv::Fields<GameOver>& f) {
  f.Add("headingLabel", &GameOver::headingLabel)
      .Add("descriptionLabel", &GameOver::descriptionLabel)
      .Add("timeTaken", &GameOver::timeTaken)
      .Add("timeBest", &GameOver::timeBest)
      .Add("tickSound", &GameOver::tickSound)
      .Add("hitSound", &GameOver::hitSound)
      .Add("star_1", &GameOver::star_1)
      .Add("star_2", &GameOver::star_2)
      .Add("star_3", &GameOver::star_3)
      .Add("bestTimeBadge", &GameOver::bestTimeBadge);
}

// Holds only after a win: wait() sets kWon and raises LevelSelection with no wait between, so
// after winning level 4 the selection is 5 and this gives 4. The losing routine leaves the
// selection alone.
int GameOver::Level() const { return Constant_Init::LevelSelection - 1; }

void GameOver::Start() {
  // Taken before any animation runs, because the blink timer uses it as its target scale.
  actualScale = transform().localScale();
  resetAll();
}

void GameOver::resetAll() {
  // Typing must end before the strings are cleared, as the coroutine reads headingStr between its
  // waits.
  StopAllCoroutines();
  if (headingLabel) headingLabel->text.clear();
  if (descriptionLabel) {
    descriptionLabel->text.clear();
    // The blink toggles this flag, so starting from disabled makes its first call show the text.
    descriptionLabel->SetEnabled(false);
  }
  headingStr.clear();
  descriptionStr.clear();
  kv::Tweens* tw = world().service<kv::Tweens>();
  // The blink loop lives in a tween on this object, not in a coroutine, so it has to be stopped
  // separately.
  if (tw) tw->Stop(gameObject());
  // A panel without star_1 skips the badge as well; the other pictures may be missing one by one.
  if (star_1) {
    for (kv::Transform* t : {star_1, star_2, star_3, bestTimeBadge}) {
      if (!t) continue;
      if (tw) tw->Stop(t->gameObject());
      t->SetLocalScale(kv::Vec3(0, 0, 1));
    }
  }
}

void GameOver::Update() {
  if (Monitor::gameStatus == GameStatus::kWon) {
    resetAll();
    // In this mode descriptionStr stays empty from resetAll(), as it does for fourth place and
    // below in a normal race.
    if (Monitor::oneOnOn_Flag != 0) {
      headingStr = ScreenTexts::YOUWON;
    } else {
      headingStr = ConstantStrings::WINNER;
      const int place = Constant_Init::playerPosition;
      descriptionStr = place == 1   ? ConstantStrings::FIRST_PLACE
                       : place == 2 ? ConstantStrings::SECOND_PLACE
                       : place == 3 ? ConstantStrings::THIRD_PLACE
                                    : std::string();
    }
    StartCoroutine(typeTheText());
    setTimes();
    // Keeps this branch from running again next frame, and is the value typeTheText() looks for
    // before it shows stars.
    Monitor::gameStatus = GameStatus::kWonResultsShown;
  } else if (Monitor::gameStatus == GameStatus::kLost) {
    resetAll();
    headingStr = ConstantStrings::LOOSER;
    descriptionStr = ConstantStrings::TRY_NEXT_TIME;
    StartCoroutine(typeTheText());
    Monitor::gameStatus = GameStatus::kLostResultsShown;
  }
}

void GameOver::setTimes() {
  // The store already holds this run's time if it was a record. With an old best of 12600 and a
  // new time of 12507, the best reads 02:05:07 and the previous best 02:06:00.
  const int best = world().store().GetInt(keys::BestTime(Level()), 0);
  if (timeTaken) timeTaken->text = ConstantStrings::TIME_TAKEN + ": " + FormatRaceTime(Monitor::timeTaken);
  if (timeBest) {
    timeBest->text = ConstantStrings::BEST_TIME + ": " + FormatRaceTime(best);
    // A first win on a level stores 0 here, since there was no best to beat, and the line is left
    // out.
    if (Monitor::prevTimeTaken != 0)
      timeBest->text += "\n" + ConstantStrings::PREVIOUS_BEST_TIME + ": " + FormatRaceTime(Monitor::prevTimeTaken);
  }
}

kv::Routine GameOver::typeTheText() {
  // i counts bytes but moves by whole characters, so the label never gets half a UTF-8 character.
  // At 0.13 s each, six letters take about 0.78 s.
  for (size_t i = 0; i < headingStr.size();) {
    i += CharLength(headingStr, i);
    if (headingLabel) headingLabel->text = headingStr.substr(0, i);
    PlayOnEffectsChannel(tickSound);
    co_await kv::WaitForSeconds(0.13);
  }
  blinkDescriptionLabel();
  // A lost race ends here, with the description blinking and no stars.
  if (Monitor::gameStatus != GameStatus::kWonResultsShown) co_return;
  const int place = Constant_Init::playerPosition;
  // The stars add up: third place gets one, second two, first three, with 0.25 s between the
  // starts of their pops.
  if (place >= 1 && place <= 3) {
    pop(star_1);
    if (place <= 2) {
      co_await kv::WaitForSeconds(0.25);
      pop(star_2);
    }
    if (place == 1) {
      co_await kv::WaitForSeconds(0.25);
      pop(star_3);
    }
  }
  // wait() saves a new best before the panel shows, so equality means this run set or matched it.
  // The place plays no part.
  if (Monitor::timeTaken == world().store().GetInt(keys::BestTime(Level()), 0)) {
    co_await kv::WaitForSeconds(0.7);
    pop(bestTimeBadge);
  }
}

void GameOver::blinkDescriptionLabel() {
  if (descriptionLabel) {
    descriptionLabel->text = descriptionStr;
    descriptionLabel->SetEnabled(!descriptionLabel->enabled());
  }
  // A scale movement to where the panel already is serves as the 0.55 s timer.
  if (kv::Tweens* tw = world().service<kv::Tweens>())
    tw->ScaleTo(gameObject(), actualScale, 0.55).OnComplete([this] { blinkDescriptionLabel(); });
}

void GameOver::pop(kv::Transform* t) {
  if (!t) return;
  // Starts at five times its size and shrinks, so the picture seems to fall onto the panel; the
  // hit and shake wait for the landing.
  t->SetLocalScale(kv::Vec3(5, 5, 5));
  kv::Tweens* tw = world().service<kv::Tweens>();
  // The pop lands a little wide (1.1 across); z stays 1 so the picture keeps its depth order.
  if (!tw) {
    t->SetLocalScale(kv::Vec3(1.1f, 1, 1));
    vibrateSelf();
    return;
  }
  tw->ScaleTo(t->gameObject(), kv::Vec3(1.1f, 1, 1), 0.25).Ease(kv::Ease::kInSine).OnComplete([this] { vibrateSelf(); });
}

void GameOver::vibrateSelf() {
  PlayOnEffectsChannel(hitSound);
  if (kv::Tweens* tw = world().service<kv::Tweens>()) tw->Shake(gameObject(), kv::Vec3(5, -5, 0), 0.1);
}

KV_REGISTER_COMPONENT(GameOver)

// ---------------------------------------------------------------- level title

void GuiTextUp_Down::Start() {
  if (auto* r = gameObject().GetComponent<kv::RectTransform>()) rest_ = r->anchoredPosition;
  StartCoroutine(Drop());
}

kv::Routine GuiTextUp_Down::Drop() {
  kv::Text* text = gameObject().GetComponent<kv::Text>();
  auto* r = gameObject().GetComponent<kv::RectTransform>();
  if (!text || !r) co_return;
  // Laid out for a 480 x 320 screen: offsets in its pixels, scaled to this one
  // (the text is anchored at the bottom centre; y counts up from there).
  const kv::Vec2 screen = kv::ScreenSize(world());
  // On a 960 x 640 screen both factors are 2, so a y of 280 is placed at 560.
  const float w = screen.x / 480, h = screen.y / 320;
  const float x = rest_.x * w;
  auto place = [&](float y) { r->SetAnchoredPosition(kv::Vec2(x, y * h)); };
  text->SetEnabled(false);
  co_await kv::NextFrame();
  // The level's number (the scene list's index need not be it).
  const int level = LevelNumberOf(world().scenes().active().name);
  text->text = ConstantStrings::Level + "-  " + std::to_string(level > 0 ? level : world().scenes().active().buildIndex);
  text->SetEnabled(true);
  // One step per frame, so the drop's speed follows the frame rate; the lift below ends at 320,
  // the top edge of the reference screen.
  for (float y : {280.0f, 260.0f, 240.0f, 220.0f}) {
    place(y);
    co_await kv::NextFrame();
  }
  co_await kv::WaitForSeconds(1);
  for (float y : {220.0f, 240.0f, 260.0f, 280.0f, 300.0f, 320.0f}) {
    place(y);
    co_await kv::NextFrame();
  }
  text->SetEnabled(false);
}

KV_REGISTER_COMPONENT(GuiTextUp_Down)

}  // namespace kelvane
