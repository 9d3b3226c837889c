// Touches across frames, the mouse playing touch 0, and focus loss.
#include <string>
#include <vector>

#include "input/input_fixture.h"

namespace kvtest {
namespace {

using kv::TouchPhase;
using kv::Vec2;

// There is no default branch, so '?' comes back only for a value that no case names, and it
// matches no expected string.
char PhaseLetter(TouchPhase p) {
  switch (p) {
    case TouchPhase::kBegan:
      return 'B';
    case TouchPhase::kMoved:
      return 'M';
    case TouchPhase::kStationary:
      return 'S';
    case TouchPhase::kEnded:
      return 'E';
    case TouchPhase::kCancelled:
      return 'C';
  }
  return '?';
}

// "0:B 1:S": each touch's finger id and phase, in order.
std::string Snapshot(const kv::Input& input) {
  // Stays empty when there are no touches, which is why "" in the tables means that no touch is
  // reported.
  std::string out;
  for (int i = 0; i < input.touchCount(); ++i) {
    if (!out.empty()) out += ' ';
    out += std::to_string(input.GetTouch(i).fingerId) + ":" + PhaseLetter(input.GetTouch(i).phase);
  }
  return out;
}

struct Ev {
  int id;
  TouchPhase phase;
  // Cases that don't care about the place leave it out; events of one finger then share a position
  // and add no movement.
  Vec2 position{10, 10};
};
struct TouchCase {
  const char* name;
  // An empty batch is a frame without new events, where held touches turn stationary and held-back
  // events come out.
  std::vector<std::vector<Ev>> batches;  // one batch injected before each frame
  std::vector<std::string> frames;       // Snapshot after each frame
};

class TouchSequences : public InputTest, public ::testing::WithParamInterface<TouchCase> {};

// A finger shows one phase per frame, and what follows waits. In tap_within_one_frame both events
// arrive before frame 0, which reports "0:B"; frame 1 reports "0:E" with nothing new injected, and
// frame 2 is empty.
TEST_P(TouchSequences, ReportEveryPhaseOnceInOrder) {
  const TouchCase& c = GetParam();
  // Has to stop the test, since the loop indexes batches by the frame number taken from frames.
  ASSERT_EQ(c.batches.size(), c.frames.size());
  for (size_t f = 0; f < c.frames.size(); ++f) {
    for (const Ev& e : c.batches[f]) input.InjectTouch(e.id, e.phase, e.position);
    Frame();
    EXPECT_EQ(Snapshot(input), c.frames[f]) << "frame " << f;
  }
}

constexpr auto B = TouchPhase::kBegan, M = TouchPhase::kMoved, E = TouchPhase::kEnded, C = TouchPhase::kCancelled;

// The lambda at the end turns each case's name into the test's name, so names must be unique and
// use only letters, digits and underscores, as gtest requires.
INSTANTIATE_TEST_SUITE_P(
    Touch, TouchSequences,
    ::testing::Values(
        TouchCase{
            "lifecycle", {{{0, B}}, {}, {{0, M, {15, 12}}}, {{0, E, {15, 12}}}, {}}, {"0:B", "0:S", "0:M", "0:E", ""}},
        TouchCase{"tap_within_one_frame", {{{0, B}, {0, E}}, {}, {}}, {"0:B", "0:E", ""}},
        TouchCase{"events_behind_a_held_back_end_keep_their_order",
                  {{{0, B}, {0, E}, {0, B}}, {}, {}, {}},
                  {"0:B", "0:E", "0:B", "0:S"}},
        TouchCase{"id_reused_in_the_frame_it_ended", {{{0, B}}, {{0, E}, {0, B}}, {}}, {"0:B", "0:E", "0:B"}},
        TouchCase{"two_fingers_one_cancelled", {{{0, B}, {1, B}}, {{1, C}}, {}}, {"0:B 1:B", "0:S 1:C", "0:S"}},
        TouchCase{"move_of_unseen_finger_begins_it_end_of_unseen_is_dropped", {{{3, M}}, {{7, E}}}, {"3:B", "3:S"}},
        TouchCase{"move_to_the_same_place_is_stationary", {{{0, B, {5, 5}}}, {{0, M, {5, 5}}}}, {"0:B", "0:S"}}),
    [](const auto& p) { return std::string(p.param.name); });

// Two moves land in one frame: (5, 2) and then (5, 8) add up to the delta (10, 10), while the
// position is just the last one.
TEST_F(InputTest, TouchDeltaSumsTheFramesMovesAndResetsWhenStill) {
  input.InjectTouch(4, B, {10, 10});
  Frame();
  input.InjectTouch(4, M, {15, 12});
  input.InjectTouch(4, M, {20, 20});
  Frame();
  ASSERT_EQ(input.touchCount(), 1);
  EXPECT_EQ(input.GetTouch(0).position, Vec2(20, 20));
  EXPECT_EQ(input.GetTouch(0).deltaPosition, Vec2(10, 10));
  // No event this time: the delta must drop to zero and not repeat the last frame's movement.
  Frame();
  EXPECT_EQ(input.GetTouch(0).deltaPosition, Vec2(0, 0));
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::kStationary);
}

struct MouseTouchCase {
  kv::PlatformKind platform;
  bool simulate;
  int touches;  // after a left press
};

class MouseAsTouch : public InputTest, public ::testing::WithParamInterface<MouseTouchCase> {};

TEST_P(MouseAsTouch, OnlyPhoneKindsOrTheSwitchTurnTheMouseIntoTouchZero) {
  input.SetPlatform(GetParam().platform);
  input.SetSimulateTouchesWithMouse(GetParam().simulate);
  input.InjectMouse({100, 50}, 0, true);
  Frame();
  EXPECT_TRUE(input.GetMouseButton(0));  // the mouse stays the mouse either way
  ASSERT_EQ(input.touchCount(), GetParam().touches);
  // Without a touch there is nothing to follow through the drag and release below.
  if (GetParam().touches == 0) return;
  EXPECT_EQ(input.GetTouch(0).fingerId, 0);
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::kBegan);
  EXPECT_EQ(input.GetTouch(0).position, Vec2(100, 50));

  input.InjectMouse({130, 40});  // drag
  Frame();
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::kMoved);
  // From (100, 50) to (130, 40): 30 across and -10 in y.
  EXPECT_EQ(input.GetTouch(0).deltaPosition, Vec2(30, -10));

  input.InjectMouse({130, 40}, 0, false);
  Frame();
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::kEnded);
  // Moves with the button up, which must neither revive the ended touch nor begin a new one.
  input.InjectMouse({200, 200});  // hovering is not touching
  Frame();
  EXPECT_EQ(input.touchCount(), 0);
}

// Desktop runs with the switch off and on; the phone kinds run with it off, to show that they
// don't need it.
INSTANTIATE_TEST_SUITE_P(Platforms, MouseAsTouch,
                         ::testing::Values(MouseTouchCase{kv::PlatformKind::kDesktop, false, 0},
                                           MouseTouchCase{kv::PlatformKind::kDesktop, true, 1},
                                           MouseTouchCase{kv::PlatformKind::kAndroid, false, 1},
                                           MouseTouchCase{kv::PlatformKind::kIos, false, 1}));

TEST_F(InputTest, FocusLossFlagsOneFrameAndReleasesEverythingHeld) {
  input.InjectKey(kv::Key::kRight, true);
  input.InjectMouse({1, 1}, 0, true);
  input.InjectTouch(0, B, {5, 5});
  // The key, button and touch need a frame to count as held before the focus goes.
  Frame();
  input.InjectFocus(false);
  Frame();
  EXPECT_FALSE(input.hasFocus());
  EXPECT_TRUE(input.focusLostThisFrame());
  // No release was injected for the key or the button: both "up" results come from the focus loss
  // alone.
  EXPECT_TRUE(input.GetKeyUp(kv::Key::kRight));
  EXPECT_TRUE(input.GetMouseButtonUp(0));
  // The touch is cancelled, not ended, so it can't pass for a finished tap.
  EXPECT_EQ(Snapshot(input), "0:C");
  Frame();
  EXPECT_FALSE(input.focusLostThisFrame());
  EXPECT_FALSE(input.GetKey(kv::Key::kRight));
  EXPECT_EQ(input.touchCount(), 0);

  input.InjectFocus(false);  // already away: no second loss
  Frame();
  EXPECT_FALSE(input.focusLostThisFrame());
  input.InjectFocus(true);
  Frame();
  EXPECT_TRUE(input.hasFocus());
  EXPECT_TRUE(input.focusGainedThisFrame());
}

}  // namespace
}  // namespace kvtest
