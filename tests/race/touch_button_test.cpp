// The on-screen button model, driven by injected touches and mouse presses.
#include <gtest/gtest.h>

#include <functional>

#include "game/race/kit_buttons.h"
#include "game/race/touch_button.h"
#include "platform/input/input.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/widgets.h"
#include "support/game_harness.h"

namespace kvtest {
namespace {

using kv::TouchPhase;

// Works over either listener base, so both kinds of button leave their callbacks in the same text
// form. Each callback appends one word and a space, which lets a test check calls and their order
// with a single string compare.
template <class Base>
struct Recorder : Base {
  std::string log;
  void OnButtonEnter() override { log += "enter "; }
  void OnButtonDown() override { log += "down "; }
  void OnButtonHold() override {
    // The size test comes first because size() - 5 is unsigned and would wrap on a shorter log.
    // Two holds after "down " leave "down hold ", so expected strings don't depend on the number
    // of frames held.
    if (log.size() < 5 || log.compare(log.size() - 5, 5, "hold ") != 0) log += "hold ";  // once per run of holds
  }
  void OnButtonClicked() override { log += "click "; }
  void OnButtonUp() override { log += "up "; }
  void OnButtonExit() override { log += "exit "; }
};
using TintRecorder = Recorder<kelvane::ButtonListener>;
using AkRecorder = Recorder<kelvane::AkButtonListener>;

class Buttons : public GameTest {
 protected:
  Buttons() : GameTest(nullptr, {.input = true}) {}
  void SetUp() override {
    canvas = world.CreateObject("Canvas");
    canvas->AddComponent<kv::RectTransform>();
    canvas->AddComponent<kv::Canvas>();
  }
  // A 100 x 100 button centred at `at` (pixels), set up by `configure`
  // before its object goes live, as a scene would.
  template <class T>
  T* Make(const kv::Vec2& at, const char* name = "button", std::function<void(T&)> configure = {}) {
    kv::GameObject* o = world.CreateObject(name, &canvas->transform());
    // Inactive while it is being built, so the listener first goes live with its rect, image and
    // configured fields in place.
    o->SetActive(false);
    auto* r = o->AddComponent<kv::RectTransform>();
    r->sizeDelta = {100, 100};
    o->AddComponent<kv::Image>();
    T* b = o->AddComponent<T>();
    if (configure) configure(*b);
    o->SetActive(true);
    // Anchored positions count from the canvas centre, here pixel (640, 360). A button asked for
    // at (900, 200) gets (260, -160).
    r->SetAnchoredPosition(at - kv::Vec2(640, 360));
    return b;
  }
  void Touch(TouchPhase phase, kv::Vec2 p) {
    // The finger id is fixed at 1, so successive calls describe one finger. The frame after each
    // call lets the button see every phase on its own.
    input.InjectTouch(1, phase, p);
    Frames(1);
  }
  void Mouse(kv::Vec2 p, int down = -1) {  // down: -1 move only, 0 release, 1 press
    input.InjectMouse(p, down < 0 ? -1 : 0, down == 1);
    Frames(1);
  }
  kv::GameObject* canvas = nullptr;
};

TEST_F(Buttons, ATouchThatBeginsOutsideAndSlidesOnSelectsNothing) {
  input.SetPlatform(kv::PlatformKind::kAndroid);
  auto* b = Make<TintRecorder>({640, 360});
  Frames(1);
  Touch(TouchPhase::kBegan, {400, 360});
  // The button spans x 590 to 690, so 520 is still outside and the next move is the first one over
  // it.
  Touch(TouchPhase::kMoved, {520, 360});
  Touch(TouchPhase::kMoved, {640, 360});
  Touch(TouchPhase::kMoved, {645, 362});
  Touch(TouchPhase::kEnded, {645, 362});
  EXPECT_EQ(b->isSelected, 0);
  EXPECT_EQ(b->log, "");
}

TEST_F(Buttons, AReleaseOutsideAfterSlidingOffGivesExitAndUpButNoClick) {
  input.SetPlatform(kv::PlatformKind::kAndroid);
  auto* b = Make<TintRecorder>({640, 360});
  Frames(1);
  Touch(TouchPhase::kBegan, {640, 360});
  // x 900 is beyond the right edge at 690, so the exit belongs to the slide and the later release
  // finds the finger outside.
  Touch(TouchPhase::kMoved, {900, 360});
  Touch(TouchPhase::kEnded, {900, 360});
  EXPECT_EQ(b->log, "down hold exit up ");
  // And a plain press and release inside clicks.
  b->log.clear();
  Touch(TouchPhase::kBegan, {640, 360});
  Touch(TouchPhase::kEnded, {640, 360});
  EXPECT_EQ(b->log, "down hold up click ");
}

TEST_F(Buttons, AButtonInAListScrolledMoreThanTwoUnitsIsDeselected) {
  auto* b = Make<TintRecorder>({640, 360});
  Frames(1);
  Mouse({640, 360}, 1);
  Mouse({640, 360});
  EXPECT_EQ(b->isSelected, 1);
  b->transform().SetPosition(b->transform().position() + kv::Vec3(1.5f, 0, 0));  // a small scroll keeps it
  Mouse({640, 360});
  EXPECT_EQ(b->isSelected, 1);
  // This step alone is under two units. Deselection here shows that the distance adds up from the
  // press and is not measured frame by frame.
  b->transform().SetPosition(b->transform().position() + kv::Vec3(1.0f, 0, 0));  // 2.5 in all
  // x 642 is still over the button, so the exit can't come from the pointer leaving it.
  Mouse({642, 360});
  EXPECT_EQ(b->isSelected, 0);
  EXPECT_NE(b->log.find("exit"), std::string::npos) << b->log;
}

TEST_F(Buttons, HeldColourTintsOnlyWhenItsAlphaIsNotZero) {
  // The picture starts green with r at 0. With alpha 0 it must stay at 0 while pressed, and with
  // alpha 1 the red held colour must show.
  for (float alpha : {0.0f, 1.0f}) {
    auto* b = Make<TintRecorder>({640, 360});
    b->heldColor = kv::Color{1, 0, 0, alpha};
    auto* img = b->gameObject().GetComponent<kv::Image>();
    img->color = kv::Color{0, 1, 0, 1};
    Frames(1);
    Mouse({640, 360}, 1);
    EXPECT_EQ(img->color.r, alpha == 0 ? 0.0f : 1.0f) << alpha;
    Mouse({640, 360}, 0);
    EXPECT_EQ(img->color, (kv::Color{0, 1, 0, 1}));
    // Removed before the next pass, which puts its own button at the same spot.
    world.Destroy(&b->gameObject());
    Frames(1);
  }
}

TEST_F(Buttons, TheMouseOnlyListenerHoldsOncePerPress) {
  auto* b = Make<AkRecorder>({640, 360});
  Frames(1);
  Mouse({640, 360}, 1);
  Mouse({640, 360});
  Mouse({640, 360});
  Mouse({640, 360}, 0);
  // The exit comes before up and click even though the mouse never left the button, unlike the
  // touch sequence above, which has no exit for a press inside.
  EXPECT_EQ(b->log, "down hold exit up click ");
}

TEST_F(Buttons, TwoAxisButtonsCentreAtZeroAndDriftBackAtHalfSpeed) {
  input.SetPlatform(kv::PlatformKind::kAndroid);
  // The right button keeps its default axisValue and the left one takes -1. The centre of the pair
  // is their midpoint, (1 + -1) / 2 = 0.
  auto* right = Make<kelvane::AxisTouchButton111>({900, 200}, "right");
  auto* left = Make<kelvane::AxisTouchButton111>({300, 200}, "left",
                                                 [](kelvane::AxisTouchButton111& b) { b.axisValue = -1; });
  Frames(1);
  EXPECT_FLOAT_EQ(right->axisCentre, 0);
  EXPECT_FLOAT_EQ(left->axisCentre, 0);
  input.InjectTouch(1, TouchPhase::kBegan, {900, 200});
  Frames(1);
  for (int i = 0; i < 60; ++i) {
    input.InjectTouch(1, TouchPhase::kStationary, {900, 200});
    Frames(1);
  }
  EXPECT_FLOAT_EQ(right->axis->GetValue(), 1.0f);  // responseSpeed 3: full within a second
  EXPECT_FLOAT_EQ(input.GetAxis("Horizontal"), 1.0f);
  input.InjectTouch(1, TouchPhase::kEnded, {900, 200});
  Frames(1);
  // Read after the release frame, so the difference below covers exactly the 20 frames that
  // follow.
  const float v0 = right->axis->GetValue();
  Frames(20);  // a third of a second
  // Half of the response speed 3 is 1.5 per second, so 20 frames at 60 per second take off 0.5.
  EXPECT_NEAR(v0 - right->axis->GetValue(), 1.5f * 20 / 60.0f, 1e-4);
  // The remaining 0.5 needs about 20 more frames. Running 60 also shows that the axis stops at
  // zero and doesn't swing past it.
  Frames(60);
  EXPECT_FLOAT_EQ(right->axis->GetValue(), 0.0f);
}

}  // namespace
}  // namespace kvtest

#include "game/state/car_user_control_state.h"
#include "game/state/constant_init.h"
#include "game/vehicles/kit/axis_touch_button.h"

namespace kvtest {
namespace {

TEST_F(Buttons, TheKitsSteeringButtonsHideTheirPictureOutsideARaceAndTheirGroupAtTheEnd) {
  kv::GameObject* group = world.CreateObject("Steering", &canvas->transform());
  group->AddComponent<kv::RectTransform>();
  auto* b = Make<kelvane::AxisTouchButton>({900, 200}, "right");
  // Moved under the group after creation, keeping its world position, so that the group can be
  // switched off as a whole.
  b->transform().SetParent(&group->transform(), true);
  auto* picture = b->gameObject().AddComponent<kv::RawImage>();
  Frames(1);
  b->rawImage = picture;
  // Pausing hides the picture even in state 0, where it would otherwise show. Unpaused, states 1
  // and 2 hide it, and -1 brings it back.
  struct Case {
    bool paused;
    int state;
    bool shown;
  } cases[] = {{false, 0, true}, {true, 0, false}, {false, 1, false}, {false, 2, false}, {false, -1, true}};
  for (const Case& c : cases) {
    kelvane::Constant_Init::gamePaused = c.paused;
    kelvane::Constant_Init::gameState = c.state;
    Frames(1);
    EXPECT_EQ(picture->enabled(), c.shown) << c.paused << " " << c.state;
  }
  // Still active after the hidden cases: those switch off the picture component and leave the
  // objects alone.
  EXPECT_TRUE(group->activeSelf());
  kelvane::CarUserControlState::mobileInputFlag = true;
  Frames(1);
  EXPECT_FALSE(group->activeSelf());
}

}  // namespace
}  // namespace kvtest
