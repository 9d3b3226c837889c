#include "support/game_harness.h"

#include "game/art/procedural_art.h"

namespace kvtest {

std::unique_ptr<kv::render::Renderer> OffscreenRenderer() {
  kv::render::DeviceSettings s;
  s.offscreen = true;
  s.vsync = false;
  return kv::render::Renderer::Create(s);
}

GameTest::GameTest(std::unique_ptr<kv::render::Renderer> renderer)
    : graphics(std::make_unique<kv::Graphics>(std::move(renderer), AssetDir())),
      ui(std::make_unique<kv::UiSystem>(world, *graphics)),
      audio(std::make_unique<kv::AudioSystem>(kv::AudioSettings{kv::audio::Backend::Null, AssetDir()})) {
  world.AddSubsystem(&tweens);
  world.AddSubsystem(graphics.get());
  world.AddSubsystem(ui.get());
  world.AddSubsystem(&analytics);
  world.AddSubsystem(&ads);
  world.AddSubsystem(audio.get());
  kelvane::RegisterProceduralArt(*graphics);
}

GameTest::~GameTest() {
  world.RemoveSubsystem(&tweens);
  world.RemoveSubsystem(graphics.get());
  world.RemoveSubsystem(ui.get());
  world.RemoveSubsystem(&analytics);
  world.RemoveSubsystem(&ads);
  world.RemoveSubsystem(audio.get());
}

void GameTest::Load(const std::string& scene) {
  ASSERT_TRUE(world.scenes().Load(scene)) << world.scenes().lastError();
}

bool GameTest::Active(const std::string& path) const {
  // Find only sees active objects; inactive ones are not found by path.
  return world.Find(path) != nullptr;
}

RaceTest::RaceTest(std::unique_ptr<kv::render::Renderer> renderer) : GameTest(std::move(renderer)) {
  world.AddSubsystem(&physics);
  world.AddSubsystem(&input);
}

RaceTest::~RaceTest() {
  world.RemoveSubsystem(&input);
  world.RemoveSubsystem(&physics);
}

}  // namespace kvtest
