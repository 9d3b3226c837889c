// TrackBuilder in a world: the objects, tags and colliders it makes, what a
// broken track file does, and the preview scene built on the meadow loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "game/track/builder/route.h"
#include "game/track/builder/track_builder.h"
#include "game/track/waypoint_tracker.h"
#include "game/vehicles/kit/waypoint_circuit.h"
#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/graphics/components.h"
#include "platform/physics/components.h"
#include "platform/physics/physics_system.h"
#include "support/harness.h"

namespace kvtest {
namespace {

// `physics` is a member of this class, so it is destroyed before the WorldTest part. The
// destructor takes it out of the world first, or the world would keep a pointer to a dead object.
class TrackBuilderTest : public WorldTest {
 protected:
  TrackBuilderTest() { world.AddSubsystem(&physics); }
  ~TrackBuilderTest() override { world.RemoveSubsystem(&physics); }

  // Makes the builder the way a scene file does: the field is set before Awake.
  kelvane::TrackBuilder* Build(const std::string& track) {
    kv::GameObject* o = world.CreateObject("Track");
    // Switched off while the component is added and its field set. The builder then does its work
    // during SetActive(true), so callers can check built() at once.
    o->SetActive(false);
    auto* b = o->AddComponent<kelvane::TrackBuilder>();
    b->track = track;
    o->SetActive(true);
    return b;
  }
  // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that returns
  // a value. A missing object is recorded under its path and comes back as null.
  kv::GameObject* Get(const std::string& path) {
    kv::GameObject* o = world.Find(path);
    EXPECT_TRUE(o) << path;
    return o;
  }

  kv::PhysicsSystem physics;
};

TEST_F(TrackBuilderTest, BuildsTheNamedObjectsWithTheirTagsAndColliders) {
  kelvane::TrackBuilder* b = Build("test_oval");
  ASSERT_TRUE(b->built()) << b->error();

  for (const char* path : {"Track/Road", "Track/Ground", "Track/SideWalls", "Track/StartBanner",
                           "Track/FinishBanner", "Track/WayPoints/WP000", "Track/WayPointWalls/WPW000",
                           "Track/StartGrid/Grid_1", "Track/StartGrid/Grid_5", "Track/Ramps/Ramp_1",
                           "Track/Places/Speed_1", "Track/Places/Speed_2", "Track/Places/SpeedJump_1",
                           "Track/Places/Time_1", "Track/Places/TimeJump_1", "Track/Places/CheckPoint_1",
                           "Track/Places/CheckPointEnd_1", "Track/Places/End", "Track/Places/JumpCollider_1",
                           "Track/Scenery/Trees_0"})
    Get(path);

  // Exact counts over the whole world catch what the lookups by path can't: an object without its
  // tag, or one too many that has it.
  EXPECT_EQ(world.FindGameObjectsWithTag("Ground").size(), 2u);
  EXPECT_EQ(world.FindGameObjectsWithTag("SideWalls").size(), 1u);
  EXPECT_EQ(world.FindGameObjectsWithTag("Stunt").size(), 1u);
  EXPECT_EQ(world.FindGameObjectsWithTag("Speed").size(), 2u);
  for (const char* tag : {"SpeedJump", "Time", "TimeJump", "CheckPoint", "CheckPointEnd", "End", "JumpCollider"})
    EXPECT_EQ(world.FindGameObjectsWithTag(tag).size(), 1u) << tag;

  // Waypoints in order, one trigger wall each.
  kv::Transform& wps = Get("Track/WayPoints")->transform();
  EXPECT_EQ(static_cast<size_t>(wps.childCount()), world.FindGameObjectsWithTag("WayPointWall").size());
  for (int i = 0; i < wps.childCount(); ++i) {
    const std::string n = std::to_string(i);
    // Padded to three digits: 7 gives WP007 and 12 gives WP012. The min keeps the unsigned 3 -
    // size from wrapping round, so 1000 would give WP1000. Going by child index checks the order
    // as well as the names.
    ASSERT_EQ(wps.GetChild(i)->gameObject().name(), "WP" + std::string(3 - std::min<size_t>(3, n.size()), '0') + n);
  }
  for (kv::GameObject* w : world.FindGameObjectsWithTag("WayPointWall")) {
    auto* box = w->GetComponent<kv::BoxCollider>();
    ASSERT_TRUE(box && box->isTrigger) << w->name();
  }
  for (const char* place : {"Speed_1", "Time_1", "CheckPoint_1", "End", "JumpCollider_1"}) {
    auto* box = Get(place)->GetComponent<kv::BoxCollider>();
    ASSERT_TRUE(box && box->isTrigger) << place;
  }
  // These must block rather than trigger. A collider with no triangles would pass the first two
  // checks and still stop nothing.
  for (const char* solid : {"Road", "Ground", "SideWalls", "Ramp_1"}) {
    kv::GameObject* o = Get(solid);
    auto* mesh = o->GetComponent<kv::MeshCollider>();
    ASSERT_TRUE(mesh) << solid;
    EXPECT_FALSE(mesh->isTrigger) << solid;
    EXPECT_GT(mesh->indices().size(), 0u) << solid;
    EXPECT_TRUE(o->GetComponent<kv::MeshRenderer>()) << solid;
  }
}

TEST_F(TrackBuilderTest, RaysFindTheRoadUnderEveryWaypointAndTheWallsBesideIt) {
  kelvane::TrackBuilder* b = Build("test_oval");
  ASSERT_TRUE(b->built()) << b->error();
  Ticks(1);
  kv::Transform& wps = Get("Track/WayPoints")->transform();
  for (int i = 0; i < wps.childCount(); ++i) {
    kv::Transform& wp = *wps.GetChild(i);
    // The ray starts 5 m above the waypoint and is 20 m long, so it reaches 15 m below it: a road
    // lying too low is still found, and then fails on its height.
    const auto down = physics.Raycast(wp.position() + kv::Vec3(0, 5, 0), {0, -1, 0}, 20);
    ASSERT_TRUE(down) << wp.gameObject().name();
    // Over the ramp the ray meets the ramp before the road, so the check of the name below could
    // not hold.
    if (down->collider->gameObject().CompareTag("Stunt")) continue;  // a waypoint on the ramp
    EXPECT_EQ(down->collider->gameObject().name(), "Road") << wp.gameObject().name();
    EXPECT_NEAR(down->point.y, wp.position().y, 0.1f) << wp.gameObject().name();
  }
  // Riding straight out to the side meets a wall, unless the track leaves a gap there.
  const kelvane::RouteSample s = b->route()->At(20);
  const auto side = physics.Raycast(s.position + kv::Vec3(0, 0.5f, 0), s.right, 30);
  ASSERT_TRUE(side);
  EXPECT_EQ(side->collider->gameObject().name(), "SideWalls");
  const kelvane::RouteSample gap = b->route()->At(285);  // the oval's gap on the left
  const auto through = physics.Raycast(gap.position + kv::Vec3(0, 0.5f, 0), -gap.right, 12);
  // Hitting nothing passes, and so does hitting something else within the 12 m; only a wall
  // standing in the gap fails.
  EXPECT_FALSE(through && through->collider->gameObject().name() == "SideWalls");
}

TEST_F(TrackBuilderTest, TheWaypointsBecomeTheRouteTheRidersTrackersFind) {
  kelvane::TrackBuilder* b = Build("test_oval");
  ASSERT_TRUE(b->built()) << b->error();
  auto* route = Get("Track/WayPoints")->GetComponent<kelvane::WaypointCircuit>();
  ASSERT_NE(route, nullptr);
  Ticks(1);
  EXPECT_NEAR(route->Length(), 314, 20);  // the oval's length in metres
  EXPECT_EQ(route->Waypoints().size(), Get("Track/WayPoints")->transform().children().size());
  kv::GameObject* rider = world.CreateObject("ComputerCar-1");
  auto* tracker = rider->AddComponent<kelvane::WaypointProgressTracker>();
  Ticks(1);
  // The test never sets `circuit`: the tracker has to have found the builder's route itself by the
  // end of the tick.
  EXPECT_EQ(tracker->circuit, route);
}

TEST_F(TrackBuilderTest, ABrokenTrackIsLoggedAndBuildsNothing) {
  // Made before Build, since the builder tries to read its track, and logs the failure, during
  // that call.
  LogCapture log;
  kelvane::TrackBuilder* b = Build("no_such_track");
  EXPECT_FALSE(b->built());
  EXPECT_TRUE(log.Contains("no_such_track.json: cannot be read")) << log.Joined();
  EXPECT_EQ(world.Find("Road"), nullptr);
}

// The preview scene, from a scratch content folder holding just its files.
TEST_F(TrackBuilderTest, PreviewSceneStandsTheBikeOnTheFirstGridSlot) {
  namespace fs = std::filesystem;
  const TempDir folder("track-preview");
  const std::string& dir = folder.path();
  // A TempDir that could not be made has an empty path, and the names joined to it below would
  // then start at the root of the file system.
  ASSERT_FALSE(dir.empty());
  for (const char* sub : {"scenes", "templates", "tracks"}) fs::create_directories(fs::path(dir) / sub);
  fs::copy_file(AssetDir() + "/scenes/TrackPreview.json", dir + "/scenes/TrackPreview.json");
  fs::copy_file(AssetDir() + "/templates/preview_bike.json", dir + "/templates/preview_bike.json");
  fs::copy_file(AssetDir() + "/tracks/meadow_loop.json", dir + "/tracks/meadow_loop.json");
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before SetContentRoot is given the folder.
  std::ofstream(dir + "/scenes/build.json") << R"({"scenes": ["TrackPreview"]})";
  ASSERT_TRUE(world.scenes().SetContentRoot(dir)) << world.scenes().lastError();
  ASSERT_TRUE(world.scenes().Load("TrackPreview")) << world.scenes().lastError();
  Advance(0.2);

  kv::GameObject* bike = Get("Bike");
  kv::GameObject* grid = Get("Grid_1");
  ASSERT_TRUE(bike && grid);
  EXPECT_LT(glm::length(bike->transform().position() - grid->transform().position()), 0.05f);
  // A dot product above 0.999 allows about 2.6 degrees between the two directions; the camera's
  // 0.95 below allows about 18.
  EXPECT_GT(glm::dot(bike->transform().forward(), grid->transform().forward()), 0.999f);
  EXPECT_GT(bike->GetComponentsInChildren<kv::MeshRenderer>().size(), 8u);
  // The camera is behind the grid and above it, looking down the road.
  kv::GameObject* cam = Get("Main Camera");
  ASSERT_TRUE(cam && cam->GetComponent<kv::Camera>());
  const kv::Vec3 toBike = bike->transform().position() - cam->transform().position();
  EXPECT_GT(glm::dot(glm::normalize(toBike), cam->transform().forward()), 0.95f);
  EXPECT_GT(cam->transform().position().y, bike->transform().position().y + 1.5f);
  // Runs from 2 m above the bike's position to 3 m below it, and the first thing it meets must be
  // the road.
  const auto down = physics.Raycast(bike->transform().position() + kv::Vec3(0, 2, 0), {0, -1, 0}, 5);
  ASSERT_TRUE(down);
  EXPECT_EQ(down->collider->gameObject().name(), "Road");
}

}  // namespace
}  // namespace kvtest
