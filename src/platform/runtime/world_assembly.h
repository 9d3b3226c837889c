// The one place a world gets its services: the game, the test harness and
// the benchmarks all assemble through AssembleWorld, so every one of them
// runs the services' frame hooks in the same order (docs/frame_order.md).
#pragma once

#include <functional>

namespace kv {

class Analytics;
class AudioSystem;
class Graphics;
class Input;
class PhysicsSystem;
class ReplayPlayer;
class ReplayRecorder;
class Settings;
class Tweens;
class UiSystem;
class World;
namespace ads {
class AdsSdk;
}
namespace net {
class Http;
}

// The engine services a world runs with; a null one is not in that world.
// Listed in the order they are added, which is the order each frame hook
// visits them.
struct WorldServices {
  ReplayPlayer* replay = nullptr;      // hands the game each input step's recorded controls
  Input* input = nullptr;              // polls devices first: everything after sees this frame's input
  Settings* settings = nullptr;
  net::Http* http = nullptr;           // answers arrive at the start of the frame
  ReplayRecorder* recorder = nullptr;  // keeps each input step's controls the game hands it
  PhysicsSystem* physics = nullptr;
  Tweens* tweens = nullptr;
  Graphics* graphics = nullptr;
  UiSystem* ui = nullptr;              // reads this frame's pointer from the input service
  Analytics* analytics = nullptr;
  ads::AdsSdk* ads = nullptr;          // the house ads read the captured input
  AudioSystem* audio = nullptr;        // follows the listener after the late phase
};

// The game's part of the assembly: what it puts in place on top of the
// engine's services (its own registrations, its store rules), run right
// after they are added and before any scene loads.
using GameAssembly = std::function<void(World&, const WorldServices&)>;

// Adds the present services to `world` in the order above, then runs `game`.
void AssembleWorld(World& world, const WorldServices& services, const GameAssembly& game = {});
// Takes the services out of `world` again (before they are destroyed).
void DisassembleWorld(World& world, const WorldServices& services);

}  // namespace kv
