/*
 * Shows promotions from three shared frames in turn. A slot instantiates the canvas if none
 * exists; the canvas outlives scene loads and publishes its frames in a static array. The slot
 * listens for adReadyEvent and runs changeAD, which advances ShowAdNumber, lays a frame over the
 * slot and schedules itself again. Canvas and slot share static flags: isAdActive lets the
 * rotation go on, showingAds marks that adReady has started it, and isAdReadyStatic that a slot
 * has shown something. Frames and buttons out of turn are parked far away.
 */
#include "game/services/app_promo_display.h"

#include "game/promotion/app_promo_button.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/gif/gif.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/widgets.h"

namespace kelvane {
namespace {

const kv::Vec3 kParked{3453, 3453, 3455};

// Null for an index outside 0 to 2 and for a place no canvas has filled, so callers test the
// result.
AppPromoFrame* Frame(int i) {
  if (i < 0 || i > 2) return nullptr;
  return AppPromoTransform::appPromoFramesStatic[static_cast<size_t>(i)];
}

void Size(kv::Component* c, float w, float h) {
  if (!c) return;
  if (auto* r = c->gameObject().GetComponent<kv::RectTransform>()) r->SetSize({w, h});
}
void Size(kv::GameObject* o, float w, float h) {
  if (auto* r = o ? o->GetComponent<kv::RectTransform>() : nullptr) r->SetSize({w, h});
}
void Park(kv::Component* c) {
  if (c) c->transform().SetLocalPosition(kParked);
}
void Park(kv::GameObject* o) {
  if (o) o->transform().SetLocalPosition(kParked);
}
void Place(kv::Component* c, const kv::Vec3& local) {
  if (c) c->transform().SetLocalPosition(local);
}
void Place(kv::GameObject* o, const kv::Vec3& local) {
  if (o) o->transform().SetLocalPosition(local);
}

// A slot shows promotions at its own size; the canvas's anchors at the canvas's.
kv::Vec2 CanvasSize();
// Until setFrame has measured a slot with a real extent, the canvas's frame size is used, or 220
// by 150 without a canvas.
kv::Vec2 SlotSize() {
  if (AppPromoTransform::width > 0 && AppPromoTransform::height > 0)
    return {AppPromoTransform::width, AppPromoTransform::height};
  return CanvasSize();
}
kv::Vec2 CanvasSize() {
  if (AppPromoCanvas::instance) return {AppPromoCanvas::instance->frameWidth, AppPromoCanvas::instance->frameHeight};
  return {220, 150};
}

bool CanvasLive() { return AppPromoCanvas::instance && AppPromoCanvas::instance->gameObject().activeInHierarchy(); }

}  // namespace

// ---- frame ----

AppPromoButton* AppPromoFrame::button() const {
  for (kv::Transform* c : transform().children())
    if (auto* b = c->gameObject().GetComponent<AppPromoButton>()) return b;
  return nullptr;
}

bool AppPromoFrame::ready() const {
  AppPromoButton* b = button();
  if (!b) return false;
  const kv::GifPlayer* p = b->portraitPlayer();
  const kv::GifPlayer* l = b->landscapePlayer();
  // One player is enough, because a GIF is loaded only into the player of its layout.
  return (p && p->ready()) || (l && l->ready());
}

KV_REGISTER_COMPONENT(AppPromoFrame)

// ---- canvas ----

void AppPromoCanvas::Reflect(kv::Fields<AppPromoCanvas>& f) {
  f.Add("gameMainTransform", &AppPromoCanvas::gameMainTransform)
      .Add("gamePauseTransform", &AppPromoCanvas::gamePauseTransform)
      .Add("gameWonTransform", &AppPromoCanvas::gameWonTransform)
      .Add("gameLostTransform", &AppPromoCanvas::gameLostTransform)
      .Add("gameCrashTransform", &AppPromoCanvas::gameCrashTransform)
      .Add("appPromoFrames", &AppPromoCanvas::appPromoFrames)
      .Add("frameWidth", &AppPromoCanvas::frameWidth)
      .Add("frameHeight", &AppPromoCanvas::frameHeight);
}

void AppPromoCanvas::Awake() {
  // A second canvas removes itself and returns before it can replace the instance or the published
  // frames.
  if (instance && instance != this) {
    world().Destroy(&gameObject());
    return;
  }
  instance = this;
  world().DontDestroyOnLoad(&gameObject());
  if (!AppPromoTransform::appPromoFramesStatic[0])
    for (size_t i = 0; i < 3 && i < appPromoFrames.size(); ++i) AppPromoTransform::appPromoFramesStatic[i] = appPromoFrames[i];
  for (AppPromoFrame* fr : appPromoFrames) Park(fr);
}

void AppPromoCanvas::OnDestroy() {
  // The duplicate that removed itself also gets here and must not clear the statics of the canvas
  // in use.
  if (instance != this) return;
  instance = nullptr;
  AppPromoTransform::appPromoFramesStatic = {};
}

// Moves the buttons, not their frames, so a frame can stay in place while its button is out of
// sight until LayOut resets it.
void AppPromoCanvas::ParkButtons(bool worldSpace) {
  for (int i = 0; i < 3; ++i)
    if (AppPromoFrame* fr = Frame(i))
      if (AppPromoButton* b = fr->button()) {
        if (worldSpace)
          b->transform().SetPosition(kParked);
        else
          Park(b);
      }
}

void AppPromoCanvas::ActivatePictures(int i) {
  AppPromoFrame* fr = Frame(i);
  if (AppPromoButton* b = fr ? fr->button() : nullptr) b->ShowPictures();
}

void AppPromoCanvas::LayOut(int i, const kv::Vec3& at, kv::Vec2 s) {
  AppPromoFrame* fr = Frame(i);
  AppPromoButton* b = fr ? fr->button() : nullptr;
  if (!b) return;
  // With s of 300 by 150, H2 is 100: the portrait picture is 200 by 150, the landscape one 300 by
  // 100, and their backgrounds 240 by 184.5 and 330 by 135, lowered by 3 and 2.
  const float W = s.x, H = s.y, H2 = H - H / 3;
  Size(fr, W, H);
  // Only the frame gets a world position. The parts return to local offsets at or near zero, which
  // also undoes earlier parking.
  fr->transform().SetPosition(at);
  Size(b, W, H);
  Place(b, kv::Vec3(0));
  Size(b->portraitButton, W - W / 3, H);
  Place(b->portraitButton, kv::Vec3(0));
  Size(b->LandScapeButton, W, H2);
  Place(b->LandScapeButton, kv::Vec3(0));
  Size(b->RimagePortrait, W - W / 3, H);
  Place(b->RimagePortrait, kv::Vec3(0));
  Size(b->RimageLandScape, W, H2);
  Place(b->RimageLandScape, kv::Vec3(0));
  Size(b->RimageLandScapeBackground, 1.1f * W, 1.35f * H2);
  Place(b->RimageLandScapeBackground, kv::Vec3(0, -(1.08f * H2 - H2) * 0.25f, 0));
  Size(b->RimagePortraitBackground, 1.2f * (W - W / 3), 1.23f * H);
  Place(b->RimagePortraitBackground, kv::Vec3(0, -(1.12f * H2 - H2) * 0.25f, 0));
}

void AppPromoCanvas::HideAd() {
  kv::Log("promotion frames: " + std::to_string(appPromoFrames.size()));
  for (AppPromoFrame* fr : appPromoFrames) Park(fr);
  // Once a slot has shown a promotion the canvas can be switched off. Before that it stays active,
  // and the flag makes the slot's adReady and changeAD skip their own hiding.
  if (AppPromoTransform::isAdReadyStatic)
    gameObject().SetActive(false);
  else
    AppPromoTransform::hideAfterAdReady = true;
}

void AppPromoCanvas::ShowAd(kv::Transform* adTransform) {
  HideAd();
  // Clearing isAdActive ends the slot's rotation at its next step, so the two do not compete for
  // the frames. The canvas must be active again before the routine starts, as changeAD gives up on
  // an inactive one.
  AppPromoTransform::isAdActive = false;
  gameObject().SetActive(true);
  isAdShowing = false;
  StartCoroutine(changeAD(AppPromoTransform::ShowAdNumber, 0, adTransform));
}

kv::Routine AppPromoCanvas::changeAD(int, double delay, kv::Transform* adTransform) {
  if (delay > 0) co_await kv::WaitForSecondsRealtime(delay);
  if (AppPromoTransform::isAdActive || isAdShowing) co_return;
  isAdShowing = true;
  AppPromoTransform::ShowAdNumber = (AppPromoTransform::ShowAdNumber + 1) % 3;
  const int i = AppPromoTransform::ShowAdNumber;
  if (!gameObject().activeInHierarchy()) co_return;
  ParkButtons(true);
  AppPromoFrame* fr = Frame(i);
  if (fr && fr->ready() && adTransform) {
    ActivatePictures(i);
    LayOut(i, adTransform->position(), CanvasSize());
    if (AppPromoButton* b = fr->button()) b->IncreaseImpressionCount();
  } else if (fr && fr->button()) {
    // The frame in turn has no picture ready, or no target was given: its picture is fetched again
    // and nothing is displayed for this request.
    AppPromoButton* b = fr->button();
    b->GetTexture(b->imageURL, b->PromoAppDetailsIndex1);
  }
  // The follow-up steps find isAdShowing set and change nothing: a show
  // request displays one promotion until the next request.
}

KV_REGISTER_COMPONENT(AppPromoCanvas)

// ---- slot ----

void AppPromoTransform::Reflect(kv::Fields<AppPromoTransform>& f) {
  f.Add("canvasTemplate", &AppPromoTransform::canvasTemplate)
      .Add("isAndroid", &AppPromoTransform::isAndroid)
      .Add("AppID", &AppPromoTransform::AppID)
      .Add("changeAdAfterSeconds", &AppPromoTransform::changeAdAfterSeconds)
      .Add("delayBetweenAdSeconds", &AppPromoTransform::delayBetweenAdSeconds)
      .Add("DeletePrefs", &AppPromoTransform::DeletePrefs);
}

// Publishes this slot's settings for code that has no pointer to it, such as
// AppPromoButton::Start; the last slot to awake wins.
void AppPromoTransform::Awake() {
  instance = this;
  delayBetweenAdSecondsStatic = delayBetweenAdSeconds;
  isAppAndroid = isAndroid;
  changeAdAfterSecondsStatic = changeAdAfterSeconds;
  AppIDStatic = AppID;
  DeletePrefsStatic = DeletePrefs;
}

void AppPromoTransform::OnEnable() {
  // A zero handle means not subscribed, which prevents a second subscription. The lambda holds
  // `this`, so OnDisable has to remove it before the slot goes.
  if (!readyListener_) readyListener_ = AppPromoButton::adReadyEvent.Subscribe([this](int i) { adReady(i); });
}

void AppPromoTransform::OnDisable() {
  if (readyListener_) AppPromoButton::adReadyEvent.Unsubscribe(readyListener_);
  readyListener_ = 0;
}

void AppPromoTransform::OnDestroy() {
  // Another slot may have taken over these pointers, so only its own are cleared.
  if (instance == this) instance = nullptr;
  if (framePosition == &transform()) framePosition = nullptr;
}

void AppPromoTransform::Start() {
  ShowAdNumber = (ShowAdNumber + 1) % 3;
  StartCoroutine(setFrame());
}

kv::Routine AppPromoTransform::setFrame() {
  co_await kv::WaitForSeconds(0.3);
  framePosition = &transform();
  if (auto* r = gameObject().GetComponent<kv::RectTransform>()) {
    width = r->size().x;
    height = r->size().y;
  }
  if (!AppPromoCanvas::instance) {
    // The first canvas of the run: its frames' buttons start their chains.
    if (kv::GameObject* copy = world().Instantiate(canvasTemplate)) {
      copy->SetActive(true);
      appPromoCanvas = copy->GetComponent<AppPromoCanvas>();
    }
    AppPromoCanvas::ParkButtons(true);
    co_return;
  }
  // A canvas already serves (a copy of it would remove itself at once).
  appPromoCanvas = AppPromoCanvas::instance;
  // The frame's ready event may have been raised before this slot subscribed, so it is handled
  // here directly.
  if (AppPromoFrame* fr = Frame(ShowAdNumber); fr && fr->ready()) adReady(ShowAdNumber);
}

void AppPromoTransform::adReady(int index) {
  if (!hideAfterAdReady) AppPromoCanvas::HideAdStatic();
  if (!CanvasLive()) {
    StartCoroutine(changeAD(ShowAdNumber, changeAdAfterSeconds));
    return;
  }
  AppPromoFrame* fr = Frame(index);
  // Shows at once when the event is for the frame whose turn it is and showingAds is not yet set.
  if (index == ShowAdNumber && isAdActive && !showingAds && fr && fr->ready() && framePosition) {
    showingAds = true;
    AppPromoCanvas::ActivatePictures(index);
    AppPromoCanvas::LayOut(index, framePosition->position(), SlotSize());
    if (AppPromoButton* b = fr->button()) b->IncreaseImpressionCount();
    StartCoroutine(changeAD(ShowAdNumber, changeAdAfterSeconds));
    isAdReadyStatic = true;
  } else if (showingAds) {
  } else {
    // Another frame's turn, or some other condition failed: the picture is fetched again and the
    // rotation starts without delay. With a live canvas, later events find showingAds set and do
    // nothing.
    showingAds = true;
    if (AppPromoFrame* due = Frame(index); due && due->button())
      due->button()->GetTexture(due->button()->imageURL, due->button()->PromoAppDetailsIndex1);
    StartCoroutine(changeAD(ShowAdNumber, 0));
  }
}

// One step of the rotation, which starts the next step itself: after changeAdAfterSeconds when a
// frame was shown or no canvas is live, after 1 second when the frame in turn was not ready. A
// cleared isAdActive ends it.
kv::Routine AppPromoTransform::changeAD(int, double delay) {
  if (delay > 0) co_await kv::WaitForSeconds(delay);
  if (!hideAfterAdReady) AppPromoCanvas::HideAdStatic();
  if (!isAdActive) co_return;
  if (!CanvasLive()) {
    StartCoroutine(changeAD(ShowAdNumber, changeAdAfterSeconds));
    co_return;
  }
  ShowAdNumber = (ShowAdNumber + 1) % 3;
  const int i = ShowAdNumber;
  AppPromoCanvas::ParkButtons(true);
  AppPromoFrame* fr = Frame(i);
  if (fr && fr->ready()) {
    AppPromoCanvas::ActivatePictures(i);
    framePosition = &transform();
    AppPromoCanvas::LayOut(i, transform().position(), SlotSize());
    isAdReadyStatic = true;  // the slot has shown a promotion, by whichever path
    StartCoroutine(changeAD(ShowAdNumber, changeAdAfterSeconds));
    if (AppPromoButton* b = fr->button()) b->IncreaseImpressionCount();
  } else {
    if (fr && fr->button()) fr->button()->GetTexture(fr->button()->imageURL, fr->button()->PromoAppDetailsIndex1);
    StartCoroutine(changeAD(ShowAdNumber, 1));
  }
}

// Parks the parts as well as the button; LayOut puts each of them back at the next show.
void AppPromoTransform::HideAd() {
  isAdActive = false;
  for (int i = 0; i < 3; ++i) {
    AppPromoFrame* fr = Frame(i);
    AppPromoButton* b = fr ? fr->button() : nullptr;
    if (!b) continue;
    Park(b->portraitButton);
    Park(b->LandScapeButton);
    Park(b->RimagePortrait);
    Park(b->RimageLandScape);
    Park(b);
  }
}

KV_REGISTER_COMPONENT(AppPromoTransform)

// ---- loader ----

void AppPromoCanvasLoader::Reflect(kv::Fields<AppPromoCanvasLoader>& f) {
  f.Add("canvasTemplate", &AppPromoCanvasLoader::canvasTemplate);
}

void AppPromoCanvasLoader::Start() {
  // Creating the canvas here lets its buttons start their requests early; a slot that later finds
  // the instance set creates none.
  if (AppPromoCanvas::instance) return;
  if (kv::GameObject* copy = world().Instantiate(canvasTemplate)) copy->SetActive(true);
}

KV_REGISTER_COMPONENT(AppPromoCanvasLoader)

}  // namespace kelvane
