// Edges of mouse buttons, keys, pads, named and virtual buttons; what a
// component sees during a frame.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "input/input_fixture.h"
#include "platform/core/world.h"

namespace kvtest {
namespace {

using kv::Key;
using kv::PadButton;

// Injected events wait until Frame() takes them in. Down and Up then hold for that one frame,
// while GetMouseButton follows the level. Fire1 and Fire2 are read beside buttons 0 and 1 to show
// that a named button carries the same edges as its control.
TEST_F(InputTest, MouseEdgesLastOneFrameAndAClickBetweenFramesShowsBoth) {
  input.InjectMouse({10, 10}, 0, true);
  Frame();
  EXPECT_TRUE(input.GetMouseButton(0) && input.GetMouseButtonDown(0));
  EXPECT_TRUE(input.GetButtonDown("Fire1"));
  Frame();
  EXPECT_TRUE(input.GetMouseButton(0));
  EXPECT_FALSE(input.GetMouseButtonDown(0));
  EXPECT_FALSE(input.GetButtonDown("Fire1"));
  input.InjectMouse({10, 10}, 0, false);
  Frame();
  EXPECT_TRUE(input.GetMouseButtonUp(0) && input.GetButtonUp("Fire1"));
  EXPECT_FALSE(input.GetMouseButton(0));
  Frame();
  EXPECT_FALSE(input.GetMouseButtonUp(0));

  // Right button pressed and released before the frame: nothing is lost.
  input.InjectMouse({10, 10}, 1, true);
  // Both events arrive before one Frame(), so comparing the level at the end of each frame would
  // find up and up and miss the click. The edges have to be kept apart from the level, which ends
  // as not held.
  input.InjectMouse({10, 10}, 1, false);
  Frame();
  EXPECT_TRUE(input.GetMouseButtonDown(1));
  EXPECT_TRUE(input.GetMouseButtonUp(1));
  EXPECT_FALSE(input.GetMouseButton(1));
  EXPECT_TRUE(input.GetButtonDown("Fire2"));
}

// Keys held, released and tapped over frames, two at once: each edge lasts
// one frame, a held key stays held, and a released key goes quiet.
TEST_F(InputTest, KeyEdgesLastOneFrameAndAHeldKeyStaysHeld) {
  input.InjectKey(Key::kA, true);
  input.InjectKey(Key::kB, true);
  input.InjectKey(Key::kB, false);  // tapped between frames
  Frame();
  EXPECT_TRUE(input.GetKeyDown(Key::kA) && input.GetKey(Key::kA));
  EXPECT_TRUE(input.GetKeyDown(Key::kB) && input.GetKeyUp(Key::kB) && !input.GetKey(Key::kB));
  EXPECT_TRUE(input.anyKey() && input.anyKeyDown());
  // A's press edge must not come back while it is held, and both of B's edges must be gone.
  // anyKey() now stays true through A alone.
  for (int i = 0; i < 3; ++i) {
    Frame();
    EXPECT_TRUE(input.GetKey(Key::kA) && !input.GetKeyDown(Key::kA) && !input.GetKeyUp(Key::kA));
    EXPECT_FALSE(input.GetKeyDown(Key::kB) || input.GetKeyUp(Key::kB) || input.GetKey(Key::kB));
    EXPECT_TRUE(input.anyKey() && !input.anyKeyDown());
  }
  input.InjectKey(Key::kA, false);
  Frame();
  EXPECT_TRUE(input.GetKeyUp(Key::kA) && !input.GetKey(Key::kA));
  Frame();
  // anyKey() turning false also shows that the tapped B left nothing held behind.
  EXPECT_FALSE(input.GetKeyUp(Key::kA) || input.GetKey(Key::kA) || input.anyKey());
  input.InjectKey(Key::kA, true);  // and again after going quiet
  Frame();
  EXPECT_TRUE(input.GetKeyDown(Key::kA) && input.GetKey(Key::kA));
}

// Each case presses by name and releases by Key, and reads the state both ways, so a name and its
// enum value must lead to the same key.
TEST_F(InputTest, KeysByNameFollowThePhysicalKey) {
  struct {
    const char* name;
    Key key;
  } cases[] = {{"space", Key::kSpace},
               {"W", Key::kW},
               {"7", Key::k7},
               {"left shift", Key::kLeftShift},
               {"F5", Key::kF5},
               {"up", Key::kUp},
               {"Keypad Enter", Key::kKeypadEnter}};
  for (const auto& c : cases) {
    EXPECT_EQ(kv::Input::KeyFromName(c.name), c.key) << c.name;
    // InjectKey by name returns false for a name it does not know. ASSERT ends the test there, as
    // the checks below mean nothing without a press.
    ASSERT_TRUE(input.InjectKey(c.name, true)) << c.name;
    Frame();
    EXPECT_TRUE(input.GetKeyDown(c.key) && input.GetKey(c.name)) << c.name;
    input.InjectKey(c.key, false);
    Frame();
    EXPECT_TRUE(input.GetKeyUp(c.name)) << c.name;
  }
  // The capture starts after the good names. InjectKey and GetKey fail on the same name yet log
  // one line between them, so they share the record of what was already reported.
  LogCapture log;
  EXPECT_FALSE(input.InjectKey("no such key", true));
  EXPECT_FALSE(input.GetKey("no such key"));
  EXPECT_EQ(log.lines().size(), 1u);  // one line per unknown name
}

// One control and the named buttons it drives. The press function is called with true, then false
// a frame later. The what string also becomes part of the test's name, so it has to be unique and
// hold just letters, digits and underscores.
struct NamedCase {
  const char* what;
  std::function<void(kv::Input&, bool)> press;
  std::vector<const char*> buttons;  // down while pressed; every other built-in stays up
};

// Each case runs on a fresh fixture with its own world and Input, so a control held in one case
// cannot leak into the next.
class NamedButtons : public InputTest, public ::testing::WithParamInterface<NamedCase> {};

TEST_P(NamedButtons, BuiltInsListenToTheirControls) {
  // The check that other buttons stay up covers just the names listed here, so a new built-in has
  // to be added to be covered.
  const std::vector<std::string> all = {"Fire1", "Fire2", "Fire3", "Jump", "Submit", "Cancel"};
  GetParam().press(input, true);
  Frame();
  for (const std::string& b : all) {
    // This compares a const char* with a std::string and so goes by the text. If b were a const
    // char* too, std::find would compare addresses.
    const bool want = std::find(GetParam().buttons.begin(), GetParam().buttons.end(), b) != GetParam().buttons.end();
    EXPECT_EQ(input.GetButton(b), want) << b;
    EXPECT_EQ(input.GetButtonDown(b), want) << b;
  }
  GetParam().press(input, false);
  Frame();
  for (const char* b : GetParam().buttons) EXPECT_TRUE(input.GetButtonUp(b) && !input.GetButton(b)) << b;
}

// The connection goes in ahead of the button so that the pad is there to take it. As press and
// release both come through here, the release connects pad 1 again while it is already connected.
void Pad(kv::Input& in, PadButton b, bool down) {
  in.InjectGamepadConnected(1, true);
  in.InjectGamepadButton(1, b, down);
}

// Pad A drives three named buttons at once, and Jump has three sources: Space, A and Y. The last
// lambda turns what into the suffix, as in
// Controls/NamedButtons.BuiltInsListenToTheirControls/pad_a.
INSTANTIATE_TEST_SUITE_P(
    Controls, NamedButtons,
    ::testing::Values(
        NamedCase{"space", [](kv::Input& in, bool d) { in.InjectKey(Key::kSpace, d); }, {"Jump"}},
        NamedCase{"mouse_left",
                  [](kv::Input& in, bool d) {
                    in.InjectMouse({0, 0}, 0, d);
                  },
                  {"Fire1"}},
        NamedCase{"escape", [](kv::Input& in, bool d) { in.InjectKey(Key::kEscape, d); }, {"Cancel"}},
        NamedCase{"return", [](kv::Input& in, bool d) { in.InjectKey(Key::kReturn, d); }, {"Submit"}},
        NamedCase{"pad_a", [](kv::Input& in, bool d) { Pad(in, PadButton::kA, d); }, {"Fire1", "Jump", "Submit"}},
        NamedCase{"pad_y", [](kv::Input& in, bool d) { Pad(in, PadButton::kY, d); }, {"Jump"}},
        NamedCase{"pad_b", [](kv::Input& in, bool d) { Pad(in, PadButton::kB, d); }, {"Fire2", "Cancel"}}),
    [](const auto& p) { return std::string(p.param.what); });

// No button-up event is injected. The disconnect alone has to produce the Up edge, or Jump would
// stay held with no device left to release it.
TEST_F(InputTest, UnpluggingAPadReleasesWhatItHeld) {
  input.InjectGamepadConnected(7, true);
  input.InjectGamepadButton(7, PadButton::kA, true);
  Frame();
  // The count is of connected pads and has nothing to do with the id: pad 7 alone gives 1.
  ASSERT_EQ(input.gamepadCount(), 1);
  EXPECT_TRUE(input.GetButton("Jump"));
  input.InjectGamepadConnected(7, false);
  Frame();
  EXPECT_EQ(input.gamepadCount(), 0);
  EXPECT_TRUE(input.GetButtonUp("Jump"));
  EXPECT_FALSE(input.GetGamepadButton(PadButton::kA));
}

// Pressed() and Released() are taken in by Frame() just as injected events are, and the service
// and the handle must then report the same edges.
TEST_F(InputTest, VirtualButtonEdgesComeInTheNextFrameAndMergeWithHardware) {
  auto boost = input.RegisterVirtualButton("Boost");
  EXPECT_TRUE(input.ButtonExists("Boost"));
  EXPECT_EQ(input.VirtualButtonReference("Boost"), boost);
  boost->Pressed();
  EXPECT_FALSE(input.GetButtonDown("Boost"));  // not before the next frame
  Frame();
  EXPECT_TRUE(input.GetButtonDown("Boost") && boost->GetButtonDown() && boost->GetButton());
  Frame();
  EXPECT_TRUE(input.GetButton("Boost"));
  EXPECT_FALSE(input.GetButtonDown("Boost") || boost->GetButtonDown());
  boost->Released();
  Frame();
  EXPECT_TRUE(input.GetButtonUp("Boost") && boost->GetButtonUp());

  // A tap between two frames: down and up together.
  boost->Pressed();
  // If Released() merely undid Pressed(), the frame would find no change and the tap would be
  // lost.
  boost->Released();
  Frame();
  EXPECT_TRUE(input.GetButtonDown("Boost") && input.GetButtonUp("Boost"));

  // A virtual "Jump" while Space is held: still one button, one down edge.
  input.InjectKey(Key::kSpace, true);
  // This frame uses up the key's own down edge, so the GetButtonDown check below tests the virtual
  // press alone.
  Frame();
  // No virtual Jump was registered beforehand; setting it by name is enough.
  input.SetButtonDown("Jump");
  Frame();
  EXPECT_TRUE(input.GetButton("Jump"));
  EXPECT_FALSE(input.GetButtonDown("Jump"));
  input.InjectKey(Key::kSpace, false);
  Frame();
  EXPECT_TRUE(input.GetButton("Jump"));  // the virtual one still holds it
  // The virtual press is the last holder, so the Up edge belongs to this release.
  input.SetButtonUp("Jump");
  Frame();
  EXPECT_TRUE(input.GetButtonUp("Jump"));
}

// The name stops existing at once, but its release edge comes with the next Frame(), so
// GetButtonUp must still answer for a name already unregistered.
TEST_F(InputTest, UnregisteringAHeldVirtualButtonReportsItsReleaseOnce) {
  input.SetButtonDown("Boost");
  Frame();
  EXPECT_TRUE(input.GetButton("Boost"));
  input.UnRegisterVirtualButton("Boost");
  EXPECT_FALSE(input.ButtonExists("Boost"));
  Frame();
  EXPECT_TRUE(input.GetButtonUp("Boost"));
  Frame();
  EXPECT_FALSE(input.GetButtonUp("Boost"));
}

// Reads the service in its frame callbacks and injects in the middle of a frame.
class Reader : public kv::Component {
  KV_COMPONENT(Reader)
 public:
  // Two entries a frame, Update's before LateUpdate's.
  std::vector<std::string> seen;
  void Update() override {
    kv::Input* in = world().service<kv::Input>();
    seen.push_back(std::string("update:") + (in->GetKeyDown(Key::kSpace) ? "down" : "-"));
    // Injects the opposite of the level this frame shows: a press in the first frame, a release in
    // the second, a press in the third.
    in->InjectKey(Key::kSpace, !in->GetKey(Key::kSpace));
  }
  void LateUpdate() override {
    seen.push_back(std::string("late:") + (world().service<kv::Input>()->GetKey(Key::kSpace) ? "held" : "-"));
  }
};

// In the second frame Update sees the press and injects the release, yet LateUpdate still reads
// the key as held. State is fixed for the whole frame, so its callbacks agree whatever order they
// run in.
TEST_F(InputTest, EventsDuringAFrameWaitForTheNextOne) {
  Reader* r = world.CreateObject("reader")->AddComponent<Reader>();
  Frame();
  Frame();
  Frame();
  EXPECT_EQ(r->seen,
            (std::vector<std::string>{"update:-", "late:-", "update:down", "late:held", "update:-", "late:-"}));
}

}  // namespace
}  // namespace kvtest
