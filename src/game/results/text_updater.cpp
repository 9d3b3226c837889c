/*
 * Each frame the label's text is rebuilt from shared values and compared with what it shows, and
 * only a difference is written. For the sliding numbers a difference also asks checkOnScreen() to
 * bring the text in; when that move ends, moveOut() sends it back to its parked place. isOnScreen
 * links the two and keeps further changes from restarting a slide-in under way.
 */
#include "game/results/text_updater.h"

#include "game/localization/strings.h"
#include "game/race/monitor.h"
#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/graphics/graphics.h"
#include "platform/tween/tweens.h"
#include "platform/ui/widgets.h"

namespace kelvane {

std::string stringIn00xxxFormat(int n) {
  const std::string s = std::to_string(n);
  // 42 gives "000042" and -5 gives "00000-5"; numbers of six digits or more come back unchanged.
  if (n > -10 && n < 10) return "00000" + s;
  if (n > -100 && n < 100) return "0000" + s;
  if (n > -1000 && n < 1000) return "000" + s;
  if (n > -10000 && n < 10000) return "00" + s;
  if (n > -100000 && n < 100000) return "0" + s;
  return s;
}

void AkTextUpdater::Reflect(kv::Fields<AkTextUpdater>& f) { f.Add("number", &AkTextUpdater::number).Range(0, 10000); }

float AkTextUpdater::HalfScreen() const { return kv::ScreenSize(world()).x * 0.5f; }

void AkTextUpdater::Start() {
  textComponent = gameObject().GetComponent<kv::Text>();
  ActualScale = transform().localScale();
  // Must be read before the shift below, since it is the place the text slides in to.
  ActualPosition = transform().position();
  if (Slides()) {
    isOnScreen = 0;
    // Parked half a screen width to the right, 960 pixels on a screen 1920 wide.
    transform().SetPosition(ActualPosition + kv::Vec3(HalfScreen(), 0, 0));
  }
  if (number == 1000 && textComponent) textComponent->text = "Select it";
}

std::string AkTextUpdater::BuildText() const {
  auto msText = [](int ms) { return std::to_string(ms / 1000) + ":" + std::to_string(ms % 1000); };
  // Seconds with one decimal and the unit, for the texts that stand still: "12.0 s".
  auto tenths = [](int ms) {
    // The tenth is cut, not rounded: 12980 ms reads 12.9.
    return std::to_string(ms / 1000) + "." + std::to_string(ms % 1000 / 100) + " " + ConstantStrings::SEC;
  };
  switch (number) {
    case 1: return ConstantStrings::WRONG_WAY;
    case 2: return ConstantStrings::LOADING + "...";
    case 3:
    case 13: return ConstantStrings::OVERTAKE_COUNT + ": " + std::to_string(Monitor::currentOvertakesCount);
    case 4:
    case 14: return ConstantStrings::ENEMIES_CRASHED + ": " + std::to_string(Monitor::currentEnemiesCrashCount);
    case 5:
      return ConstantStrings::NUMBER_ONE_DURATION + " (" + ConstantStrings::SEC + "): " +
             msText(Monitor::currentNumberOneSecondsCount);
    case 15: return ConstantStrings::NUMBER_ONE_DURATION + ": " + tenths(Monitor::currentNumberOneSecondsCount);
    case 6:
      return ConstantStrings::SKID_DURATION + " (" + ConstantStrings::SEC + "): " + msText(Monitor::currentSkidSecondsCount);
    case 16: return ConstantStrings::SKID_DURATION + ": " + tenths(Monitor::currentSkidSecondsCount);
    case 7:
    case 17: return ConstantStrings::CRASH_COUNT + ": " + std::to_string(Monitor::currentCrashCount);
    case 101: return Monitor::responseHeading;
    case 102: return Monitor::responseDescription;
    default: return {};
  }
}

void AkTextUpdater::Update() {
  if (!textComponent) return;
  // Must match the cases in BuildText(): a number let through without a case would have its label
  // wiped by the empty string. It also leaves the fixed text of number 1000 alone.
  const bool known = (number >= 1 && number <= 7) || (number >= 13 && number <= 17) || number == 101 || number == 102;
  if (!known) return;
  const std::string t = BuildText();
  if (t == textComponent->text) return;
  textComponent->text = t;
  if (Slides()) checkOnScreen();
}

void AkTextUpdater::checkOnScreen() {
  if (isOnScreen) return;
  // The crash count may also slide in outside racing, once there is a crash to show.
  if (!(Monitor::gameStatus == GameStatus::kRacing || (number == 7 && Monitor::currentCrashCount != 0))) return;
  kv::Tweens* tw = world().service<kv::Tweens>();
  // Set before the move starts, so a value that changes every frame updates the text without
  // restarting the slide. Without tweens the flag stays 1 and the text remains in place.
  isOnScreen = 1;
  if (!tw) {
    transform().SetPosition(ActualPosition);
    return;
  }
  // Cancels a slide-out still waiting or moving, so the two moves don't pull against each other.
  tw->Stop(gameObject());
  tw->MoveTo(gameObject(), ActualPosition, 0.7).Ease(kv::Ease::kOutBack).OnComplete([this] { moveOut(); });
}

void AkTextUpdater::moveOut() {
  kv::Tweens* tw = world().service<kv::Tweens>();
  // Cleared before the one-second hold, so a change during the hold or the way out can bring the
  // text back at once.
  isOnScreen = 0;
  if (!tw) return;
  tw->Stop(gameObject());
  // The target counts from the current position, which is ActualPosition after a finished
  // slide-in, so the text ends where Start() parked it.
  tw->MoveTo(gameObject(), transform().position() + kv::Vec3(HalfScreen(), 0, 0), 0.7)
      .Delay(1.0)
      .Ease(kv::Ease::kInBack);
}

void AkTextUpdater::scaleEffect(float scl) {
  kv::Tweens* tw = world().service<kv::Tweens>();
  if (!tw) return;
  // Both steps work from ActualScale, not the current scale, so repeated calls don't make the text
  // grow; 1.2 swells it by a fifth and returns in 0.2 s.
  tw->ScaleTo(gameObject(), ActualScale * scl, 0.1).Ease(kv::Ease::kInSine).OnComplete([this, tw] {
    tw->ScaleTo(gameObject(), ActualScale, 0.1).Ease(kv::Ease::kOutBack);
  });
}

KV_REGISTER_COMPONENT(AkTextUpdater)

}  // namespace kelvane
