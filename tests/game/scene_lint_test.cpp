// Every scene of the build list loads headless, and runs a second of game time.
#include <gtest/gtest.h>

#include "support/harness.h"

namespace kvtest {
namespace {

class SceneLint : public WorldTest {};

TEST_F(SceneLint, EverySceneOfTheBuildListLoadsAndRuns) {
  ASSERT_TRUE(world.scenes().SetContentRoot(AssetDir())) << world.scenes().lastError();
  ASSERT_FALSE(world.scenes().buildList().empty());
  for (const std::string& name : world.scenes().buildList()) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(world.scenes().Load(name)) << world.scenes().lastError();
    world.Advance(1.0);
    EXPECT_TRUE(world.scenes().lastError().empty()) << world.scenes().lastError();
  }
}

}  // namespace
}  // namespace kvtest
