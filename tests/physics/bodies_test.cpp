// Rigid body motion: kinematic switch, teleports, drag, force modes, centre
// of mass, frozen axes, springs and determinism.
#include <gtest/gtest.h>

#include <cmath>

#include "physics/physics_test_util.h"

namespace kv::phys {
namespace {

using test::kDt;

// The body falls, is held as kinematic, then released. The hold must zero the velocity, so the
// release starts a new fall instead of resuming the old one.
TEST(PhysicsBodies, KinematicSwitchStopsAndRestartsABody) {
  World world;
  const BodyId box = world.AddBody(test::BoxBody(BodyType::Dynamic, {0, 10, 0}, {0.5f, 0.5f, 0.5f}));
  for (int i = 0; i < 30; ++i) world.Step(kDt);
  // 30 steps of 0.01 s give about -2.9 m/s. Without this proof of a real fall, the zero velocity
  // checked after the switch would mean nothing.
  ASSERT_LT(world.LinearVelocity(box).y, -2.0f);

  world.SetKinematic(box, true);
  EXPECT_EQ(world.Type(box), BodyType::Kinematic);
  const Vec3 held = world.Position(box);
  for (int i = 0; i < 50; ++i) world.Step(kDt);
  // Compared exactly: a kinematic body that gets no MoveKinematic call must not drift at all.
  EXPECT_EQ(world.Position(box), held);
  EXPECT_EQ(world.LinearVelocity(box), Vec3(0.0f));

  world.SetKinematic(box, false);
  EXPECT_EQ(world.Type(box), BodyType::Dynamic);
  for (int i = 0; i < 30; ++i) world.Step(kDt);
  EXPECT_LT(world.Position(box).y, held.y - 0.3f);
  // Had the speed from before the hold survived, this would read about -5.9 instead of -2.94.
  EXPECT_NEAR(world.LinearVelocity(box).y, -9.81f * 0.30f, 0.05f);  // from rest
}

TEST(PhysicsBodies, KinematicMovePushesAndReportsItsVelocity) {
  World world;
  const BodyId pusher = world.AddBody(test::BoxBody(BodyType::Kinematic, {0, 0, 0}, {0.5f, 0.5f, 0.5f}));
  // The ball's near side is at 1.5 - 0.4 = 1.1 and the pusher's face at 0.5. At 0.03 m a step the
  // gap closes in about 20 steps, leaving some 40 for the push.
  BodyDesc ballDesc = test::SphereBody(BodyType::Dynamic, {1.5f, 0, 0}, 0.4f);
  ballDesc.useGravity = false;
  const BodyId ball = world.AddBody(ballDesc);
  Vec3 p(0.0f);
  for (int i = 0; i < 60; ++i) {
    p.x += 0.03f;  // 3 m/s
    // The target must be set anew before each step, because the pusher's velocity comes from how
    // far it moves in that step.
    world.MoveKinematic(pusher, p, Quat(1, 0, 0, 0));
    world.Step(kDt);
  }
  EXPECT_NEAR(world.Position(pusher).x, 1.8f, 1e-4f);
  EXPECT_NEAR(world.LinearVelocity(pusher).x, 3.0f, 1e-2f);
  EXPECT_GT(world.LinearVelocity(ball).x, 2.5f);  // shoved along
}

TEST(PhysicsBodies, TeleportThroughAWallLeavesNoContactAndKeepsVelocity) {
  World world;
  world.SetGravity({0, 0, 0});
  EXPECT_EQ(world.Gravity(), Vec3(0.0f));
  const BodyId wall = world.AddBody(test::BoxBody(BodyType::Static, {0, 0, 5}, {5, 5, 0.1f}));
  BodyDesc d = test::SphereBody(BodyType::Dynamic, {0, 0, 0}, 0.3f);
  // With continuous detection on, a teleport mistaken for motion would be swept through the wall,
  // whose faces are at z = 4.9 and 5.1.
  d.continuous = true;
  d.linearVelocity = {0, 0, 1};
  const BodyId ball = world.AddBody(d);
  world.Step(kDt);
  world.SetPose(ball, {0, 0, 10}, Quat(1, 0, 0, 0));
  for (int i = 0; i < 5; ++i) {
    EXPECT_TRUE(world.Step(kDt).empty());
  }
  // Five steps at 1 m/s add 0.05 to the new z of 10. The 0.01 travelled before the teleport is
  // overwritten by SetPose.
  EXPECT_NEAR(world.Position(ball).z, 10.05f, 1e-4f);
  EXPECT_NEAR(world.LinearVelocity(ball).z, 1.0f, 1e-5f);
  // A ray right after a teleport already sees the new place.
  world.SetPose(wall, {0, 0, -5}, Quat(1, 0, 0, 0));
  // No step runs between SetPose and this ray. The wall's near face is now at z = -4.9, and the
  // ball is behind the ray's start, so only the wall can be hit.
  auto hit = world.RayCast({0, 0, 0}, {0, 0, -1}, 10.0f);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->body, wall);
}

// The implicit form gives 10 / 1.02 = 9.8039. Multiplying by 1 - drag * dt would give 9.8000,
// which the tolerance of 1e-5 tells apart.
TEST(PhysicsBodies, DragScalesVelocityByOneOverOnePlusDragTimesDt) {
  World world;
  BodyDesc d = test::SphereBody(BodyType::Dynamic, {0, 0, 0}, 0.5f);
  d.useGravity = false;
  d.linearDrag = 2.0f;
  d.angularDrag = 4.0f;
  d.linearVelocity = {10, 0, 0};
  d.angularVelocity = {0, 5, 0};
  const BodyId id = world.AddBody(d);
  world.Step(kDt);
  EXPECT_NEAR(world.LinearVelocity(id).x, 10.0f / (1.0f + 2.0f * kDt), 1e-5f);
  EXPECT_NEAR(world.AngularVelocity(id).y, 5.0f / (1.0f + 4.0f * kDt), 1e-5f);
}

struct ForceCase {
  const char* name;
  ForceMode mode;
  bool immediate;    // velocity changes before the step
  float expectedDv;  // after one step, in m/s, for 10 applied to a 2 kg body
};

class PhysicsForceModes : public ::testing::TestWithParam<ForceCase> {};

// Applies a force and a torque of the same size in the same mode, so one expectedDv serves both
// checks once it is scaled by the inertia ratio.
TEST_P(PhysicsForceModes, LinearAndAngular) {
  const ForceCase& c = GetParam();
  World world;
  world.SetGravity({0, 0, 0});
  BodyDesc d = test::SphereBody(BodyType::Dynamic, {0, 0, 0}, 0.5f, 2.0f);
  // Drag would shave a little off the spin during the step and spoil the comparison with the
  // undamped value.
  d.angularDrag = 0.0f;
  const BodyId id = world.AddBody(d);
  world.AddForce(id, {10, 0, 0}, c.mode);
  world.AddTorque(id, {0, 10, 0}, c.mode);
  if (c.immediate) {
    EXPECT_NEAR(world.LinearVelocity(id).x, c.expectedDv, 1e-5f);
  }
  world.Step(kDt);
  // For the immediate modes this repeats the check made before the step: stepping must not apply
  // the same push a second time.
  EXPECT_NEAR(world.LinearVelocity(id).x, c.expectedDv, 1e-5f);
  // Solid sphere: I = 2/5 m r² = 0.2 kg m² against m = 2 kg, so a torque or
  // torque impulse spins it ten times as fast as the same force moves it.
  const float inertiaRatio = (c.mode == ForceMode::Acceleration || c.mode == ForceMode::VelocityChange) ? 1.0f : 10.0f;
  EXPECT_NEAR(world.AngularVelocity(id).y, c.expectedDv * inertiaRatio, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Cases, PhysicsForceModes,
                         ::testing::Values(ForceCase{"Force", ForceMode::Force, false, 10.0f / 2.0f * kDt},
                                           ForceCase{"Acceleration", ForceMode::Acceleration, false, 10.0f * kDt},
                                           ForceCase{"Impulse", ForceMode::Impulse, true, 5.0f},
                                           ForceCase{"VelocityChange", ForceMode::VelocityChange, true, 10.0f}),
                         [](const auto& test) { return std::string(test.param.name); });

// The centre of mass comes first from the colliders, then from an explicit value, then from the
// colliders again. The reported position must stay at the body's origin throughout.
TEST(PhysicsBodies, CentreOfMassOffsetKeepsThePoseAndSetsThePivot) {
  World world;
  world.SetGravity({0, 0, 0});
  BodyDesc d = test::BoxBody(BodyType::Dynamic, {1, 2, 3}, {1, 0.25f, 0.25f});
  ColliderDesc weight = d.colliders[0];
  weight.type = ShapeType::Sphere;
  weight.radius = 0.5f;
  weight.position = {1, 0, 0};  // a ball on the +x end shifts the centre that way
  d.colliders.push_back(weight);
  const BodyId id = world.AddBody(d);
  EXPECT_GT(world.CentreOfMass(id).x, 0.2f);
  EXPECT_NEAR(world.Position(id).x, 1.0f, 1e-5f);

  world.SetCentreOfMass(id, {0.5f, 0, 0});
  EXPECT_NEAR(world.Position(id).x, 1.0f, 1e-5f);
  // CentreOfMass is local to the body and WorldCentreOfMass is not: origin 1 plus offset 0.5 gives
  // 1.5.
  EXPECT_NEAR(world.WorldCentreOfMass(id).x, 1.5f, 1e-5f);
  // A push through the centre of mass does not spin it; one through the origin does.
  world.AddForceAtPosition(id, {0, 0, 10}, world.WorldCentreOfMass(id), ForceMode::Impulse);
  EXPECT_NEAR(glm::length(world.AngularVelocity(id)), 0.0f, 1e-6f);
  // The origin lies 0.5 m to the -x side of the centre, so an impulse of 10 along z has a turning
  // effect of 5 about y. Impulses act at once, so no step is needed before reading the spin.
  world.AddForceAtPosition(id, {0, 0, 10}, world.Position(id), ForceMode::Impulse);
  EXPECT_GT(std::abs(world.AngularVelocity(id).y), 0.1f);
  world.ResetCentreOfMass(id);
  EXPECT_GT(world.CentreOfMass(id).x, 0.2f);
  EXPECT_NEAR(world.Position(id).x, 1.0f, 1e-5f);
}

TEST(PhysicsBodies, FrozenAxesAndGravityOff) {
  World world;
  BodyDesc d = test::BoxBody(BodyType::Dynamic, {0, 0, 0}, {0.5f, 0.5f, 0.5f});
  d.freezeRotationX = true;
  d.freezeRotationZ = true;
  d.useGravity = false;
  const BodyId id = world.AddBody(d);
  // The torque acts equally on all three axes, so any difference in the resulting spin comes from
  // the freeze flags.
  world.AddTorque(id, {10, 10, 10}, ForceMode::Impulse);
  for (int i = 0; i < 10; ++i) world.Step(kDt);
  const Vec3 w = world.AngularVelocity(id);
  EXPECT_EQ(w.x, 0.0f);
  EXPECT_EQ(w.z, 0.0f);
  EXPECT_GT(w.y, 1.0f);
  // A pure torque without gravity must leave the position exactly where it was.
  EXPECT_EQ(world.Position(id), Vec3(0.0f));
  world.SetUseGravity(id, true);
  world.Step(kDt);
  EXPECT_LT(world.LinearVelocity(id).y, 0.0f);
}

// The parameter picks the upper anchor: false leaves bodyB unset and hangs the spring from a world
// point, true ties it to a static beam.
class PhysicsSprings : public ::testing::TestWithParam<bool> {};

TEST_P(PhysicsSprings, SpringHoldsABodyInsideItsSlackRange) {
  const bool toBody = GetParam();
  World world;
  const BodyId weight = world.AddBody(test::SphereBody(BodyType::Dynamic, {0, -1, 0}, 0.1f, 1.0f));
  SpringDesc s;
  s.bodyA = weight;
  if (toBody) {
    // Hung from the bottom of a static beam rather than from a world point.
    s.bodyB = world.AddBody(test::BoxBody(BodyType::Static, {0, 0.5f, 0}, {1, 0.5f, 0.5f}));
    // The beam's centre is at y = 0.5, so this local offset puts the anchor on its bottom face at
    // y = 0.
    s.anchorB = {0, -0.5f, 0};
  }
  s.spring = 400.0f;
  // For 1 kg on a 400 N/m spring, 20 is half of critical damping, so the swing dies out long
  // before the 5 s of stepping end.
  s.damper = 20.0f;
  s.minDistance = 0.5f;
  s.maxDistance = 1.0f;
  const JointId spring = world.AddSpring(s);
  ASSERT_TRUE(world.IsValid(spring));
  for (int i = 0; i < 500; ++i) world.Step(kDt);
  // Hangs past maxDistance by m g / k.
  EXPECT_NEAR(world.SpringLength(spring), 1.0f + 9.81f / 400.0f, 2e-3f);
  // Removing an attached body must take the spring with it, so the joint handle goes stale too.
  world.RemoveBody(weight);
  EXPECT_FALSE(world.IsValid(spring));
}

INSTANTIATE_TEST_SUITE_P(Anchors, PhysicsSprings, ::testing::Values(false, true),
                         [](const auto& test) { return std::string(test.param ? "ToBody" : "ToWorldPoint"); });

TEST(PhysicsBodies, InvalidDescriptionsAreRefused) {
  World world;
  const test::Mesh grid = test::FlatGrid(1.0f, 0.0f, 1);
  BodyDesc noColliders;
  BodyDesc dynamicMesh = test::MeshBody(grid);
  dynamicMesh.type = BodyType::Dynamic;
  BodyDesc meshAndBox = test::MeshBody(grid);
  // A mesh has to be the body's only collider; adding even a default one makes the description
  // invalid.
  meshAndBox.colliders.push_back(ColliderDesc{});
  const std::vector<uint32_t> badIndices{0, 1, 99};
  BodyDesc badMesh = test::MeshBody(grid);
  badMesh.colliders[0].meshIndices = badIndices;
  BodyDesc badLayer = test::BoxBody(BodyType::Dynamic, {0, 0, 0}, {1, 1, 1});
  // Valid layers end at kMaxLayers - 1, so this is the first one out of range.
  badLayer.layer = kMaxLayers;
  for (const BodyDesc* d : {&noColliders, &dynamicMesh, &meshAndBox, &badMesh, &badLayer}) {
    EXPECT_FALSE(world.AddBody(*d).IsValid());
  }
  // A refused description must leave nothing behind in the world.
  EXPECT_EQ(world.BodyCount(), 0);
  // Stale handles are harmless.
  const BodyId box = world.AddBody(test::BoxBody(BodyType::Dynamic, {0, 0, 0}, {1, 1, 1}));
  world.RemoveBody(box);
  world.SetLinearVelocity(box, {1, 0, 0});
  EXPECT_EQ(world.LinearVelocity(box), Vec3(0.0f));
  const BodyId reused = world.AddBody(test::BoxBody(BodyType::Dynamic, {0, 0, 0}, {1, 1, 1}));
  // The freed slot is used again, so the index alone cannot tell the two bodies apart, and the old
  // handle must still read as invalid.
  EXPECT_EQ(reused.index, box.index);
  EXPECT_FALSE(world.IsValid(box));
}

struct BounceCase {
  const char* name;
  float restitution;  // of the ball and of the floor collider under it
};

class PhysicsMaterials : public ::testing::TestWithParam<BounceCase> {};

TEST_P(PhysicsMaterials, RestitutionOfTheTouchingColliderSetsTheBounce) {
  const float r = GetParam().restitution;
  World world;
  // The floor is a compound: a far-off slab with the opposite bounce first,
  // the slab under the ball second, so the wrong collider would show.
  BodyDesc floor = test::BoxBody(BodyType::Static, {0, -0.5f, 0}, {2, 0.5f, 2});
  // This slab covers x from 8 to 12, out of reach of a ball dropped at x = 0.
  floor.colliders[0].position = {10, 0, 0};
  floor.colliders[0].restitution = 1.0f - r;
  ColliderDesc under = floor.colliders[0];
  under.position = {0, 0, 0};
  under.restitution = r;
  floor.colliders.push_back(under);
  world.AddBody(floor);
  BodyDesc ball = test::SphereBody(BodyType::Dynamic, {0, 1.25f, 0}, 0.25f);
  // Both touching colliders carry r, and the bounce must come out as r again. Multiplying the two
  // would give 0.25 for r = 0.5.
  ball.colliders[0].restitution = r;
  ball.angularDrag = 0.0f;
  const BodyId id = world.AddBody(ball);
  float impact = 0.0f, rebound = 0.0f;
  for (int i = 0; i < 100; ++i) {
    const float before = world.LinearVelocity(id).y;
    world.Step(kDt);
    const float after = world.LinearVelocity(id).y;
    // Gravity changes the speed by only about 0.1 m/s a step, so a gain above 1 m/s means an
    // impact. Testing impact for zero keeps the first bounce only.
    if (before < -1.0f && after > before + 1.0f && impact == 0.0f) {
      impact = -before;
      // A dead ball may still move slightly downwards after the hit; that counts as no rebound,
      // not as a negative one.
      rebound = std::max(after, 0.0f);
    }
  }
  // Also stops the test if no impact was found, before the division below.
  ASSERT_GT(impact, 3.5f);  // about 4.4 m/s after a 1 m drop
  EXPECT_NEAR(rebound / impact, r, 0.08f);
}

INSTANTIATE_TEST_SUITE_P(Cases, PhysicsMaterials,
                         ::testing::Values(BounceCase{"Dead", 0.0f}, BounceCase{"Half", 0.5f},
                                           BounceCase{"Lively", 0.9f}),
                         [](const auto& test) { return std::string(test.param.name); });

// A small pile of mixed bodies knocked about by impulses from a fixed script.
uint64_t RunScript(float kick) {
  World world;
  const test::Mesh grid = test::FlatGrid(20.0f, 0.0f, 8);
  world.AddBody(test::MeshBody(grid));
  std::vector<BodyId> ids;
  for (int i = 0; i < 6; ++i) {
    const float f = static_cast<float>(i);
    // Even bodies are boxes shifted along z and odd ones spheres shifted along x, each starting 1
    // m above the last.
    ids.push_back(world.AddBody(i % 2 ? test::SphereBody(BodyType::Dynamic, {0.3f * f, 0.6f + f, 0}, 0.3f)
                                      : test::BoxBody(BodyType::Dynamic, {0, 0.6f + f, 0.2f * f}, {0.3f, 0.3f, 0.3f})));
  }
  for (int step = 0; step < 200; ++step) {
    // Kicks fall on steps 0, 40, 80, 120 and 160, for bodies 0 to 4. With six bodies, a script
    // longer than 240 steps would index past the end.
    if (step % 40 == 0) world.AddForce(ids[static_cast<size_t>(step / 40)], {kick, 2, 0}, ForceMode::Impulse);
    world.Step(kDt);
  }
  return world.HashState();
}

TEST(PhysicsBodies, SameInputsGiveTheSameHash) {
  const uint64_t a = RunScript(3.0f);
  EXPECT_EQ(a, RunScript(3.0f));
  // A hash that ignored the state would pass the check above; a kick changed by 0.001 has to show.
  EXPECT_NE(a, RunScript(3.001f));
}

}  // namespace
}  // namespace kv::phys
