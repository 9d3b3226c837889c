// A small model for the animation tests: a root with an "Arm" (base pose x = 10)
// holding a "Hand", an Animation on the root, and clips built in code.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/anim/animation.h"
#include "platform/core/game_object.h"
#include "support/harness.h"

namespace kvtest {

class AnimTest : public WorldTest {
 protected:
  AnimTest() {
    root = world.CreateObject("Model");
    arm = &world.CreateObject("Arm", &root->transform())->transform();
    hand = &world.CreateObject("Hand", arm)->transform();
    arm->SetLocalPosition({10, 0, 0});
    anim = root->AddComponent<kv::Animation>();
  }

  // A clip moving Arm along x from `from` to `to` over `length` seconds, linearly.
  static std::shared_ptr<kv::AnimClip> Slide(const std::string& name, float from, float to, float length = 1.0f,
                                             kv::WrapMode wrap = kv::WrapMode::kLoop) {
    auto c = std::make_shared<kv::AnimClip>(name, length, wrap);
    kv::PartCurves& p = c->Part("Arm");
    p.position.Add(0, {from, 0, 0}, kv::KeyInterp::kLinear);
    p.position.Add(length, {to, 0, 0}, kv::KeyInterp::kLinear);
    return c;
  }
  // A clip holding Arm at x = `x` (loops).
  static std::shared_ptr<kv::AnimClip> Hold(const std::string& name, float x) { return Slide(name, x, x); }

  kv::AnimationState& S(const std::string& name) {
    kv::AnimationState* s = anim->State(name);
    EXPECT_NE(s, nullptr) << name;
    return *s;
  }
  float ArmX() const { return arm->localPosition().x; }

  kv::GameObject* root = nullptr;
  kv::Transform* arm = nullptr;
  kv::Transform* hand = nullptr;
  kv::Animation* anim = nullptr;
};

}  // namespace kvtest
