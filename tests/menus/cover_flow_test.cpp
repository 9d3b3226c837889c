// The cover-flow carousel, played through its scene with injected touches.
#include <gtest/gtest.h>

#include <cmath>

#include "game/menus/legacy/cover_flow.h"
#include "game/menus/legacy/legacy_common.h"
#include "game/state/constant_init.h"
#include "game/state/keys.h"
#include "platform/core/game_object.h"
#include "platform/core/scenes.h"
#include "platform/core/store.h"
#include "platform/ui/gestures.h"
#include "platform/ui/legacy_gui.h"
#include "support/game_harness.h"

namespace kvtest {
namespace {

using kelvane::FlowView;
using kv::TouchPhase;

class CoverFlowTest : public RaceTest {
 protected:
  void Open() {
    Load("CoverFlow");
    Frames(2);
    flow = FlowView::instance;
    ASSERT_NE(flow, nullptr);
    n = static_cast<int>(flow->Views.size());
    ASSERT_EQ(n, kelvane::legacy::LevelCount(world)) << "one cover per level of the build";
  }
  void Touch(TouchPhase phase, kv::Vec2 at) {
    input.InjectTouch(1, phase, at);
    Frames(1);
  }
  // A drag from the middle of the screen: `steps` moves of `step` pixels,
  // then the finger lifts after a last move of `last` pixels.
  void Drag(float step, int steps, float last) {
    float x = 640;
    Touch(TouchPhase::kBegan, {x, 360});
    for (int i = 0; i < steps; ++i) Touch(TouchPhase::kMoved, {x += step, 360});
    Touch(TouchPhase::kEnded, {x + last, 360});
  }
  float X(int i) const { return flow->Views[i]->transform().localPosition().x; }
  // Taps an immediate-mode arrow: left (-1) or right (+1).
  void Arrow(int side) {
    const kv::Vec2 at(side < 0 ? 87.0f : 1193.0f, 56.0f);
    Touch(TouchPhase::kBegan, at);
    Touch(TouchPhase::kEnded, at);
    Frames(1);
  }
  FlowView* flow = nullptr;
  int n = 0;
};

TEST_F(CoverFlowTest, AFlickBelowTheThresholdSnapsAndAFasterOneCoastsFirst) {
  Open();
  // A slow drag to the left, stopping on release: no inertia, the row snaps.
  Drag(-40, 6, -10);
  EXPECT_FALSE(flow->_tweenInertia.active());
  Advance(0.5);
  const int slowStop = flow->_current;
  EXPECT_GT(slowStop, 0) << "the drag moved the row on";
  EXPECT_NEAR(X(slowStop), 0, 1e-3f) << "a cover stands in the middle";
  // A flick: the last frame moves fast, the row coasts for 0.5 s, then snaps.
  flow->Flow(0);
  Advance(0.5);
  Drag(-20, 2, -120);
  EXPECT_TRUE(flow->_tweenInertia.active());
  const float during = X(0);
  Advance(0.3);
  EXPECT_TRUE(flow->_tweenInertia.active());
  EXPECT_LT(X(0), during) << "the row keeps moving while it coasts";
  Advance(0.6);
  EXPECT_FALSE(flow->_tweenInertia.active());
  EXPECT_NEAR(X(flow->_current), 0, 1e-3f);
}

TEST_F(CoverFlowTest, ArrowsStepTheRowAndDoNothingAtTheEnds) {
  Open();
  ASSERT_EQ(flow->_current, 0) << "a fresh install opens on level 1";
  Arrow(-1);
  EXPECT_EQ(flow->_current, 0) << "the left arrow does nothing on the first cover";
  for (int i = 1; i < n; ++i) Arrow(+1);
  EXPECT_EQ(flow->_current, n - 1);
  Arrow(+1);
  EXPECT_EQ(flow->_current, n - 1) << "the right arrow does nothing on the last cover";
  Advance(0.5);
  EXPECT_NEAR(X(n - 1), 0, 1e-3f);
  EXPECT_EQ(flow->Mission_Number->text, "Level  " + std::to_string(n) + "/" + std::to_string(n));
  // Keys step the row the same way.
  input.InjectKey(kv::Key::kLeft, true);
  Frames(1);
  input.InjectKey(kv::Key::kLeft, false);
  Frames(1);
  EXPECT_EQ(flow->_current, n - 2);
  // So does a pad's stick, and its A button taps the middle cover: level 1, open, starts.
  input.InjectGamepadConnected(7, true);
  for (int i = 0; i < n; ++i) {
    input.InjectGamepadAxis(7, kv::PadAxis::kLeftX, -1.0f);
    Frames(1);
    input.InjectGamepadAxis(7, kv::PadAxis::kLeftX, 0.0f);
    Frames(1);
  }
  EXPECT_EQ(flow->_current, 0);
  input.InjectGamepadButton(7, kv::PadButton::kA, true);
  Frames(1);
  input.InjectGamepadButton(7, kv::PadButton::kA, false);
  Frames(2);
  EXPECT_EQ(world.scenes().active().name, "level_1");
}

TEST_F(CoverFlowTest, DraggingPastTheEndsStopsEachCoverAtItsLimit) {
  Open();
  const int clamp = flow->Offset * n + 1;
  for (const float dir : {1.0f, -1.0f}) {
    SCOPED_TRACE(dir > 0 ? "right" : "left");
    // Far enough to push every cover to its end (fingers may leave the screen).
    float x = dir > 0 ? 40.0f : 1240.0f;
    Touch(TouchPhase::kBegan, {x, 360});
    for (int i = 0; i < 40 * n; ++i) Touch(TouchPhase::kMoved, {x += dir * 24, 360});
    for (int i = 0; i < n; ++i) {
      const int j = dir < 0 ? i : n - 1 - i;
      const float limit = static_cast<float>(clamp - j * flow->Offset);
      EXPECT_FLOAT_EQ(X(i), dir * limit) << "cover " << i;
      EXPECT_FLOAT_EQ(flow->Views[i]->transform().localPosition().z, limit) << "cover " << i;
    }
    Touch(TouchPhase::kEnded, {x, 360});
    Advance(1.2);
    EXPECT_NEAR(X(flow->_current), 0, 1e-3f) << "it snaps back onto a cover";
  }
}

TEST_F(CoverFlowTest, PressingACoverGrowsItAndReleasingShrinksIt) {
  Open();
  kv::GameObject* middle = flow->Views[0];
  const kv::Vec3 rest = middle->transform().localScale();
  Touch(TouchPhase::kBegan, {640, 360});
  Advance(0.4);
  EXPECT_NEAR(middle->transform().localScale().x, rest.x * 1.1f, 1e-4f);
  EXPECT_NEAR(middle->transform().localScale().y, rest.y * 1.1f, 1e-4f);
  EXPECT_NEAR(middle->transform().localScale().z, rest.z, 1e-4f);
  EXPECT_EQ(flow->Views[1]->transform().localScale(), rest) << "only the pressed cover grows";
  // Lifting away from the covers (a tap fails) still shrinks it back.
  Touch(TouchPhase::kEnded, {640, 40});
  Advance(0.4);
  EXPECT_NEAR(middle->transform().localScale().x, rest.x, 1e-4f);
  EXPECT_EQ(world.scenes().active().name, "CoverFlow");
}

TEST_F(CoverFlowTest, LocksFollowTheLevelListWhichTheCarouselNeverWrites) {
  world.store().SetInt(kelvane::keys::Mission(2), 1);
  Open();
  EXPECT_EQ(FlowView::LockingArray[1], 0) << "level 1 counts as open";
  EXPECT_EQ(FlowView::LockingArray[2], 0) << "unlocked on the level list: open";
  if (n >= 3) {
    EXPECT_EQ(FlowView::LockingArray[3], -1);
    // A tap on a locked cover brings it to the middle, with the lock, and starts nothing.
    flow->Flow(2);
    Advance(0.5);
    EXPECT_TRUE(flow->lock_level->activeSelf());
    Touch(TouchPhase::kBegan, {640, 360});
    Touch(TouchPhase::kEnded, {640, 360});
    Frames(2);
    EXPECT_EQ(world.scenes().active().name, "CoverFlow");
    EXPECT_EQ(kelvane::Constant_Init::LevelSelection, 3);
  }
  EXPECT_EQ(world.store().GetInt(kelvane::keys::Mission(1), -7), -7) << "no progress key is written";
  EXPECT_EQ(world.store().GetInt(kelvane::keys::Mission(3), -7), -7);
  // A tap on an open cover starts its level.
  flow->Flow(1);
  Advance(0.5);
  Touch(TouchPhase::kBegan, {640, 360});
  Touch(TouchPhase::kEnded, {640, 360});
  Frames(2);
  EXPECT_EQ(world.scenes().active().name, "level_2");
  EXPECT_EQ(kelvane::Constant_Init::LevelSelection, 2);
}

}  // namespace
}  // namespace kvtest
