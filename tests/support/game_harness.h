// A headless game: the world with the engine's services (null renderer,
// UI, tweens, analytics), the real content, frames advanced by hand.
#pragma once

#include <memory>
#include <string>

#include "platform/ads/ads.h"
#include "platform/analytics/analytics.h"
#include "platform/audio/audio_system.h"
#include "platform/graphics/graphics.h"
#include "platform/input/input.h"
#include "platform/physics/physics_system.h"
#include "platform/render/renderer.h"
#include "platform/tween/tweens.h"
#include "platform/ui/ui_system.h"
#include "support/harness.h"

namespace kvtest {

// The GL renderer drawing offscreen (for pixel tests); a test whose renderer
// turns out not to be GL (no offscreen GL here) should skip.
std::unique_ptr<kv::render::Renderer> OffscreenRenderer();

class GameTest : public WorldTest {
 protected:
  // `renderer` null: the null renderer (no GL).
  explicit GameTest(std::unique_ptr<kv::render::Renderer> renderer = nullptr);
  ~GameTest() override;

  // Loads a scene of the game's content, failing the test on an error.
  void Load(const std::string& scene);
  template <class T>
  T* Get(const std::string& path) {
    kv::GameObject* o = world.Find(path);
    return o ? o->GetComponent<T>() : nullptr;
  }
  bool Active(const std::string& path) const;

  std::unique_ptr<kv::Graphics> graphics;
  std::unique_ptr<kv::UiSystem> ui;
  kv::Tweens tweens;
  kv::Analytics analytics;
  kv::ads::NullAds ads;  // fills every load, closes every shown ad at the next frame
  std::unique_ptr<kv::AudioSystem> audio;  // the silent backend
};

// A game that races: the services above plus physics and input, as the
// level scenes need them.
class RaceTest : public GameTest {
 protected:
  explicit RaceTest(std::unique_ptr<kv::render::Renderer> renderer = nullptr);
  ~RaceTest() override;

  kv::PhysicsSystem physics;
  kv::Input input;
};

}  // namespace kvtest
