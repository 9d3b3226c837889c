// The one world assembly: services go in in the frame's order, so a service
// that reads another sees that frame's values, and a world put together the
// wrong way round stops at once.
#include <gtest/gtest.h>

#include "platform/core/world.h"
#include "platform/graphics/graphics.h"
#include "platform/input/input.h"
#include "platform/runtime/world_assembly.h"
#include "platform/ui/ui_system.h"

namespace {

// A press and release at the screen's centre, one frame each; true when the
// UI reports the click in the frame the release came in.
bool ClickSeenInItsOwnFrame(kv::World& world, kv::Input& input, kv::UiSystem& ui) {
  const kv::Vec2 centre = ui.screenSize() * 0.5f;
  const kv::render::Rect button{centre.x - 50, centre.y - 50, 100, 100};  // top-left origin
  input.InjectMouse(centre, 0, true);
  world.Frame(1.0 / 60);
  input.InjectMouse(centre, 0, false);
  world.Frame(1.0 / 60);
  return ui.Button(button, "");
}

TEST(WorldAssembly, TheUiSeesThePointerOfTheSameFrame) {
  kv::World world;
  kv::Graphics graphics(nullptr, "");
  kv::UiSystem ui(world, graphics);
  kv::Input input;
  int gameParts = 0;
  kv::WorldServices services;
  services.input = &input;
  services.graphics = &graphics;
  services.ui = &ui;
  kv::AssembleWorld(world, services, [&](kv::World& w, const kv::WorldServices& s) {
    // The game's part runs once the engine's services are in.
    EXPECT_EQ(w.service<kv::UiSystem>(), s.ui);
    ++gameParts;
  });
  EXPECT_EQ(gameParts, 1);
  EXPECT_TRUE(ClickSeenInItsOwnFrame(world, input, ui));
  kv::DisassembleWorld(world, services);
  EXPECT_EQ(world.service<kv::Input>(), nullptr);
}

TEST(WorldAssemblyDeathTest, AnInputAddedAfterTheUiThatReadsItStopsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        kv::World world;
        kv::Graphics graphics(nullptr, "");
        kv::UiSystem ui(world, graphics);
        kv::Input input;
        world.AddSubsystem(&ui);
        world.AddSubsystem(&input);
      },
      "world assembly: kv::Input is added after kv::UiSystem, which reads it in the same frame");
}

}  // namespace
