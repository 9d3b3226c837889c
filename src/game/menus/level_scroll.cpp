/*
 * Builds a row of level pictures and moves the whole row by changing one number, its offset x.
 * Each frame manageScrolling takes the press, release and keys, then applies drag, friction,
 * settling, clamping and snapping to a copy of x and writes it back once. isTouched says which of
 * these steps may move the strip: a press sets 1, a release 0, and settling or Step hands over to
 * the snap with 2. Step sets just a target and a speed, and the following frames do the moving.
 * While an alert status is set the strip stands still.
 */
#include "game/menus/level_scroll.h"

#include <algorithm>
#include <cmath>

#include "game/audio/music_player.h"
#include "game/localization/strings.h"
#include "game/menus/ui_build.h"
#include "game/race/monitor.h"
#include "game/state/keys.h"
#include "platform/core/game_object.h"
#include "platform/core/scenes.h"
#include "platform/core/world.h"
#include "platform/graphics/graphics.h"
#include "platform/input/input.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/widgets.h"

namespace kelvane {
namespace {

// A step covers half the width, so it takes about ten frames: at 1280 pixels, 640 at 64 per frame.
constexpr float kStepSpeed = 0.05f;  // share of the screen width per frame of a one-level step

}  // namespace

void AkLevelScroll::Reflect(kv::Fields<AkLevelScroll>& f) {
  f.Add("baseScreenSize", &AkLevelScroll::baseScreenSize)
      .Add("selectLevelLabel", &AkLevelScroll::selectLevelLabel)
      .Add("levelTextures", &AkLevelScroll::levelTextures)
      .Add("cardTexture", &AkLevelScroll::cardTexture)
      .Add("starTextureEmpty", &AkLevelScroll::starTextureEmpty)
      .Add("starTexture_1", &AkLevelScroll::starTexture_1)
      .Add("starTexture_2", &AkLevelScroll::starTexture_2)
      .Add("starTexture_3", &AkLevelScroll::starTexture_3)
      .Add("lockTexture", &AkLevelScroll::lockTexture)
      .Add("greyOutTexture", &AkLevelScroll::greyOutTexture)
      .Add("font", &AkLevelScroll::font)
      .Add("horizontal", &AkLevelScroll::horizontal)
      .Add("vertical", &AkLevelScroll::vertical);
}

float AkLevelScroll::ScreenWidth() const { return kv::ScreenSize(world()).x; }
// Screen pixels per strip unit, used to go between the layout's sizes and positions on screen.
float AkLevelScroll::StripScale() const { return transform().lossyScale().x; }

// The transform's position is the strip's pivot, which Build puts on level 1's centre. On a 1280
// pixel screen a position of 640 gives x = 0, and level 3 is centred at x = -1280.
float AkLevelScroll::x() const { return transform().position().x - ScreenWidth() * 0.5f; }

void AkLevelScroll::SetX(float v) {
  kv::Vec3 p = transform().position();
  p.x = v + ScreenWidth() * 0.5f;
  transform().SetPosition(p);
}

void AkLevelScroll::Awake() {
  if (auto* in = world().service<kv::Input>()) in->SetTargetFrameRate(60);
  // The size of this list is the level count for all that follows, so it is settled before the
  // default keys are written and the strip is built.
  if (levelTextures.empty()) levelTextures.assign(static_cast<size_t>(LevelCount(world().scenes())), cardTexture);
  LevelListDefaults(world().store(), static_cast<int>(levelTextures.size()));
  Build();
}

// Lays out the pictures from the stored progress, then puts the selected level in the middle, at
// rest. Update does nothing until this has finished.
void AkLevelScroll::Build() {
  kv::Store& store = world().store();
  starTextures = {starTextureEmpty, starTexture_1, starTexture_2, starTexture_3};
  rectTransform = gameObject().GetComponent<kv::RectTransform>();
  const int n = static_cast<int>(levelTextures.size());
  states_ = ReadLevelStates(store, n);
  highestUnlocked = states_.highestUnlocked;
  if (selectLevelLabel) selectLevelLabel->text = ConstantStrings::SelectArea;
  const float B = baseScreenSize.x, H = baseScreenSize.y;
  // The levels lie half a screen apart. Where the canvas is adapted by its
  // height (a phone wider than the layout), the screen is wider than B in
  // the strip's units: the spacing follows the screen, the pictures keep their size.
  const float S = StripScale() > 0 ? StripScale() : 1.0f;
  // On a 2400 pixel screen at scale 1.5 the width is 1600 units, so the spacing is 800 units,
  // which is 1200 pixels or half the screen. The scrolling code counts in half screens and relies
  // on this match.
  const float spacing = std::max(B, ScreenWidth() / S) / 2;
  // Leaves one spacing before the first centre and one after the last. Three levels 640 apart give
  // W = 2560 and a pivot at 0.25.
  const float W = spacing + static_cast<float>(n) * spacing;
  if (rectTransform) {
    rectTransform->pivot = kv::Vec2(spacing / W, 0.5f);  // level 1's centre
    rectTransform->SetSize(kv::Vec2(W, rectTransform->size().y));
    rectTransform->Relayout();
  }
  imagesArray.clear();
  for (int i = 0; i < n; ++i) {
    const int level = i + 1;
    const std::string name = "Level_" + std::to_string(level);
    // Anchored in the strip's rectangle, whose pivot is level 1's centre.
    // Anchored at the strip's pivot (level 1's centre): (B/2 - W/2 + i B/2) from the strip's
    // centre is i B/2 from there.
    const kv::Vec2 anchor = rectTransform ? rectTransform->pivot : kv::Vec2(0.5f, 0.5f);
    kv::GameObject* pic = MakeUiObject(world(), name, &transform(), anchor, kv::Vec2(static_cast<float>(i) * spacing, 0),
                                       kv::Vec2(B / 2, H / 2));
    auto* img = pic->AddComponent<kv::RawImage>();
    img->texture = levelTextures[static_cast<size_t>(i)];
    const LevelLook look = states_.looks[static_cast<size_t>(i)];
    // The level's name on its card.
    kv::GameObject* title = MakeUiObject(world(), "LevelTitle_" + std::to_string(level), &pic->transform(),
                                         kv::Vec2(0.5f, 1), kv::Vec2(0, -48), kv::Vec2(B / 2 - 40, 64));
    MakeText(*title, ConstantStrings::Level + std::to_string(level), 44, true, kv::Color(1, 1, 1, 1));
    kv::GameObject* overlay = MakeUiObject(world(), name, &pic->transform(), kv::Vec2(0.5f, 0.5f), kv::Vec2(0, 0),
                                           kv::Vec2(B / 2, H / 2));
    auto* o = overlay->AddComponent<kv::RawImage>();
    // The clamp keeps a stored star count within the four textures: 5 shows as 3 stars.
    o->texture = look == LevelLook::kUnlocked ? starTextures[static_cast<size_t>(
                                                    std::clamp(store.GetInt(keys::Stars(level), 0), 0, 3))]
                 : look == LevelLook::kLocked ? lockTexture
                                              : greyOutTexture;
    kv::GameObject* label = MakeUiObject(world(), "ScoreLabel_" + std::to_string(level), &pic->transform(),
                                         kv::Vec2(0.5f, 0), kv::Vec2(0, 0.15f * H / 2), kv::Vec2(B / 2, H / 2),
                                         kv::Vec2(0.5f, 0));
    auto* t = MakeText(*label, LevelTimeLabel(store, level, look, false), 26, true, kv::Color(1, 1, 1, 1));
    t->alignment = kv::TextAnchor::kLowerCenter;
    // Element i is level i + 1; the hit test, MiddleLevel and levelCount() all count on this
    // order.
    imagesArray.push_back(pic->GetComponent<kv::RectTransform>());
  }
  // A stored 0 or less counts as level 1.
  const int selected = std::max(1, store.GetInt(keys::kSelectedLevel, 1));
  SetX(-(ScreenWidth() / 2) * static_cast<float>(selected - 1));
  // A "SelectedLevel" past the last level rests on the last one.
  const float L = -(ScreenWidth() / 2) * static_cast<float>(std::max(n - 1, 0));
  // With 5 levels on a 1280 pixel screen L is -2560, so a stored level 9 ends up on level 5.
  if (x() < L) SetX(L);
  nearTargetX = static_cast<int>(x());
  // State 2 with the target at the present place means the strip rests where it is.
  isTouched = 2;
  // Needed once here, since Update rescales just while the strip has speed.
  manageImagesScale();
  built_ = true;
}

kv::Vec2 AkLevelScroll::PictureCentre(int level) const {
  if (level < 1 || level > levelCount()) return kv::Vec2(0);
  const kv::Vec3 p = imagesArray[static_cast<size_t>(level - 1)]->transform().position();
  return kv::Vec2(p.x, p.y);
}

// Gives 0 when there are no pictures. At equal distance the lower level wins, as a later one must
// be strictly nearer.
int AkLevelScroll::MiddleLevel() const {
  const float mid = ScreenWidth() / 2;
  int best = 0;
  float bestD = 1e30f;
  for (int i = 0; i < levelCount(); ++i) {
    const float d = std::abs(imagesArray[static_cast<size_t>(i)]->transform().position().x - mid);
    if (d < bestD) bestD = d, best = i + 1;
  }
  return best;
}

void AkLevelScroll::manageImagesScale() {
  const float w = ScreenWidth();
  for (kv::RectTransform* r : imagesArray) {
    const float d = std::abs(w / 2 - r->transform().position().x);
    // Full size in the middle, shrinking with distance to no less than half. A quarter screen away
    // gives 0.74; a neighbour half a screen away works out at 0.47 and is held at 0.5.
    const float s = std::max(1 - d / (0.95f * w), 0.5f);
    r->transform().SetLocalScale(kv::Vec3(s, s, 1));
  }
}

void AkLevelScroll::Update() {
  if (!built_) return;
  // At zero speed the scales are left alone, so the 0.9 of a pressed picture stays visible until
  // it is dragged or let go.
  if (scrollingSpeed.x != 0) manageImagesScale();
  manageScrolling();
}

void AkLevelScroll::Step(int direction) {
  const float w = ScreenWidth();
  const int half = static_cast<int>(w) / 2;
  // Guards the division below against a screen without width.
  if (half == 0) return;
  const int n = levelCount();
  // Rounds to the nearest level, so a step asked for in mid-scroll counts from the picture closest
  // to the middle.
  const int current = std::clamp(static_cast<int>(std::lround(-x() / static_cast<float>(half))) + 1, 1, std::max(n, 1));
  const int target = std::clamp(current + direction, 1, std::max(n, 1));
  if (target == current) return;
  // From level 2 at width 1280, a step of +1 gives a target of -1280 and a speed of -64. The
  // speed's sign has to point from x to the target, because the snap just adds it.
  nearTargetX = -half * (target - 1);
  scrollingSpeed.x = (static_cast<float>(nearTargetX) < x() ? -1.0f : 1.0f) * kStepSpeed * w;
  scrollingDirection.x = 0;
  isTouched = 2;
}

// Handles the pointer coming up: on the middle picture it starts the level or raises the alert,
// elsewhere it may step the strip. manageScrolling has already set isTouched to 0, which the rest
// test below needs.
void AkLevelScroll::Release() {
  kv::Store& store = world().store();
  const float w = ScreenWidth();
  const float B = baseScreenSize.x, H = baseScreenSize.y;
  const float S = StripScale();
  bool onPicture = false;
  for (int i = 0; i < levelCount(); ++i) {
    kv::RectTransform* r = imagesArray[static_cast<size_t>(i)];
    const kv::Vec3 c = r->transform().position();
    const float s = r->transform().localScale().x;
    // Half the picture's size on screen: layout size times its own scale times the strip's.
    // Pressed to 0.9 at strip scale 1, a 640 by 360 picture reaches 288 pixels sideways and 162 up
    // and down.
    const float hw = (B / 2) * s * S / 2, hh = (H / 2) * s * S / 2;
    const bool inside = std::abs(currentPoint.x - c.x) <= hw && std::abs(currentPoint.y - c.y) <= hh;
    // Just a picture within 20 pixels of the middle reacts, so a drag let go between two levels
    // starts neither.
    if (!inside || std::abs(c.x - w / 2) > 20) continue;
    onPicture = true;
    // Undoes the shrink made on the press.
    r->transform().SetLocalScale(kv::Vec3(1, 1, 1));
    if (MusicPlayingScript::delegate) MusicPlayingScript::delegate->playButtonEffect();
    const int level = i + 1;
    if (store.GetInt(keys::Mission(level), 0) != 0) {
      StartLevel(world(), level);
    } else {
      RaiseLockedAlert(level, highestUnlocked);
      scrollingDirection.x = 0;
    }
  }
  if (onPicture) return;
  // Taps away from the middle picture: near the sides they step one level.
  const kv::Vec2 screen = kv::ScreenSize(world());
  const int half = static_cast<int>(w) / 2;
  // The strip must sit exactly on a level: with half = 640, x = -1280 passes and -1300 does not.
  const bool atRest = isTouched == 0 && std::abs(scrollingSpeed.x) < 0.5f && half > 0 &&
                      std::lround(x()) % half == 0;
  // A tap, not the end of a drag: the pointer came up where it went down.
  const bool tap = glm::distance(currentPoint, pressPoint_) < 20;
  if (currentPoint.y < 0.15f * screen.y || !atRest || !tap) return;
  const int n = levelCount();
  const int current = static_cast<int>(std::lround(-x())) / std::max(half, 1) + 1;
  // On a 1280 pixel screen the side zones are beyond 1024 and below 256. Step also sets isTouched
  // to 2, so the settling code doesn't pick another target in the same frame.
  if (currentPoint.x > 0.8f * w && current < n) Step(+1);
  else if (currentPoint.x < 0.2f * w && current > 1) Step(-1);
}

void AkLevelScroll::Keys() {
  kv::Input* in = world().service<kv::Input>();
  if (!in) return;
  using kv::Key;
  using kv::PadButton;
  const bool right = in->GetKeyDown(Key::kRight) || in->GetKeyDown(Key::kD) ||
                     in->GetGamepadButtonDown(PadButton::kDpadRight) || in->mouseScrollDelta().y < 0 ||
                     in->mouseScrollDelta().x > 0;
  const bool left = in->GetKeyDown(Key::kLeft) || in->GetKeyDown(Key::kA) ||
                    in->GetGamepadButtonDown(PadButton::kDpadLeft) || in->mouseScrollDelta().y > 0 ||
                    in->mouseScrollDelta().x < 0;
  // The stick steps once per push.
  const float stick = in->GetGamepadAxis(kv::PadAxis::kLeftX);
  // A push past 0.6 steps once, and the stick must fall back to 0.3 or less before the next: 0.7
  // steps, 0.4 is still held, 0.2 frees it. Both flags are worked out before stickHeld_ changes,
  // as they test its old value.
  const bool stickRight = stick > 0.6f && !stickHeld_, stickLeft = stick < -0.6f && !stickHeld_;
  stickHeld_ = std::abs(stick) > 0.3f && (stickHeld_ || stickRight || stickLeft);
  // No stepping under a held finger, which would fight the drag.
  if (isTouched != 1) {
    if (right || stickRight) Step(+1);
    else if (left || stickLeft) Step(-1);
  }
  if (in->GetKeyDown(Key::kReturn) || in->GetKeyDown(Key::kKeypadEnter) || in->GetKeyDown(Key::kSpace) ||
      in->GetGamepadButtonDown(PadButton::kA)) {
    // Takes the nearest picture even while the strip is still moving.
    const int level = MiddleLevel();
    if (level < 1) return;
    if (MusicPlayingScript::delegate) MusicPlayingScript::delegate->playButtonEffect();
    if (world().store().GetInt(keys::Mission(level), 0) != 0) StartLevel(world(), level);
    else RaiseLockedAlert(level, highestUnlocked);
  }
}

// One frame of the strip. The numbered steps depend on their order: input sets the speed and
// state, friction and settling adjust them, and the move, clamp and snap use the result.
void AkLevelScroll::manageScrolling() {
  if (Monitor::alertStatus != AlertStatus::kNone) return;
  kv::Input* in = world().service<kv::Input>();
  const float w = ScreenWidth();
  const int half = static_cast<int>(w) / 2;
  const int n = levelCount();
  const float L = -(w / 2) * static_cast<float>(std::max(n - 1, 0));
  // Working copy of the offset; an early return below leaves the strip where it was.
  float px = x();
  auto pointer = [in]() {
    return in->touchCount() > 0 ? in->GetTouch(0).position : in->mousePosition();
  };
  if (in) {
    // 1. Press.
    if (in->GetButtonDown("Fire1") || (in->touchCount() > 0 && in->GetTouch(0).phase == kv::TouchPhase::kBegan)) {
      isTouched = 1;
      // Equal points make the first drag difference zero, so a press also halts a coasting strip.
      currentPoint = previousPoint = pressPoint_ = pointer();
      for (kv::RectTransform* r : imagesArray) {
        const kv::Vec3 c = r->transform().position();
        if (r->Contains(currentPoint) && std::abs(c.x - w / 2) <= 20) r->transform().SetLocalScale(kv::Vec3(0.9f, 0.9f, 1));
      }
    }
    // 2. Release.
    const bool up = in->GetButtonUp("Fire1") ||
                    (in->touchCount() > 0 && (in->GetTouch(0).phase == kv::TouchPhase::kEnded ||
                                              in->GetTouch(0).phase == kv::TouchPhase::kCancelled));
    // A release counts just when its press was seen here. One that began under an alert has left
    // isTouched unchanged and is ignored.
    if (up && isTouched == 1) {
      isTouched = 0;
      Release();
      // Release may have raised an alert or begun loading a level, and then the strip must not
      // move on.
      if (Monitor::alertStatus != AlertStatus::kNone) return;
      px = x();
    }
    Keys();
    if (Monitor::alertStatus != AlertStatus::kNone) return;
  }
  // 3. Drag.
  if (isTouched == 1 && in) {
    currentPoint = pointer();
    // The strip runs at twice the pointer's pace: 10 pixels give a speed of 20, which friction
    // cuts to 19 on a 1280 pixel screen.
    scrollingSpeed.x = 2 * (currentPoint.x - previousPoint.x);
    scrollingSpeed.y = currentPoint.y - previousPoint.y;
    // A finger held still leaves the direction as it was, so settling still knows which way the
    // drag went.
    if (scrollingSpeed.x > 0) scrollingDirection.x = 1;
    if (scrollingSpeed.x < 0) scrollingDirection.x = -1;
    previousPoint = currentPoint;
  }
  // 4. Friction.
  if (std::abs(scrollingSpeed.x) > 0.01f * w) scrollingSpeed.x *= 0.95f;
  // 5. Settling.
  if (isTouched == 0) {
    // Friction stops acting at this same limit, so the strip keeps a last bit of speed to reach
    // its target with. At width 1280 a speed of 13 becomes 12.35, falls under 12.8 and settles.
    if (std::abs(scrollingSpeed.x) <= 0.01f * w) {
      if (scrollingSpeed.x == 0) {
        // Let go at a standstill, the strip gets the limit speed in the direction of the last
        // drag.
        if (scrollingDirection.x > 0) scrollingSpeed.x = 0.01f * w;
        if (scrollingDirection.x < 0) scrollingSpeed.x = -0.01f * w;
        scrollingDirection.x = 0;
      }
      if (half > 0) {
        // Integer division cuts toward zero, giving the level on the right side of px. With half =
        // 640 and px = -700, moving right aims at -640 and moving left at -1280.
        const int t = static_cast<int>(px);
        if (scrollingSpeed.x > 0) nearTargetX = (t / half) * half;
        if (scrollingSpeed.x < 0) nearTargetX = ((t / half) - 1) * half;
      }
      isTouched = 2;
    }
    scrollingSpeed.y *= 0.95f;
    if (std::abs(scrollingSpeed.y) <= 0.1f) scrollingSpeed.y = 0;
    if (px > 0) px = 0, scrollingSpeed.x = 0.1f;
    if (px < L) px = L, scrollingSpeed.x = 0.1f;
  }
  // 6. Move.
  if (isTouched != 2 && horizontal) px += scrollingSpeed.x;
  if (isTouched != 2 && vertical) {
    kv::Vec3 p = transform().position();
    p.y += scrollingSpeed.y;
    transform().SetPosition(p);
  }
  // 7. Clamp.
  if (px > 0) px = 0, scrollingSpeed.x = 0;
  // x = 0 centres level 1 and L the last level; passing either end stops the strip.
  if (px < L) px = L, scrollingSpeed.x = 0;
  // 8. Snap.
  if (isTouched == 2) {
    const float target = static_cast<float>(nearTargetX);
    if (px < target) {
      px += scrollingSpeed.x;
      // Lands exactly on the target instead of passing it: from -650 at speed 12.8 toward -640 the
      // sum is -637.2, which becomes -640. Release's rest test needs this exact value.
      if (px > target) px = target, scrollingSpeed.x = 0;
    } else if (px > target) {
      px += scrollingSpeed.x;
      if (px < target) px = target, scrollingSpeed.x = 0;
    }
  }
  SetX(px);
}

KV_REGISTER_COMPONENT(AkLevelScroll)

}  // namespace kelvane
