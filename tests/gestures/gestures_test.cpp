// Tap, press, release and pan gestures on pictures, meshes and screen areas,
// fed by injected touches and the mouse.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/game_object.h"
#include "platform/graphics/components.h"
#include "platform/ui/gestures.h"
#include "platform/ui/legacy_gui.h"
#include "support/game_harness.h"

namespace kvtest {
namespace {

using kv::TouchPhase;

class Gestures : public RaceTest {
 protected:
  // Every state a gesture passes through, in order.
  template <class G>
  G* Watch(kv::GameObject* o, std::vector<int>* states) {
    auto* g = o->AddComponent<G>();
    g->Subscribe([states](kv::Gesture& x) { states->push_back(x.state); });
    return g;
  }
  kv::GameObject* Picture(const char* name, kv::Vec4 inset, kv::GameObject* parent = nullptr) {
    kv::GameObject* o = world.CreateObject(name, parent ? &parent->transform() : nullptr);
    o->AddComponent<kv::GuiTexture>()->pixelInset = inset;
    return o;
  }
  void Touch(TouchPhase phase, kv::Vec2 at) {
    input.InjectTouch(1, phase, at);
    Frames(1);
  }
};

TEST_F(Gestures, TapPressAndReleaseOnAPicture) {
  struct Case {
    const char* what;
    std::vector<kv::Vec2> path;  // down, moves..., up
    double hold;                 // seconds between down and up
    bool tapped;
  };
  const Case cases[] = {
      {"a still tap", {{110, 110}, {110, 110}}, 0.1, true},
      {"a small wobble", {{110, 110}, {120, 115}, {118, 112}}, 0.1, true},
      {"a drag past the distance limit", {{110, 110}, {160, 110}, {160, 110}}, 0.1, false},
      {"lifted off the picture", {{110, 110}, {150, 110}, {250, 250}}, 0.1, false},
      {"held too long", {{110, 110}, {110, 110}}, 1.5, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kv::GameObject* pic = Picture("pic", {100, 100, 100, 60});
    std::vector<int> taps, presses, releases;
    Watch<kv::TapGesture>(pic, &taps);
    Watch<kv::PressGesture>(pic, &presses);
    Watch<kv::ReleaseGesture>(pic, &releases);
    Frames(1);
    Touch(TouchPhase::kBegan, c.path.front());
    EXPECT_EQ(presses, std::vector<int>{kv::kGestureRecognized}) << "press is recognized as the finger comes down";
    for (size_t i = 1; i + 1 < c.path.size(); ++i) Touch(TouchPhase::kMoved, c.path[i]);
    Advance(c.hold);
    Touch(TouchPhase::kEnded, c.path.back());
    Frames(2);
    EXPECT_EQ(std::count(taps.begin(), taps.end(), kv::kGestureRecognized), c.tapped ? 1 : 0);
    EXPECT_EQ(std::count(releases.begin(), releases.end(), kv::kGestureRecognized), 1) << "release wherever it lifts";
    world.Destroy(pic);
    Frames(1);
  }
}

TEST_F(Gestures, AFingerBelongsToTheFrontmostObjectAndItsParents) {
  // A whole-screen pan area with a picture on it, and a mesh in front of a camera.
  kv::GameObject* area = world.CreateObject("area");
  std::vector<int> areaStates, picStates, meshStates;
  Watch<kv::PressGesture>(area, &areaStates);
  Watch<kv::PressGesture>(Picture("pic", {100, 100, 100, 60}, area), &picStates);
  kv::GameObject* cam = world.CreateObject("cam");
  cam->SetTag("MainCamera");
  cam->AddComponent<kv::Camera>();
  kv::GameObject* quad = world.CreateObject("quad", &area->transform());
  quad->AddComponent<kv::MeshRenderer>()->mesh = "box";
  quad->transform().SetPosition({0, 0, 5});
  Watch<kv::PressGesture>(quad, &meshStates);
  Frames(1);

  auto press = [&](kv::Vec2 at) {
    areaStates.clear(), picStates.clear(), meshStates.clear();
    Touch(TouchPhase::kBegan, at);
    Touch(TouchPhase::kEnded, at);
    Frames(1);
  };
  const std::vector<int> pressed{kv::kGestureRecognized, kv::kGesturePossible};
  press({150, 130});  // on the picture
  EXPECT_EQ(picStates, pressed);
  EXPECT_EQ(areaStates, pressed) << "the parent sees the finger too";
  EXPECT_TRUE(meshStates.empty());
  press({640, 360});  // the middle of the screen: the quad, 5 units ahead
  EXPECT_EQ(meshStates, pressed);
  EXPECT_TRUE(picStates.empty());
  press({1200, 100});  // nothing but the area
  EXPECT_EQ(areaStates, pressed);
  EXPECT_TRUE(picStates.empty() && meshStates.empty());
}

TEST_F(Gestures, PanBeginsPastTheThresholdAndReportsLocalMovement) {
  // A row 10 units in front of the camera: screen pixels map onto its local x.
  kv::GameObject* cam = world.CreateObject("cam");
  cam->SetTag("MainCamera");
  cam->AddComponent<kv::Camera>();
  kv::GameObject* row = world.CreateObject("row");
  row->transform().SetPosition({0, 0, 10});
  std::vector<int> states;
  std::vector<float> deltas;
  auto* pan = row->AddComponent<kv::SimplePanGesture>();
  pan->Subscribe([&](kv::Gesture& g) {
    states.push_back(g.state);
    deltas.push_back(static_cast<kv::SimplePanGesture&>(g).localDeltaPosition.x);
  });
  Frames(1);
  // The local width of one pixel at 10 units: 2 * 10 * tan(30°) / 720.
  const float unitsPerPixel = 2 * 10 * std::tan(30.0f * 3.14159265f / 180) / 720;

  for (const bool mouse : {false, true}) {
    SCOPED_TRACE(mouse ? "mouse" : "touch");
    states.clear(), deltas.clear();
    auto step = [&](int phase, float x) {  // 0 down, 1 move, 2 up
      if (mouse) input.InjectMouse({x, 300}, phase == 1 ? -1 : 0, phase == 0);
      else input.InjectTouch(1, phase == 0 ? TouchPhase::kBegan : phase == 1 ? TouchPhase::kMoved : TouchPhase::kEnded, {x, 300});
      Frames(1);
    };
    step(0, 600);
    step(1, 604);  // under the threshold: nothing yet
    EXPECT_TRUE(states.empty());
    step(1, 620);
    step(1, 650);
    step(2, 690);  // lifts while still moving
    Frames(1);
    ASSERT_EQ(states, (std::vector<int>{kv::kGestureBegan, kv::kGestureChanged, kv::kGestureRecognized, kv::kGesturePossible}));
    EXPECT_NEAR(deltas[0], 20 * unitsPerPixel, 1e-3f) << "the pan begins with all the movement so far";
    EXPECT_NEAR(deltas[1], 30 * unitsPerPixel, 1e-3f);
    EXPECT_NEAR(pan->localTransformCenter.x - pan->previousLocalTransformCenter.x, 40 * unitsPerPixel, 1e-3f)
        << "the end keeps the last frame's movement: a flick";
  }
}

}  // namespace
}  // namespace kvtest
