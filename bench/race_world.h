// The world with every service the game runs a race with, for the race
// benchmarks: the null renderer, or a real one passed in. Assembled as the
// game's own world is (kv::AssembleWorld with the game's part).
#pragma once

#include <memory>

#include "game/game_assembly.h"
#include "platform/analytics/analytics.h"
#include "platform/audio/audio_system.h"
#include "platform/core/world.h"
#include "platform/graphics/graphics.h"
#include "platform/input/input.h"
#include "platform/physics/physics_system.h"
#include "platform/render/renderer.h"
#include "platform/runtime/world_assembly.h"
#include "platform/tween/tweens.h"
#include "platform/ui/ui_system.h"

// Services a benchmark adds to the race's own (made before the world).
struct RaceWorldExtras {
  kv::Settings* settings = nullptr;
  kv::net::Http* http = nullptr;
  kv::ads::AdsSdk* ads = nullptr;
};

struct RaceWorld {
  explicit RaceWorld(std::unique_ptr<kv::render::Renderer> renderer = nullptr, RaceWorldExtras extras = {})
      : extras_(extras), graphics(std::move(renderer), KELVANE_ASSET_DIR), ui(world, graphics) {
    world.scenes().SetContentRoot(KELVANE_ASSET_DIR);
    kv::AssembleWorld(world, services(), kelvane::AssembleGame);
  }
  ~RaceWorld() { kv::DisassembleWorld(world, services()); }
  kv::WorldServices services() {
    kv::WorldServices s;
    s.input = &input;
    s.settings = extras_.settings;
    s.http = extras_.http;
    s.physics = &physics;
    s.tweens = &tweens;
    s.graphics = &graphics;
    s.ui = &ui;
    s.analytics = &analytics;
    s.ads = extras_.ads;
    s.audio = &audio;
    return s;
  }

  RaceWorldExtras extras_;
  kv::World world;
  kv::Input input;
  kv::PhysicsSystem physics;
  kv::Tweens tweens;
  kv::Graphics graphics;
  kv::UiSystem ui;
  kv::Analytics analytics;
  kv::AudioSystem audio{kv::AudioSettings{kv::audio::Backend::Null, KELVANE_ASSET_DIR}};
};
