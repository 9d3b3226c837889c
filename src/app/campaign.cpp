/*
 * Steps through the game's menus and races a little each frame, using injected mouse and key
 * input. Frame first completes a tap or key press already under way, then acts on the active
 * scene: a level goes to InRace, other screens get a tap, an arrow key or a scene load. Resume
 * sets the range from first_ to lastLevel_ on the first call, and a win in InRace moves next_ on.
 * Each way of ending goes through Finish, after which Frame returns false.
 */
#include "app/campaign.h"

#include <algorithm>
#include <cstdio>

#include "app/boot.h"
#include "game/crashes/hit_walls.h"
#include "game/crashes/respawn_player.h"
#include "game/menus/level_progress.h"
#include "game/menus/level_scroll.h"
#include "game/race/button_responder.h"
#include "game/race/crash_alert.h"
#include "game/race/monitor.h"
#include "game/results/race_time.h"
#include "game/state/constant_init.h"
#include "game/state/keys.h"
#include "game/track/race_start.h"
#include "game/vehicles/autopilot.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scenes.h"
#include "platform/core/store.h"

namespace kelvane {
namespace {

// tries_ goes up as a race starts, so the fifth loss finds it at 5 and there is no sixth race.
constexpr int kMaxTries = 5;

// The screen centre of the numbered button `number` that is showing, if any.
ButtonResponder* Shown(kv::World& w, int number) {
  for (ButtonResponder* b : w.FindObjectsOfType<ButtonResponder>())
    if (b->buttonNumber == number && b->gameObject().activeInHierarchy()) return b;
  // Null is a normal result: the race and main menu steps look again on a later frame, and other
  // screens load FirstScene instead.
  return nullptr;
}

kv::Vec2 At(const kv::Component* c) {
  const kv::Vec3 p = c->transform().position();
  return {p.x, p.y};
}

}  // namespace

// A tap takes three calls on three frames: move, press, release. Only the first call reads `at`;
// the others use tapAt_, so a target that moves does not turn the tap into a drag. Callers start
// it and ignore the result, because Frame makes the later calls.
bool Campaign::Tap(kv::Runner& r, kv::Vec2 at) {
  kv::Input& in = r.input();
  switch (pointer_) {
    case Pointer::kIdle:
      tapAt_ = at;
      in.InjectMouse(at);
      pointer_ = Pointer::kMoved;
      return false;
    case Pointer::kMoved:
      in.InjectMouse(tapAt_, 0, true);
      pointer_ = Pointer::kDown;
      return false;
    case Pointer::kDown:
      in.InjectMouse(tapAt_, 0, false);
      pointer_ = Pointer::kIdle;
      // Gives the screen time to react before anything is tapped again.
      waitFrames_ = 10;
      return true;
  }
  return true;
}

void Campaign::Finish(kv::Runner& r, const std::string& why) {
  done_ = true;
  failed_ = !why.empty();
  if (failed_) kv::Log("campaign: " + why);
  int stars = 0;
  for (int n = 1; n <= levels_; ++n) stars += r.world().store().GetInt(keys::Stars(n), 0);
  // Resuming at 4 with a last level of 6 gives levels=3. Progress already at 9 would give -2,
  // hence the floor of 0.
  std::printf("campaign: levels=%d won=%d stars=%d\n", std::max(0, lastLevel_ - first_ + 1), won_, stars);
  std::fflush(stdout);
}

bool Campaign::Resume(kv::Runner& r) {
  kv::World& w = r.world();
  levels_ = LevelCount(w.scenes());
  // With 10 levels in the build, a limit of 0 or 25 becomes 10.
  if (lastLevel_ <= 0 || lastLevel_ > levels_) lastLevel_ = levels_;
  if (levels_ == 0) {
    Finish(r, "the build has no levels");
    return false;
  }
  // A win unlocks the next level, so the first level whose next one is still
  // locked is the one a player would race now.
  kv::Store& store = w.store();
  // If the keys for levels 2 and 3 hold 1 and the key for 4 does not, the loop stops with next_ at
  // 3.
  next_ = 1;
  while (next_ <= levels_ && store.GetInt(keys::Mission(next_ + 1), 0) == 1) ++next_;
  first_ = next_;
  if (first_ > lastLevel_) {
    kv::Log("campaign: the saved progress is past level " + std::to_string(lastLevel_) + ": nothing to race");
    // The empty reason makes this a success: having nothing left to race is no failure.
    Finish(r, "");
    return false;
  }
  if (first_ > 1) kv::Log("campaign: the saved progress resumes at level " + std::to_string(first_));
  return true;
}

bool Campaign::InRace(kv::Runner& r) {
  kv::World& w = r.world();
  const int level = LevelNumberOf(w.scenes().active().name);
  // The id is compared, not the name, since a restarted level keeps its name. Counting tries
  // relies on a restart bringing a new id.
  if (w.scenes().active().id != sceneId_) {
    // A fresh race: the autopilot takes the bike.
    sceneId_ = w.scenes().active().id;
    reported_ = false;
    raced_ = false;
    raceStart_ = w.time().time;
    kv::GameObject* bike = w.Find("PlayerCar");
    if (!bike) {
      Finish(r, "level " + std::to_string(level) + " has no active PlayerCar");
      return false;
    }
    if (!bike->GetComponent<Autopilot>()) bike->AddComponent<Autopilot>()->goOnAfterCrash = true;
    ++tries_;
  }
  const int st = Monitor::gameStatus;
  // A result counts once this race has run (the last race's panel status lingers into the load).
  if (st == GameStatus::kCountdown || st == GameStatus::kRacing) raced_ = true;
  const bool won = raced_ && st == GameStatus::kWonResultsShown, lost = raced_ && st == GameStatus::kLostResultsShown;
  if (!won && !lost) {
    // The limit runs from the first frame in the scene until the results are showing, so the
    // countdown counts towards it.
    if (w.time().time - raceStart_ > raceLimit_) {
      Finish(r, "level " + std::to_string(level) + " did not finish in " + std::to_string(static_cast<int>(raceLimit_)) +
                    " s of game time");
      return false;
    }
    return true;
  }
  // The result stays up for many frames; this flag keeps the printed line, the win count and the
  // try check to once a race.
  if (!reported_) {
    reported_ = true;
    const int stars = w.store().GetInt(keys::Stars(level), 0);
    // After a loss the time is the clock in hundredths less timeTaken: 95.5 s with timeTaken at
    // 1200 gives 8350.
    std::printf("result: level=%d state=%s place=%d time=%s stars=%d\n", level, won ? "won" : "lost",
                Constant_Init::playerPosition,
                FormatRaceTime(won ? Monitor::timeTaken : static_cast<int>(w.time().time * 100) - Monitor::timeTaken)
                    .c_str(),
                stars);
    std::fflush(stdout);
    if (won) {
      ++won_;
      next_ = level + 1;
      tries_ = 0;
      // Winning the build's last level does not end here. Next is still tapped, and Frame finishes
      // once a scene that is no level is active, as next_ is then past lastLevel_.
      if (level == lastLevel_ && lastLevel_ < levels_) {
        // Asked to stop here: the win is stored, and Next would start the level after.
        Finish(r, "");
        return false;
      }
    } else if (tries_ >= kMaxTries) {
      Finish(r, "level " + std::to_string(level) + " lost " + std::to_string(kMaxTries) + " times");
      return false;
    }
    waitFrames_ = 60;  // let the panel type its heading, as a player would watch it
  }
  if (waitFrames_ > 0) {
    --waitFrames_;
    return true;
  }
  if (ButtonResponder* b = Shown(w, won ? 8 : 7)) Tap(r, At(b));
  return true;
}

bool Campaign::Frame(kv::Runner& r) {
  if (done_) return false;
  kv::World& w = r.world();
  if (levels_ == 0 && !Resume(r)) return false;
  // Comes before the look at the scene, so a press is released even if the scene changes in
  // between.
  if (pointer_ != Pointer::kIdle) {
    Tap(r, tapAt_);
    return true;
  }
  if (!heldKey_.empty()) {
    r.input().InjectKey(heldKey_, false);
    heldKey_.clear();
    return true;
  }
  const std::string& scene = w.scenes().active().name;
  if (LevelNumberOf(scene) > 0) return InRace(r);
  if (waitFrames_ > 0) {
    --waitFrames_;
    return true;
  }
  if (next_ > lastLevel_) {
    Finish(r, "");
    return false;
  }
  if (Monitor::alertStatus != AlertStatus::kNone) return true;  // the loading screen
  if (scene == "FirstScene") {
    if (ButtonResponder* play = Shown(w, 1)) Tap(r, At(play));
    return true;
  }
  if (scene == "AreaScene") {
    AkLevelScroll* strip = w.FindObjectOfType<AkLevelScroll>();
    if (!strip) return true;
    // The menus have no time limit, so a locked level ends the campaign here rather than being
    // tapped over and over.
    if (w.store().GetInt(keys::Mission(next_), 0) != 1) {
      Finish(r, "level " + std::to_string(next_) + " is still locked");
      return false;
    }
    // While the strip moves, its middle level and picture positions are still changing, so keys
    // and taps wait.
    const bool resting = strip->isTouched == 2 && strip->scrollingSpeed.x == 0;
    if (!resting) return true;
    const int middle = strip->MiddleLevel();
    // With 3 in the middle and next_ at 5, "right" is pressed for one frame, then the middle is
    // read afresh once the strip rests. Nothing depends on how far one press scrolls.
    if (middle != next_) {
      // Step the strip towards the level with the arrow keys.
      heldKey_ = middle < next_ ? "right" : "left";
      r.input().InjectKey(heldKey_, true);
      return true;
    }
    Tap(r, strip->PictureCentre(next_));
    return true;
  }
  // Any other screen: back to the main menu.
  if (ButtonResponder* home = Shown(w, 3)) Tap(r, At(home));
  else w.scenes().Load("FirstScene");
  return true;
}

}  // namespace kelvane
