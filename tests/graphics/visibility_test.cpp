// The cameras' view drives the visible and invisible callbacks, headless.
#include <gtest/gtest.h>

#include "platform/anim/animation.h"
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
  r->SetEnabled(true);
  // The camera's own moves, turns and lens count at once as well.
  cam->transform().SetRotation(kv::math::FromEuler({0, 180, 0}));
  EXPECT_FALSE(r->isVisible());
  cam->transform().SetRotation(kv::Quat(1, 0, 0, 0));
  EXPECT_TRUE(r->isVisible());
  cam->transform().SetPosition({0, 0, 20});
  EXPECT_FALSE(r->isVisible());
  cam->transform().SetPosition({0, 0, 0});
  camera->farClip = 5;
  EXPECT_FALSE(r->isVisible());
  camera->farClip = 1000;
  box->transform().SetPosition({0, 9, 10});  // above a 60-degree view, inside a wider one
  EXPECT_FALSE(r->isVisible());
  camera->fieldOfView = 120;
  EXPECT_TRUE(r->isVisible());
}

}  // namespace
}  // namespace kvtest

namespace kvtest {
namespace {

// An animation culled by its bounds writes no pose out of every camera's
// view, runs its clip on meanwhile, and shows the pose it would have had as
// it comes back into view; with no camera at all nothing is culled.
TEST_F(Visibility, ACulledAnimationWritesItsPoseOnlyInView) {
  kv::GameObject* model = world.CreateObject("Model");
  kv::Transform* arm = &world.CreateObject("Arm", &model->transform())->transform();
  auto* anim = model->AddComponent<kv::Animation>();
  auto clip = std::make_shared<kv::AnimClip>("slide", 1.0f, kv::WrapMode::kClampForever);
  clip->Part("Arm").position.Add(0, {0, 0, 0}, kv::KeyInterp::kLinear);
  clip->Part("Arm").position.Add(1, {1, 0, 0}, kv::KeyInterp::kLinear);
  anim->AddClip(clip);
  anim->cullingType = 1;
  anim->Play("slide");
  model->transform().SetPosition({0, 0, -10});  // behind the camera to come
  Frames(6, 0.1);
  EXPECT_GT(arm->localPosition().x, 0.5f);  // no camera: animated

  kv::GameObject* cam = world.CreateObject("Main Camera");
  cam->AddComponent<kv::Camera>();  // at the origin, looking along +z
  anim->Play("slide");
  anim->State("slide")->SetTime(0);
  arm->SetLocalPosition({0, 0, 0});
  Frames(5, 0.1);
  EXPECT_EQ(arm->localPosition().x, 0.0f);  // out of view: the pose stays
  model->transform().SetPosition({0, 0, 10});
  Frames(1, 0.1);
  EXPECT_NEAR(arm->localPosition().x, 0.5f, 1e-4f);  // back in view, where the clip has got to (0.5 s)
}

}  // namespace
}  // namespace kvtest
