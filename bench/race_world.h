// The world with every service the game runs a race with, for the race
// benchmarks: the null renderer, or a real one passed in.
#pragma once

#include <array>
#include <memory>

#include "game/art/procedural_art.h"
#include "platform/analytics/analytics.h"
#include "platform/audio/audio_system.h"
#include "platform/core/world.h"
#include "platform/graphics/graphics.h"
#include "platform/input/input.h"
#include "platform/physics/physics_system.h"
#include "platform/render/renderer.h"
#include "platform/tween/tweens.h"
#include "platform/ui/ui_system.h"

struct RaceWorld {
  explicit RaceWorld(std::unique_ptr<kv::render::Renderer> renderer = nullptr)
      : graphics(std::move(renderer), KELVANE_ASSET_DIR), ui(world, graphics) {
    for (kv::Subsystem* s : services()) world.AddSubsystem(s);
    kelvane::RegisterProceduralArt(graphics);
    world.scenes().SetContentRoot(KELVANE_ASSET_DIR);
  }
  ~RaceWorld() {
    for (kv::Subsystem* s : services()) world.RemoveSubsystem(s);
  }
  std::array<kv::Subsystem*, 7> services() { return {&input, &physics, &tweens, &graphics, &ui, &analytics, &audio}; }

  kv::World world;
  kv::Input input;
  kv::PhysicsSystem physics;
  kv::Tweens tweens;
  kv::Graphics graphics;
  kv::UiSystem ui;
  kv::Analytics analytics;
  kv::AudioSystem audio{kv::AudioSettings{kv::audio::Backend::Null, KELVANE_ASSET_DIR}};
};
