// The cameras' view drives the visible and invisible callbacks, headless.
#include <gtest/gtest.h>

#include "platform/graphics/components.h"
#include "support/game_harness.h"

namespace kvtest {
namespace {

struct Watcher : kv::Component {
  int seen = 0, lost = 0;
  void OnBecameVisible() override { ++seen; }
  void OnBecameInvisible() override { ++lost; }
};

class Visibility : public GameTest {};

TEST_F(Visibility, ObjectsEnteringAndLeavingTheViewAreToldOnce) {
  kv::GameObject* cam = world.CreateObject("Main Camera");
  cam->AddComponent<kv::Camera>();  // at the origin, looking along +z
  kv::GameObject* box = world.CreateObject("box");
  box->AddComponent<kv::MeshRenderer>();
  auto* w = box->AddComponent<Watcher>();
  box->transform().SetPosition({0, 0, 10});
  Frames(3);
  EXPECT_EQ(w->seen, 1);
  EXPECT_EQ(w->lost, 0);
  box->transform().SetPosition({0, 0, -10});  // behind the camera
  Frames(3);
  EXPECT_EQ(w->lost, 1);
  box->transform().SetPosition({40, 0, 10});  // far off to the right of a 60° view
  Frames(1);
  EXPECT_EQ(w->seen, 1);
  box->transform().SetPosition({2, 0, 10});
  Frames(1);
  EXPECT_EQ(w->seen, 2);
  box->SetActive(false);  // a renderer that goes away counts as unseen
  Frames(1);
  box->SetActive(true);
  EXPECT_EQ(w->lost, 1);  // inactive objects get no callbacks
  Frames(1);
  EXPECT_EQ(w->seen, 3);
}

TEST_F(Visibility, ARendererAnswersWhetherACameraSeesItNow) {
  kv::GameObject* cam = world.CreateObject("Main Camera");
  auto* camera = cam->AddComponent<kv::Camera>();
  kv::GameObject* box = world.CreateObject("box");
  auto* r = box->AddComponent<kv::MeshRenderer>();
  box->transform().SetPosition({0, 0, 10});
  EXPECT_TRUE(r->isVisible());  // no frame needed
  box->transform().SetPosition({0, 0, -10});
  EXPECT_FALSE(r->isVisible());
  box->transform().SetPosition({0, 0, 10});
  camera->SetEnabled(false);
  EXPECT_FALSE(r->isVisible());
  camera->SetEnabled(true);
  r->SetEnabled(false);
  EXPECT_FALSE(r->isVisible());
}

}  // namespace
}  // namespace kvtest
