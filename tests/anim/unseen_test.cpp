// A world nobody watches writes an animation's pose only when it settles:
// the parts must then stand exactly as a watched world's, frame for frame
// the same script, including poses left standing when the states stopped.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

#include "platform/anim/animation.h"
#include "platform/core/game_object.h"
#include "platform/core/world.h"

namespace kvtest {
namespace {

using kv::BlendMode;
using kv::WrapMode;

// The same small model in a world of its own: a root with an Arm holding a Hand.
struct Model {
  explicit Model(bool unseen) {
    world.SetUnseen(unseen);
    kv::GameObject* root = world.CreateObject("Model");
    arm = &world.CreateObject("Arm", &root->transform())->transform();
    hand = &world.CreateObject("Hand", arm)->transform();
    arm->SetLocalPosition({10, 0, 0});
    anim = root->AddComponent<kv::Animation>();
    auto walk = std::make_shared<kv::AnimClip>("Walk", 1.0f, WrapMode::kLoop);
    walk->Part("Arm").position.Add(0, {1, 0, 0}, kv::KeyInterp::kLinear);
    walk->Part("Arm").position.Add(1, {3, 2, 0}, kv::KeyInterp::kLinear);
    walk->Part("Arm/Hand").rotation.Add(0, {0, 0, 0});
    walk->Part("Arm/Hand").rotation.Add(1, {40, 10, 0});
    auto wave = std::make_shared<kv::AnimClip>("Wave", 0.5f, WrapMode::kOnce);
    wave->Part("Arm/Hand").rotation.Add(0, {0, 0, 0});
    wave->Part("Arm/Hand").rotation.Add(0.5f, {0, 0, 70});
    wave->Part("Arm/Hand").scale.Add(0, {1, 1, 1});
    wave->Part("Arm/Hand").scale.Add(0.5f, {1.5f, 1, 1});
    auto lean = std::make_shared<kv::AnimClip>("Lean", 1.0f, WrapMode::kClampForever);
    lean->Part("Arm").rotation.Add(0, {0, 0, 0});
    lean->Part("Arm").rotation.Add(1, {0, 0, -25});
    anim->AddClip(walk);
    anim->AddClip(wave);
    anim->AddClip(lean);
    kv::AnimationState* l = anim->State("Lean");
    l->layer = 10;
    l->blendMode = BlendMode::kAdditive;
    l->speed = 0;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Frame(1.0 / 60.0);
  }
  kv::World world;
  kv::Transform* arm = nullptr;
  kv::Transform* hand = nullptr;
  kv::Animation* anim = nullptr;
};

bool SamePose(const kv::Transform& a, const kv::Transform& b) {
  const kv::Vec3 pa = a.localPosition(), pb = b.localPosition(), sa = a.localScale(), sb = b.localScale();
  const kv::Quat ra = a.localRotation(), rb = b.localRotation();
  return std::memcmp(&pa, &pb, sizeof pa) == 0 && std::memcmp(&ra, &rb, sizeof ra) == 0 &&
         std::memcmp(&sa, &sb, sizeof sa) == 0;
}

TEST(UnseenAnimation, SettledPartsStandAsAWatchedWorldsBitForBit) {
  Model seen(false), unseen(true);
  // One script for both: fades, a lean set by code, a clip playing once, and
  // every state stopped so the parts keep the pose of an earlier frame.
  const std::function<void(Model&)> steps[] = {
      [](Model& m) { m.anim->Play("Walk"); },
      [](Model& m) {
        kv::AnimationState* l = m.anim->State("Lean");
        l->enabled = true;
        l->weight = 0.7f;
        l->SetNormalizedTime(0.4f);
      },
      [](Model& m) { m.anim->CrossFade("Wave", 0.2f); },
      [](Model& m) { m.anim->State("Lean")->SetNormalizedTime(0.9f); },
      [](Model& m) { m.anim->Stop(); },
      [](Model& m) { m.anim->Blend("Walk", 0.5f, 0.1f); },
  };
  int step = 0;
  for (const auto& s : steps) {
    s(seen);
    s(unseen);
    seen.Frames(7 + step);
    unseen.Frames(7 + step);
    ++step;
    unseen.world.Settle();
    EXPECT_TRUE(SamePose(*seen.arm, *unseen.arm)) << "after step " << step;
    EXPECT_TRUE(SamePose(*seen.hand, *unseen.hand)) << "after step " << step;
  }
  // Settled only at the end, after a stop: the last pose written before it.
  seen.anim->Play("Wave");
  unseen.anim->Play("Wave");
  seen.Frames(20);
  unseen.Frames(20);
  seen.anim->Stop();
  unseen.anim->Stop();
  seen.Frames(3);
  unseen.Frames(3);
  unseen.world.Settle();
  EXPECT_TRUE(SamePose(*seen.hand, *unseen.hand));

  // A component destroyed alone leaves its parts in the pose it last wrote.
  seen.anim->Play("Walk");
  unseen.anim->Play("Walk");
  seen.Frames(5);
  unseen.Frames(5);
  seen.world.Destroy(seen.anim);
  unseen.world.Destroy(unseen.anim);
  seen.Frames(1);
  unseen.Frames(1);
  EXPECT_TRUE(SamePose(*seen.arm, *unseen.arm));
  EXPECT_TRUE(SamePose(*seen.hand, *unseen.hand));
}

}  // namespace
}  // namespace kvtest
