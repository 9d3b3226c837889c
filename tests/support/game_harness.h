// A headless game: the world with the engine's services (null renderer,
// UI, tweens, analytics, null ads, silent audio, and input, physics,
// settings and HTTP where a test asks for them), the real content, frames
// advanced by hand. The world is assembled as the game's own is
// (kv::AssembleWorld with the game's part), so every frame hook runs in the
// game's order.
#pragma once

#include <memory>
#include <string>

#include "platform/ads/ads.h"
#include "platform/analytics/analytics.h"
#include "platform/audio/audio_system.h"
#include "platform/graphics/graphics.h"
#include "platform/input/input.h"
#include "platform/net/http.h"
#include "platform/physics/physics_system.h"
#include "platform/render/renderer.h"
#include "platform/runtime/world_assembly.h"
#include "platform/services/settings.h"
#include "platform/tween/tweens.h"
#include "platform/ui/ui_system.h"
#include "support/harness.h"

namespace kvtest {

// The GL renderer drawing offscreen (for pixel tests); a test whose renderer
// turns out not to be GL (no offscreen GL here) should skip.
std::unique_ptr<kv::render::Renderer> OffscreenRenderer();

// The physics of a test's world: large mesh trees (the tracks') are built
// once for the whole suite and kept in the build's test folder, as the game
// keeps them in its data folder (a kept tree answers exactly as the built one).
kv::phys::WorldSettings TestPhysicsSettings();

// The services a test's world has beyond the menus' own (graphics, UI,
// tweens, analytics, ads, audio).
struct GameServices {
  bool input = false;    // keys, pointer and touches (races, presses on buttons)
  bool physics = false;  // the physics step (races)
  bool settings = false;
  bool http = false;
  kv::ads::AdsSdk* ads = nullptr;  // an ads SDK in place of the null one
  bool sound = false;  // a sound device (OpenAL; its null driver under tests) in place of the silent backend
};
inline constexpr GameServices kRaceServices{.input = true, .physics = true};

class GameTest : public WorldTest {
 protected:
  // `renderer` null: the null renderer (no GL).
  explicit GameTest(std::unique_ptr<kv::render::Renderer> renderer = nullptr, GameServices with = {});
  ~GameTest() override;

  // Rebuilds the world's services with `with` instead (a fixture whose ads
  // SDK is made after this one), in the same order.
  void Reassemble(GameServices with);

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
  std::unique_ptr<kv::AudioSystem> audio;  // the silent backend unless GameServices::sound
  // In the world only where the test's GameServices ask for them.
  kv::Input input;
  kv::PhysicsSystem physics{TestPhysicsSettings()};
  kv::Settings settings;
  kv::net::Http http;

 private:
  kv::WorldServices Services(const GameServices& with);
  kv::WorldServices assembled_;
};

// A game that races: the services above plus physics and input, as the
// level scenes need them.
class RaceTest : public GameTest {
 protected:
  explicit RaceTest(std::unique_ptr<kv::render::Renderer> renderer = nullptr) : GameTest(std::move(renderer), kRaceServices) {}
};

}  // namespace kvtest
