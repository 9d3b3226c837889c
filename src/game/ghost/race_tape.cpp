#include "game/ghost/race_tape.h"

#include <utility>

#include "game/ghost/ghost_rider.h"
#include "game/ghost/ghost_track.h"
#include "game/state/constant_init.h"
#include "game/state/screen_state.h"
#include "platform/core/scenes.h"
#include "platform/core/world.h"
#include "platform/input/input.h"

namespace kelvane {

void RaceTape::Start(kv::World& w) {
  *this = RaceTape();
  // The generator as the world was seeded: where the first scene's build starts from.
  random_ = w.random();
  overlayBefore_ = ScreenStatus::delegateObject != nullptr;
}

void RaceTape::BeginFrame(kv::World& w) {
  if (tape_) tape_->RecordFrame(w.time().unscaledDeltaTime);
}

void RaceTape::AfterLateUpdate(kv::World& w) {
  // Nothing draws from the generator between here and a load at the frame's end.
  random_ = w.random();
  overlayBefore_ = ScreenStatus::delegateObject != nullptr;
}

void RaceTape::SceneLoaded(kv::World& w) {
  const kv::SceneInfo& active = w.scenes().active();
  if (active.id != sceneId_) {
    // A new scene: the last one's race is over (an additive load, such as the
    // overlay a level brings in, leaves the active scene as it is).
    sceneId_ = active.id;
    tape_.reset();
    begun_ = false;
  }
  if (begun_ || !w.FindObjectOfType<GhostRider>(true)) return;
  begun_ = true;
  kv::ReplayData start;
  start.header.scene = active.name;
  start.header.seed = 0;  // the random generator's state says it all
  start.header.gameVersion = KELVANE_VERSION;
  if (const kv::Input* in = w.service<kv::Input>()) {
    start.header.width = static_cast<uint32_t>(in->screenWidth());
    start.header.height = static_cast<uint32_t>(in->screenHeight());
  }
  kv::KeepReplayStart(start, w, random_);
  tape_.emplace(std::move(start));
  overOverlay_ = overlayBefore_;
}

void PrepareReplayedRace(kv::World& world) {
  const kv::ReplayPlayer* player = world.service<kv::ReplayPlayer>();
  if (!player) return;
  GhostRun run;
  std::string error;
  const auto section = player->data().extra.find(kGhostSection);
  if (section != player->data().extra.end() && DecodeGhostSection(section->second, run, error) && run.overOverlay)
    world.scenes().Load("Essential", kv::LoadMode::kAdditive);
  // After the overlay's own build, as the race found the generator.
  kv::ApplyReplayStart(player->data(), world);
}

void FinishReplayedRaceLoad(kv::World& world) {
  const kv::ReplayPlayer* player = world.service<kv::ReplayPlayer>();
  if (!player) return;
  GhostRun run;
  std::string error;
  const auto section = player->data().extra.find(kGhostSection);
  // The laps were the level's and the menu's lap setting of the player's store then.
  if (section != player->data().extra.end() && DecodeGhostSection(section->second, run, error))
    Constant_Init::noOfLaps = run.laps;
}

}  // namespace kelvane
