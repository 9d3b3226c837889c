// SDL events, built by hand (no window, no SDL_Init), through HandleSdlEvent.
#include <SDL2/SDL.h>

#include <string>

#include "input/input_fixture.h"

namespace kvtest {
namespace {

using kv::Vec2;

// The state field is derived from the type so that the two agree, as they do in real SDL events.
// The which field names the mouse; SDL_TOUCH_MOUSEID there marks an event SDL made from a touch.
SDL_Event MouseButton(Uint32 type, Uint8 button, int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = type;
  e.button.button = button;
  e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.button.x = x;
  e.button.y = y;
  e.button.which = which;
  return e;
}

SDL_Event MouseMotion(int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  e.motion.which = which;
  return e;
}

// SDL gives finger positions as fractions of the window, 0 to 1 from the top left, not in pixels.
// The default touch device is an ordinary one, distinct from SDL_MOUSE_TOUCHID.
SDL_Event Finger(Uint32 type, SDL_FingerID finger, float x, float y, SDL_TouchID touch = 1) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = touch;
  e.tfinger.fingerId = finger;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

// Sets the scancode and not the layout's keycode, so a handler that went by keycode could not pass
// these tests.
SDL_Event KeyEvent(Uint32 type, SDL_Scancode sc, Uint8 repeat = 0) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.scancode = sc;
  e.key.repeat = repeat;
  e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  return e;
}

// What data1 and data2 mean depends on the event: for SIZE_CHANGED they are the width and height.
SDL_Event Window(Uint8 event, int data1 = 0, int data2 = 0) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = event;
  e.window.data1 = data1;
  e.window.data2 = data2;
  return e;
}

class SdlEvents : public InputTest {
 protected:
  // A fixed size gives the flips and scalings below known numbers.
  SdlEvents() { input.SetScreenSize(800, 600); }
  void Send(const SDL_Event& e) { input.HandleSdlEvent(e); }
};

// The flip is height minus y: 600 - 20 = 580. The edges count in full, so y runs from 600 at the
// top to 0 at the bottom. SDL numbers the right button 3, while Input calls it 1.
TEST_F(SdlEvents, MouseCoordinatesFlipToABottomLeftOrigin) {
  Send(MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 100, 20));
  Frame();
  EXPECT_EQ(input.mousePosition(), Vec2(100, 580));
  EXPECT_TRUE(input.GetMouseButtonDown(1));
  Send(MouseMotion(0, 0));  // the window's top-left corner
  Frame();
  EXPECT_EQ(input.mousePosition(), Vec2(0, 600));
  Send(MouseMotion(800, 600));
  Frame();
  EXPECT_EQ(input.mousePosition(), Vec2(800, 0));
}

// Fractions are scaled, then flipped: 0.25 * 800 = 200 and 600 - 0.1 * 600 = 540. Ids are handed
// out from 0 in order of arrival, whatever SDL's own ids are.
TEST_F(SdlEvents, FingersScaleToTheScreenAndGetSmallReusedIds) {
  Send(Finger(SDL_FINGERDOWN, 0x7f001234, 0.25f, 0.1f));  // iOS-style pointer ids
  Send(Finger(SDL_FINGERDOWN, 0x7f009999, 1.0f, 1.0f));
  Frame();
  ASSERT_EQ(input.touchCount(), 2);
  EXPECT_EQ(input.GetTouch(0).fingerId, 0);
  EXPECT_EQ(input.GetTouch(0).position, Vec2(200, 540));
  EXPECT_EQ(input.GetTouch(1).fingerId, 1);
  EXPECT_EQ(input.GetTouch(1).position, Vec2(800, 0));

  // Motion and lift fall in one frame: the phase reports the end, and the position is the latest
  // one.
  Send(Finger(SDL_FINGERMOTION, 0x7f001234, 0.5f, 0.5f));
  Send(Finger(SDL_FINGERUP, 0x7f001234, 0.5f, 0.5f));
  Frame();
  EXPECT_EQ(input.GetTouch(0).phase, kv::TouchPhase::kEnded);
  EXPECT_EQ(input.GetTouch(0).position, Vec2(400, 300));
  // The second finger is still down, so it moves to index 0 and the new touch follows at index 1
  // with id 0. An index into the list is therefore not a fingerId.
  Send(Finger(SDL_FINGERDOWN, 0x7f005555, 0.5f, 0.5f));
  Frame();
  ASSERT_EQ(input.touchCount(), 2);
  EXPECT_EQ(input.GetTouch(1).fingerId, 0);  // the freed id comes back
  EXPECT_EQ(input.GetTouch(1).phase, kv::TouchPhase::kBegan);
}

// Taking both an event and SDL's copy of it would turn one tap into a click and a touch. Each
// event sent here must leave no trace.
TEST_F(SdlEvents, SdlsOwnCopiesAndKeyRepeatsAreIgnored) {
  input.SetPlatform(kv::PlatformKind::kAndroid);
  Send(MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 10, SDL_TOUCH_MOUSEID));  // a touch copied as mouse
  Send(MouseMotion(400, 300, SDL_TOUCH_MOUSEID));
  Send(Finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f, SDL_MOUSE_TOUCHID));  // the mouse copied as touch
  Send(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_SPACE, 1));              // a repeat without a press
  SDL_Event sensor{};
  sensor.type = SDL_SENSORUPDATE;  // no accelerometer was opened
  sensor.sensor.data[1] = 9.8f;
  Send(sensor);
  Frame();
  EXPECT_FALSE(input.GetMouseButton(0));
  EXPECT_EQ(input.mousePosition(), Vec2(0, 0));
  EXPECT_EQ(input.touchCount(), 0);
  EXPECT_FALSE(input.anyKey());
  EXPECT_TRUE(input.accelerometerEmulated());
}

TEST_F(SdlEvents, KeysGoByScancode) {
  Send(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_A));
  Frame();
  EXPECT_TRUE(input.GetKeyDown(kv::Key::kA));
  EXPECT_EQ(input.GetAxisRaw("Horizontal"), -1.0f);
  Send(KeyEvent(SDL_KEYUP, SDL_SCANCODE_A));
  Frame();
  EXPECT_TRUE(input.GetKeyUp("a"));
}

TEST_F(SdlEvents, ControllerAxesAndButtonsMapToPadsWithYUp) {
  // SDL's axes are signed 16-bit and uneven, from -32768 to 32767, yet both ends must come out as
  // exactly 1. Dividing -32768 by 32767 would overshoot. The stick's y also changes sign, as SDL
  // counts down as positive.
  SDL_Event e{};
  e.type = SDL_CONTROLLERAXISMOTION;
  e.caxis.which = 5;
  e.caxis.axis = SDL_CONTROLLER_AXIS_LEFTY;
  e.caxis.value = -32768;  // SDL: stick pushed away, up
  Send(e);
  // The same event is changed and sent again, so the handler must take its values during the call.
  e.caxis.axis = SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
  e.caxis.value = 32767;
  Send(e);
  SDL_Event b{};
  b.type = SDL_CONTROLLERBUTTONDOWN;
  b.cbutton.which = 5;
  b.cbutton.button = SDL_CONTROLLER_BUTTON_Y;
  b.cbutton.state = SDL_PRESSED;
  Send(b);
  Frame();
  // No device-added event was sent; the pad is known from its first input.
  EXPECT_EQ(input.gamepadCount(), 1);
  EXPECT_EQ(input.GetGamepadAxis(kv::PadAxis::kLeftY), 1.0f);
  EXPECT_EQ(input.GetGamepadAxis(kv::PadAxis::kRightTrigger), 1.0f);
  // The stick and the right trigger both push Vertical at 1, and the result stays 1 instead of
  // adding up.
  EXPECT_EQ(input.GetAxis("Vertical"), 1.0f);
  EXPECT_TRUE(input.GetButtonDown("Jump"));

  // The stick and trigger never return to rest by an event of their own, so the removal has to
  // clear them.
  SDL_Event gone{};
  gone.type = SDL_CONTROLLERDEVICEREMOVED;
  gone.cdevice.which = 5;
  Send(gone);
  Frame();
  EXPECT_EQ(input.gamepadCount(), 0);
  EXPECT_EQ(input.GetAxis("Vertical"), 0.0f);
}

// Focus changes wait for Frame(), while size and orientation can be read straight after Send().
TEST_F(SdlEvents, WindowAndAppEventsDriveFocusSizeAndOrientation) {
  Send(Window(SDL_WINDOWEVENT_FOCUS_LOST));
  Frame();
  EXPECT_TRUE(input.focusLostThisFrame());
  // The loss came from a window event and the return comes from an app event, so both must drive
  // the same focus state.
  SDL_Event fg{};
  fg.type = SDL_APP_DIDENTERFOREGROUND;
  Send(fg);
  Frame();
  EXPECT_TRUE(input.focusGainedThisFrame() && input.hasFocus());

  Send(Window(SDL_WINDOWEVENT_SIZE_CHANGED, 1920, 1080));  // a setting: at once
  EXPECT_EQ(input.screenWidth(), 1920);
  EXPECT_EQ(input.screenHeight(), 1080);

  SDL_Event d{};
  d.type = SDL_DISPLAYEVENT;
  d.display.event = SDL_DISPLAYEVENT_ORIENTATION;
  d.display.data1 = SDL_ORIENTATION_LANDSCAPE_FLIPPED;
  Send(d);
  EXPECT_EQ(input.screenOrientation(), kv::Orientation::kLandscapeRight);
}

TEST_F(SdlEvents, PhonesPassTheScreenOrientationToSdl) {
  // SDL hints are shared by the whole process, so the test sets its own starting value.
  SDL_SetHint(SDL_HINT_ORIENTATIONS, "");
  input.SetScreenOrientation(kv::Orientation::kPortrait);  // desktop: stored only
  EXPECT_STREQ(SDL_GetHint(SDL_HINT_ORIENTATIONS), "");
  // The platform is set first because SetScreenOrientation passes the hint on according to the
  // platform in force when it is called.
  input.SetPlatform(kv::PlatformKind::kIos);
  input.SetScreenOrientation(kv::Orientation::kLandscapeLeft);
  EXPECT_STREQ(SDL_GetHint(SDL_HINT_ORIENTATIONS), "LandscapeLeft");
}

}  // namespace
}  // namespace kvtest
