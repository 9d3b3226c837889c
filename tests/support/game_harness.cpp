/*
 * Builds a test's world from the services it asks for and takes it down again. The constructor
 * assembles services and the game's part together, while Reassemble exchanges the services only.
 * `assembled_` records the set now in place, which each disassembly is given.
 */
#include "support/game_harness.h"

#include "game/game_assembly.h"

namespace kvtest {

std::unique_ptr<kv::render::Renderer> OffscreenRenderer() {
  kv::render::DeviceSettings s;
  s.offscreen = true;
  s.vsync = false;
  return kv::render::Renderer::Create(s);
}

kv::phys::WorldSettings TestPhysicsSettings() {
  kv::phys::WorldSettings s;
  s.shapeCacheDir = KELVANE_TEST_SHAPE_CACHE;
  return s;
}

GameTest::GameTest(std::unique_ptr<kv::render::Renderer> renderer, GameServices with)
    : graphics(std::make_unique<kv::Graphics>(std::move(renderer), AssetDir())),
      ui(std::make_unique<kv::UiSystem>(world, *graphics)),
      audio(std::make_unique<kv::AudioSystem>(
          kv::AudioSettings{with.sound ? kv::audio::Backend::Auto : kv::audio::Backend::Null, AssetDir()})) {
  assembled_ = Services(with);
  kv::AssembleWorld(world, assembled_, kelvane::AssembleGame);
}

// Runs before the members are destroyed, so the services are still alive while the world lets go
// of them.
GameTest::~GameTest() { kv::DisassembleWorld(world, assembled_); }

// The result points into this fixture's members and owns nothing; an optional service not asked
// for stays null.
kv::WorldServices GameTest::Services(const GameServices& with) {
  kv::WorldServices s;
  s.input = with.input ? &input : nullptr;
  s.settings = with.settings ? &settings : nullptr;
  s.http = with.http ? &http : nullptr;
  s.physics = with.physics ? &physics : nullptr;
  s.tweens = &tweens;
  s.graphics = graphics.get();
  s.ui = ui.get();
  s.analytics = &analytics;
  s.ads = with.ads ? with.ads : &ads;
  s.audio = audio.get();
  return s;
}

void GameTest::Reassemble(GameServices with) {
  // Has to come before `assembled_` is overwritten, since it needs the old set.
  kv::DisassembleWorld(world, assembled_);
  assembled_ = Services(with);
  kv::AssembleWorld(world, assembled_);  // the game's part is in place already
}

void GameTest::Load(const std::string& scene) {
  ASSERT_TRUE(world.scenes().Load(scene)) << world.scenes().lastError();
}

bool GameTest::Active(const std::string& path) const {
  // Find only sees active objects; inactive ones are not found by path.
  return world.Find(path) != nullptr;
}

}  // namespace kvtest
