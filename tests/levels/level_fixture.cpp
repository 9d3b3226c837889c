/*
 * Drives a level scene for the tests: it loads the level, steps time and rides or places the
 * player's bike. Ride is built on TicksUntil, adding an autopilot and a per-tick hook that
 * continues after crashes. Race state is read from the static Constant_Init, so conditions passed
 * in need no access to the scene.
 */
#include "levels/level_fixture.h"

#include "game/race/crash_alert.h"

#include "game/audio/music_player.h"
#include "game/state/constant_init.h"
#include "game/track/waypoint_tracker.h"
#include "game/vehicles/autopilot.h"
#include "platform/audio/components.h"
#include "platform/core/game_object.h"
#include "platform/physics/components.h"

namespace kvtest {

using kelvane::Constant_Init;

bool Racing() { return Constant_Init::gameState == kelvane::GameState::kRacing; }
bool Decided() {
  return Constant_Init::gameState == kelvane::GameState::kWon || Constant_Init::gameState == kelvane::GameState::kLost;
}

// A fixed seed gives each test the same starting point for the world's random draws.
LevelTest::LevelTest() { world.Seed(7); }

void LevelTest::Open(int level) {
  Load("Essential");
  Frames(1);
  Load("level_" + std::to_string(level));
}

kelvane::WaypointProgressTracker* LevelTest::PlayerTracker() {
  return Get<kelvane::WaypointProgressTracker>("PlayerCar");
}

void LevelTest::ParkRiders() {
  // Levels may have fewer than four riders, so names that aren't found are skipped.
  for (int i = 1; i <= 4; ++i)
    if (kv::GameObject* rider = world.Find("ComputerCar-" + std::to_string(i))) rider->SetActive(false);
}

bool LevelTest::TicksUntil(const std::function<bool()>& done, double maxSeconds,
                           const std::function<void()>& eachTick) {
  const double end = world.time().time + maxSeconds;
  // Game time, but never more ticks than real time allows (a frozen alert holds game time).
  const int64_t maxTicks = static_cast<int64_t>(maxSeconds / world.time().fixedDeltaTime) + 2;
  // The condition is tested before each tick, so one that already holds returns true without
  // stepping, and one met on the last tick still counts. With a 0.02 s step, 0.6 s allows at most
  // 32 ticks.
  for (int64_t i = 0; !done(); ++i) {
    if (world.time().time >= end || i >= maxTicks) return false;
    Ticks(1);
    if (eachTick) eachTick();
  }
  return true;
}

bool LevelTest::Ride(const std::function<bool()>& done, double maxSeconds, const std::function<void()>& eachTick) {
  kv::GameObject* bike = Player();
  if (!bike) return false;
  // Added once and left on the bike after Ride returns; one that a test has disabled isn't enabled
  // again.
  if (!bike->GetComponent<kelvane::Autopilot>()) bike->AddComponent<kelvane::Autopilot>();
  return TicksUntil(done, maxSeconds, [&] {
    // The caller's hook runs first, so it can still see the crashed state before onContinue acts
    // on it.
    if (eachTick) eachTick();
    // After a crash, carry on as a player would: continue on the crash alert.
    if (Constant_Init::gameState == kelvane::GameState::kCrashed)
      if (auto* alert = world.FindObjectOfType<kelvane::ButtonHandler>()) alert->onContinue();
  });
}

void LevelTest::PlaceBike(float d, bool facingBack) {
  kelvane::WaypointProgressTracker* tracker = PlayerTracker();
  auto* body = Player()->GetComponent<kv::Rigidbody>();
  if (!tracker || !tracker->circuit || !body) return;
  const kelvane::RoutePoint p = tracker->circuit->GetRoutePoint(d);
  body->MovePosition(p.position + kv::Vec3(0, 0.2f, 0));
  body->MoveRotation(kv::math::LookRotation(facingBack ? -p.direction : p.direction));
  // Clears leftover motion, which would otherwise carry the bike off the spot.
  body->SetVelocity(kv::Vec3(0));
  body->SetAngularVelocity(kv::Vec3(0));
}

int LevelTest::OneShots() {
  // Without a source the result is -1, distinct from a source that has started none.
  auto* s = kelvane::MusicPlayingScript::source;
  return s ? s->State().oneShotsStarted : -1;
}

}  // namespace kvtest
