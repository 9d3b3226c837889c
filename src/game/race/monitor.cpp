/*
 * Keeps the overlay in step with two static values, alertStatus and gameStatus, which other code
 * sets and Update reads every frame to show or hide the panels. One instance survives scene
 * changes and is reached through delegateObject; later copies destroy themselves in Awake. The two
 * door frames slide over the screen and away again, and closing them calls afterClose at the end.
 * ParticleSpawnPoint objects store the places where playParticleEffect puts the confetti, so they
 * must have started before it is called.
 */
#include "game/race/monitor.h"

#include "game/state/keys.h"
#include "platform/analytics/analytics.h"
#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/graphics/graphics.h"
#include "platform/tween/tweens.h"
#include "platform/ui/widgets.h"

namespace kelvane {
namespace {

// This helper and the two below accept null, so a panel that was not assigned is simply skipped.
void Show(kv::Transform* t, bool on) {
  if (t) t->gameObject().SetActive(on);
}
void Enable(kv::Text* t, bool on) {
  if (t) t->SetEnabled(on);
}
void ShowObjectOf(kv::Component* c, bool on) {
  if (c) c->gameObject().SetActive(on);
}

}  // namespace

void Monitor::Reflect(kv::Fields<Monitor>& f) {
  f.Add("loadingBg", &Monitor::loadingBg)
      .Add("loadingText", &Monitor::loadingText)
      .Add("blackBg", &Monitor::blackBg)
      .Add("responseAlert", &Monitor::responseAlert)
      .Add("responseAlert222", &Monitor::responseAlert222)
      .Add("gameplayInterface", &Monitor::gameplayInterface)
      .Add("pauseMenu", &Monitor::pauseMenu)
      .Add("gameWinMenu", &Monitor::gameWinMenu)
      .Add("gameLooseMenu", &Monitor::gameLooseMenu)
      .Add("wrongWay", &Monitor::wrongWay)
      .Add("saveNotice", &Monitor::saveNotice)
      .Add("isFrameHorizontal", &Monitor::isFrameHorizontal)
      .Add("leftFrame", &Monitor::leftFrame)
      .Add("rightFrame", &Monitor::rightFrame)
      .Add("confettiCentre", &Monitor::confettiCentre)
      .Add("confettiSides", &Monitor::confettiSides)
      .Add("textLevelNum", &Monitor::textLevelNum)
      .Add("jumpButton", &Monitor::jumpButton)
      .Add("textLevelName", &Monitor::textLevelName)
      .Add("textDisTime", &Monitor::textDisTime)
      .Add("textDisKnockOut", &Monitor::textDisKnockOut)
      .Add("textDisPosition", &Monitor::textDisPosition);
}

void Monitor::Awake() {
  ShowObjectOf(textDisTime, false);
  ShowObjectOf(textDisKnockOut, false);
  ShowObjectOf(textDisPosition, false);
  // A scene that brings its own Monitor ends up here while the first one lives. Returning before
  // delegateObject is set keeps the pointer on the survivor.
  if (isCreated) {
    world().Destroy(&gameObject());
    return;
  }
  world().DontDestroyOnLoad(&gameObject());
  isCreated = true;
  delegateObject = this;
}

void Monitor::OnDestroy() {
  // A duplicate destroyed in Awake also gets here; the check keeps it from clearing the survivor's
  // pointer and flag.
  if (delegateObject == this) {
    delegateObject = nullptr;
    isCreated = false;
  }
}

void Monitor::Start() {
  auto heightOf = [](kv::Text* t) { return t ? t->transform().position().y : 0.0f; };
  arrangedPos[1] = heightOf(textDisKnockOut);
  arrangedPos[2] = heightOf(textDisTime);
  arrangedPos[3] = heightOf(textDisPosition);
  // Sorts slots 1 to 3 from highest to lowest y: 100, 300, 200 becomes 300, 200, 100. A missing
  // text counts as height 0. Slot 0 takes no part.
  for (int i = 1; i <= 2; ++i)
    for (int j = i + 1; j <= 3; ++j)
      if (arrangedPos[i] < arrangedPos[j]) std::swap(arrangedPos[i], arrangedPos[j]);

  Enable(textLevelNum, false);
  alertStatus = AlertStatus::kNone;
  if (gameStatus == GameStatus::kRacing) gameStatus = GameStatus::kIdle;
  Show(gameplayInterface, false);
  Show(pauseMenu, false);
  Show(gameWinMenu, false);
  Show(gameLooseMenu, false);
  ShowObjectOf(wrongWay, false);
  // Taken before any pop-up, because PopUp sets the alert's scale to zero. Both alerts grow to
  // this one scale, including responseAlert222.
  if (responseAlert) alertNewScale = responseAlert->localScale();

  kv::Store& store = world().store();
  lapCount = store.GetInt(keys::kLapCount, keys::kLapCountDefault);
  isEffectsOn = store.GetInt(keys::kEffects, 0);
  openDoor();
  // Zeroes the counters only on the first run; the flag written afterwards keeps later starts from
  // wiping what has been counted.
  if (store.GetInt(keys::kFirstTimeFlag, 0) == 0) {
    for (const char* k : {keys::kCrashCount, keys::kOvertakeCount, keys::kCrashOtherCarsCount,
                          keys::kNumberOneSecondsCount, keys::kSkidSecondsCount})
      store.SetInt(k, 0);
    store.SetInt(keys::kFirstTimeFlag, 1);
  }
  oneOnOn_Flag = OneOnOne::kNobody;
}

void Monitor::PopUp(kv::Transform* alert, bool completeWhenPaused) {
  Show(loadingBg, false);
  Enable(loadingText, false);
  Show(blackBg, true);
  // Comparing with the requested alert shows that one and hides the other in the same step.
  Show(responseAlert, alert == responseAlert);
  Show(responseAlert222, alert == responseAlert222);
  if (!alert) return;
  alert->SetLocalScale(kv::Vec3(0));
  kv::Tweens* tweens = world().service<kv::Tweens>();
  if (tweens) tweens->ScaleTo(alert->gameObject(), alertNewScale, 0.5).Ease(kv::Ease::kOutBack);
  // While the game is slowed, as in a pause at a time scale of 0.001, the alert takes its full
  // size at once instead of easing in. The tween has to be stopped first, or it would go on
  // changing the scale set here.
  if (completeWhenPaused && time().timeScale < 0.5) {
    if (tweens) tweens->Stop(alert->gameObject());
    alert->SetLocalScale(alertNewScale);
  } else if (!tweens) {
    alert->SetLocalScale(alertNewScale);
  }
}

void Monitor::ReportComplete() {
  // Update calls this on every frame that the status stays at kWon or kLost, and the flag limits
  // it to one event per result.
  if (completeReported_) return;
  completeReported_ = true;
  if (auto* a = world().service<kv::Analytics>())
    a->AddProgressionEvent(kv::ProgressionStatus::kComplete, world().scenes().active().name);
}

void Monitor::Update() {
  // Over every screen, the race's panels and the menus alike.
  if (saveNotice) {
    const bool failing = world().store().SaveFailing();
    // Switches the notice only when the store's state has changed, not on every frame.
    if (saveNotice->gameObject().activeSelf() != failing) saveNotice->gameObject().SetActive(failing);
  }
  if (alertStatus == AlertStatus::kNone) {
    Show(blackBg, false);
    Show(responseAlert, false);
    Show(responseAlert222, false);
    Show(loadingBg, false);
    Enable(loadingText, false);
  }
  if (alertStatus == AlertStatus::kLoading) {
    Show(blackBg, false);
    Show(responseAlert, false);
    Show(responseAlert222, false);
    Show(loadingBg, true);
    Enable(loadingText, true);
  }
  if (alertStatus == AlertStatus::kShowFirst) {
    PopUp(responseAlert, true);
    // Moving on to kFirstUp makes the pop-up run once. If the status stayed at kShowFirst, each
    // frame would set the scale back to zero and the alert would never grow. The second alert
    // works the same way.
    alertStatus = AlertStatus::kFirstUp;
  }
  if (alertStatus == AlertStatus::kShowSecond) {
    PopUp(responseAlert222, false);
    alertStatus = AlertStatus::kSecondUp;
  }
  // The rest of the method works from this one reading, so a change made to gameStatus on the way
  // counts from the next frame.
  const int s = gameStatus;
  // A race scene that starts behind closed doors (Restart or Retry from the
  // crash alert, the pause menu or a result panel) opens them, and so does a
  // result panel of a race that was decided while the rider was down.
  if ((s == GameStatus::kRaceLoaded || s == GameStatus::kWon || s == GameStatus::kLost) && !doorsOpen_) openDoor();
  // Allows the next result to be reported, but only once the status has left all four result
  // values. Going from kWon to kWonResultsShown therefore does not send a second event.
  if (s != GameStatus::kWon && s != GameStatus::kWonResultsShown && s != GameStatus::kLost &&
      s != GameStatus::kLostResultsShown)
    completeReported_ = false;
  if (s == GameStatus::kIdle) {
    Show(gameplayInterface, false);
    Show(pauseMenu, false);
    Show(gameWinMenu, false);
    Show(gameLooseMenu, false);
    Show(blackBg, false);
  }
  if (s == GameStatus::kRaceLoaded || s == GameStatus::kCountdown || s == GameStatus::kRacing) {
    Show(gameplayInterface, true);
    Show(pauseMenu, false);
    Show(gameWinMenu, false);
    Show(gameLooseMenu, false);
    Show(blackBg, false);
  }
  // Unlike the idle, race and result blocks, this one leaves blackBg as it is.
  if (s == GameStatus::kPaused) {
    Show(gameplayInterface, false);
    Show(pauseMenu, true);
    Show(gameWinMenu, false);
    Show(gameLooseMenu, false);
  }
  // Once the status moves on to kWonResultsShown no block matches, so the panels stay as they were
  // set here. The same goes for kLost and kLostResultsShown.
  if (s == GameStatus::kWon) {
    Show(gameplayInterface, false);
    Show(pauseMenu, false);
    Show(gameWinMenu, true);
    Show(gameLooseMenu, false);
    Show(blackBg, true);
    ReportComplete();
  }
  if (s == GameStatus::kLost) {
    Show(gameplayInterface, false);
    Show(pauseMenu, false);
    Show(gameWinMenu, false);
    Show(gameLooseMenu, true);
    Show(blackBg, true);
    ReportComplete();
  }
}

void Monitor::openDoor() {
  kv::Tweens* tweens = world().service<kv::Tweens>();
  if (tweens) {
    // A frame may still be sliding from closeDoor; stopping it keeps the two moves from competing.
    if (leftFrame) tweens->Stop(leftFrame->gameObject());
    if (rightFrame) tweens->Stop(rightFrame->gameObject());
  }
  // Undoes what closeDoor did to a running race. Any other status passes through both methods
  // unchanged.
  if (gameStatus == GameStatus::kDoorsClosed) gameStatus = GameStatus::kRacing;
  doorsOpen_ = true;
  const kv::Vec3 m = transform().position();
  const kv::Vec2 screen = kv::ScreenSize(world());
  // The open places lie one full screen away from this object on either side: with x at 400 and a
  // screen 800 wide, the frames go to -400 and 1200. When isFrameHorizontal is false they part up
  // and down by the screen's height.
  const kv::Vec3 left = isFrameHorizontal ? kv::Vec3(m.x - screen.x, m.y, m.z) : kv::Vec3(m.x, m.y + screen.y, m.z);
  const kv::Vec3 right = isFrameHorizontal ? kv::Vec3(m.x + screen.x, m.y, m.z) : kv::Vec3(m.x, m.y - screen.y, m.z);
  auto move = [&](kv::Transform* frame, const kv::Vec3& to) {
    if (!frame) return;
    if (tweens) tweens->MoveTo(frame->gameObject(), to, 0.5).Ease(kv::Ease::kInSine);
    else frame->SetPosition(to);
  };
  move(leftFrame, left);
  move(rightFrame, right);
}

void Monitor::closeDoor() {
  kv::Tweens* tweens = world().service<kv::Tweens>();
  if (tweens) {
    if (leftFrame) tweens->Stop(leftFrame->gameObject());
    if (rightFrame) tweens->Stop(rightFrame->gameObject());
  }
  if (gameStatus == GameStatus::kRacing) gameStatus = GameStatus::kDoorsClosed;
  doorsOpen_ = false;
  const kv::Vec2 screen = kv::ScreenSize(world());
  // Both frames close on the same point, the middle of the screen: 800 by 480 gives (400, 240).
  const kv::Vec3 centre(screen.x * 0.5f, screen.y * 0.5f, 0);
  if (leftFrame) {
    if (tweens) tweens->MoveTo(leftFrame->gameObject(), centre, 0.5).Ease(kv::Ease::kOutBounce);
    else leftFrame->SetPosition(centre);
  }
  if (rightFrame) {
    if (tweens) {
      // Only the right frame carries the callback, so afterClose runs once per closing and not
      // once per frame object. It depends on that frame: if rightFrame is not assigned, afterClose
      // is not called.
      tweens->MoveTo(rightFrame->gameObject(), centre, 0.5).Ease(kv::Ease::kOutBounce).OnComplete([this] {
        ++afterCloseCalls;
        afterClose();
      });
    } else {
      rightFrame->SetPosition(centre);
      ++afterCloseCalls;
      afterClose();
    }
  }
}

void Monitor::activateLoading() {
  // Callers must set alertStatus to kLoading first. The panels then change at once, without
  // waiting for the next Update, which would set the same ones.
  if (alertStatus != AlertStatus::kLoading) return;
  Show(blackBg, false);
  Show(responseAlert, false);
  Show(responseAlert222, false);
  Show(loadingBg, true);
  Enable(loadingText, true);
}

void Monitor::playParticleEffect(int left_rifgt_particle) {
  // Any value but 0 fires the confetti at both sides and sets playEffect to 2; 0 fires the single
  // one in the centre and sets it to 1.
  if (left_rifgt_particle != 0) {
    playEffect = 2;
    world().Instantiate(confettiSides, particlePosition_l, particleRotation_l);
    world().Instantiate(confettiSides, particlePosition_r, particleRotation_r);
  } else {
    playEffect = 1;
    world().Instantiate(confettiCentre, particlePosition, particleRotation);
  }
}

KV_REGISTER_COMPONENT(Monitor)

void ParticleSpawnPoint::Start() {
  const kv::Vec3 p = transform().position();
  const kv::Quat q = transform().rotation();
  const std::string& n = gameObject().name();
  // The object's name picks the slot and must match this spelling exactly. Any other name, even a
  // slightly different one, sets the centre point, and the last such object to start wins.
  if (n == "particle_left_spwanpoint") {
    Monitor::particlePosition_l = p;
    Monitor::particleRotation_l = q;
  } else if (n == "particle_right_spwanpoint") {
    Monitor::particlePosition_r = p;
    Monitor::particleRotation_r = q;
  } else {
    Monitor::particlePosition = p;
    Monitor::particleRotation = q;
  }
}

KV_REGISTER_COMPONENT(ParticleSpawnPoint)

}  // namespace kelvane
