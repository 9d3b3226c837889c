// The menus as a player meets them: the real scenes under the overlay, a
// desktop mouse clicking on screen objects by path, frames by hand.
#pragma once

#include <string>

#include "game/race/monitor.h"
#include "game/state/constant_init.h"
#include "game/state/keys.h"
#include "platform/core/game_object.h"
#include "platform/core/scenes.h"
#include "platform/input/input.h"
#include "platform/ui/widgets.h"
#include "support/game_harness.h"

namespace kvtest {

namespace GameStatus = kelvane::GameStatus;
namespace GameState = kelvane::GameState;
namespace AlertStatus = kelvane::AlertStatus;
namespace keys = kelvane::keys;
using kelvane::Constant_Init;
using kelvane::Monitor;

class MenuTest : public RaceTest {
 protected:
  explicit MenuTest(std::unique_ptr<kv::render::Renderer> renderer = nullptr) : RaceTest(std::move(renderer)) {
    input.SetPlatform(kv::PlatformKind::kDesktop);
  }

  kv::Store& store() { return world.store(); }
  // Opens a scene as the game does at a frame's end, and runs its first frames.
  void Open(const std::string& scene) {
    Load(scene);
    Frames(2);
  }
  std::string Scene() { return world.scenes().active().name; }
  kv::Vec2 Centre(const std::string& path) {
    kv::GameObject* o = world.Find(path);
    EXPECT_NE(o, nullptr) << path;
    if (!o) return kv::Vec2(-1000);
    const kv::Vec3 p = o->transform().position();
    return {p.x, p.y};
  }
  // Move, press, release, and a frame for the screens to answer: a click.
  void ClickAt(kv::Vec2 p) {
    input.InjectMouse(p);
    Frames(1);
    input.InjectMouse(p, 0, true);
    Frames(1);
    input.InjectMouse(p, 0, false);
    Frames(2);
  }
  void Click(const std::string& path) { ClickAt(Centre(path)); }
  void Key(const char* name) {
    input.InjectKey(name, true);
    Frames(1);
    input.InjectKey(name, false);
    Frames(1);
  }
  std::string TextOf(const std::string& path) {
    kv::GameObject* o = world.Find(path);
    kv::Text* t = o ? o->GetComponent<kv::Text>() : nullptr;
    EXPECT_NE(t, nullptr) << path;
    return t ? t->text : std::string();
  }
  std::string TextureOf(const std::string& path) {
    kv::GameObject* o = world.Find(path);
    kv::RawImage* r = o ? o->GetComponent<kv::RawImage>() : nullptr;
    EXPECT_NE(r, nullptr) << path;
    return r ? r->texture : std::string();
  }
  // Frames until the scene `name` runs (a load asked for in a frame happens at its end).
  bool UntilScene(const std::string& name, int frames = 10) {
    for (int i = 0; i < frames && Scene() != name; ++i) Frames(1);
    return Scene() == name;
  }
};

}  // namespace kvtest
