// The result routines of buttoninput1: stars, best times, unlocking and the
// place counters.
#include "game/race/monitor.h"
#include "game/services/jc_bridge.h"
#include "game/state/constant_init.h"
#include "game/state/keys.h"
#include "game/track/race_start.h"
#include "platform/core/world.h"

namespace kelvane {

kv::Routine buttoninput1::incrementOvertake() {
  if (incrementOvertakeFlag) co_return;
  ++Monitor::overtakeCount;
  incrementOvertakeFlag = 1;
  Monitor::currentOvertakesCount = Monitor::overtakeCount;
  co_await kv::WaitForSeconds(3);
  incrementOvertakeFlag = 0;
}

void buttoninput1::AccumulateTotals() {
  kv::Store& s = world().store();
  auto add = [&](const char* key, int32_t amount) { s.SetInt(key, s.GetInt(key, 0) + amount); };
  add(keys::kCrashCount, Monitor::currentCrashCount);
  add(keys::kOvertakeCount, Monitor::currentOvertakesCount);
  add(keys::kCrashOtherCarsCount, Monitor::currentEnemiesCrashCount);
  add(keys::kNumberOneSecondsCount, Monitor::currentNumberOneSecondsCount / 1000);
  add(keys::kSkidSecondsCount, Monitor::currentSkidSecondsCount / 1000);
}

kv::Routine buttoninput1::wait() {
  kv::Store& s = world().store();
  const int level = Constant_Init::LevelSelection;
  const int place = Constant_Init::playerPosition;
  const int stars = place == 1 ? 3 : place == 2 ? 2 : place == 3 ? 1 : 0;
  {
    // Everything the win earns is saved now, in one transaction, so quitting
    // during the result panel's waits keeps all of it (or, killed in the
    // very write, none of it); the panel only shows it later.
    kv::StoreBatch batch(s);
    if (s.GetInt(keys::Stars(level), 0) < stars) s.SetInt(keys::Stars(level), stars);
    Monitor::timeTaken = static_cast<int32_t>(time().time * 100) - Monitor::timeTaken;
    const int best = s.GetInt(keys::BestTime(level), 0);
    if (Monitor::timeTaken < best || best == 0) {
      Monitor::prevTimeTaken = best;
      s.SetInt(keys::BestTime(level), Monitor::timeTaken);
    }
    AccumulateTotals();
    s.SetInt(keys::Mission(level + 1), 1);
    s.SetInt(keys::kSelectedLevel, s.GetInt(keys::kSelectedLevel, 0) + 1);
  }
  if (Monitor::delegateObject) Monitor::delegateObject->playParticleEffect(0);
  co_await kv::WaitForSeconds(3);
  JCBridge::LaunchAdInterstitial();
  co_await kv::WaitForSeconds(0.1);
  Monitor::gameStatus = GameStatus::kWon;
  JCBridge::LevelCompleted(true);
  ++Constant_Init::LevelSelection;
}

kv::Routine buttoninput1::wait1() {
  {
    kv::StoreBatch batch(world().store());
    AccumulateTotals();
  }
  co_await kv::WaitForSeconds(2);
  JCBridge::LaunchAdInterstitial();
  co_await kv::WaitForSeconds(0.1);
  Monitor::gameStatus = GameStatus::kLost;
  JCBridge::LevelCompleted(false);
}

}  // namespace kelvane
