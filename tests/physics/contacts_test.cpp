// Trigger and collision events: phases, order, points and layer filtering.
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include "physics/physics_test_util.h"

namespace kv::phys {
namespace {

using test::kDt;

// Reduces events to their phases, so the two sides of a pair can be compared even though self and
// other are swapped.
std::vector<ContactPhase> Phases(const std::vector<ContactEvent>& events) {
  std::vector<ContactPhase> out;
  for (const ContactEvent& e : events) out.push_back(e.phase);
  return out;
}

// Runs `steps` steps and collects the events of `self`.
std::vector<ContactEvent> StepAndCollect(World& world, BodyId self, int steps) {
  // Events are appended step by step, so the front is the first thing that happened to the body
  // and the back is the last.
  std::vector<ContactEvent> out;
  for (int i = 0; i < steps; ++i) {
    for (const ContactEvent& e : test::EventsOf(world.Step(kDt), self)) out.push_back(e);
  }
  return out;
}

TEST(PhysicsContacts, TriggerEnterStayExitArriveOnceEachInOrderOnBothSides) {
  World world;
  const BodyId trigger = world.AddBody(test::TriggerBox({0, 0, 0}, {2, 0.5f, 2}));
  // The ball touches the trigger's top after falling 2.25 m, around step 68, and clears its bottom
  // after 3.75 m, around step 87. That leaves many Stay steps in between, and the 150 steps cover
  // the whole passage.
  const BodyId ball = world.AddBody(test::SphereBody(BodyType::Dynamic, {0, 3, 0}, 0.25f));

  std::vector<ContactEvent> ballEvents, triggerEvents;
  for (int i = 0; i < 150; ++i) {
    const auto& events = world.Step(kDt);
    for (const ContactEvent& e : test::EventsOf(events, ball)) ballEvents.push_back(e);
    for (const ContactEvent& e : test::EventsOf(events, trigger)) triggerEvents.push_back(e);
    // Both sides of a pair report in the same step.
    EXPECT_EQ(test::EventsOf(events, ball).size(), test::EventsOf(events, trigger).size());
  }
  // Guards front and back below, which must not be called on an empty vector, and asks for at
  // least one Stay between the two ends.
  ASSERT_GE(ballEvents.size(), 3u);
  EXPECT_EQ(ballEvents.front().phase, ContactPhase::Enter);
  EXPECT_EQ(ballEvents.back().phase, ContactPhase::Exit);
  // With everything between the ends a Stay, there is exactly one Enter and one Exit.
  for (size_t i = 1; i + 1 < ballEvents.size(); ++i) EXPECT_EQ(ballEvents[i].phase, ContactPhase::Stay);
  EXPECT_EQ(Phases(ballEvents), Phases(triggerEvents));
  for (const ContactEvent& e : ballEvents) {
    EXPECT_EQ(e.kind, ContactKind::Trigger);
    EXPECT_EQ(e.other, trigger);
    // Triggers report only that they overlap, so their events carry no contact points.
    EXPECT_EQ(e.pointCount, 0);
  }
  // Not solid: the ball fell straight through.
  EXPECT_LT(world.Position(ball).y, -2.0f);
  EXPECT_NEAR(world.Position(ball).x, 0.0f, 1e-5f);
}

TEST(PhysicsContacts, KinematicBodyMovedThroughATriggerIsSeen) {
  World world;
  const BodyId trigger = world.AddBody(test::TriggerBox({0, 0, 0}, {0.5f, 0.5f, 0.5f}));
  // The two boxes overlap while the mover's x is within 0.75 of the trigger's centre. Steps of 0.1
  // from -3 to 3 give about 15 steps inside and end well clear of it.
  const BodyId mover = world.AddBody(test::BoxBody(BodyType::Kinematic, {-3, 0, 0}, {0.25f, 0.25f, 0.25f}));
  std::vector<ContactPhase> phases;
  for (int i = 1; i <= 60; ++i) {
    world.MoveKinematic(mover, {-3.0f + 0.1f * static_cast<float>(i), 0, 0}, Quat(1, 0, 0, 0));
    for (const ContactEvent& e : test::EventsOf(world.Step(kDt), trigger)) phases.push_back(e.phase);
  }
  ASSERT_GE(phases.size(), 3u);
  EXPECT_EQ(phases.front(), ContactPhase::Enter);
  EXPECT_EQ(phases.back(), ContactPhase::Exit);
  // Enter and Exit take one event each, so all the others must be Stay.
  EXPECT_EQ(std::count(phases.begin(), phases.end(), ContactPhase::Stay), static_cast<long>(phases.size()) - 2);
}

// A body's trigger part (partOf the body) rides inside it and never pairs
// with it, yet still meets every other body.
TEST(PhysicsContacts, TriggerPartOfABodyNeverMeetsThatBody) {
  World world;
  const BodyId body = world.AddBody(test::BoxBody(BodyType::Kinematic, {0, 0, 0}, {0.5f, 0.5f, 0.5f}));
  // This body's near face is at 0.8 - 0.5 = 0.3, inside the part's reach of 0.6, so the two
  // overlap from the first step.
  const BodyId other = world.AddBody(test::BoxBody(BodyType::Kinematic, {0.8f, 0, 0}, {0.5f, 0.5f, 0.5f}));
  BodyDesc part = test::TriggerBox({0, 0, 0}, {0.6f, 0.6f, 0.6f});
  part.type = BodyType::Kinematic;
  part.partOf = body;
  const BodyId trigger = world.AddBody(part);
  BodyDesc loose = part;
  // The only difference from the bound trigger is the cleared partOf, so any difference in whom
  // they meet comes from that field.
  loose.partOf = {};
  const BodyId unbound = world.AddBody(loose);
  std::vector<BodyId> metByPart, metByLoose;
  for (int i = 0; i < 5; ++i) {
    const auto& events = world.Step(kDt);
    for (const ContactEvent& e : test::EventsOf(events, trigger)) metByPart.push_back(e.other);
    for (const ContactEvent& e : test::EventsOf(events, unbound)) metByLoose.push_back(e.other);
  }
  EXPECT_EQ(std::count(metByPart.begin(), metByPart.end(), body), 0);
  // Nothing moves, so the overlap yields one event a step, Enter and then Stay: five in five
  // steps.
  EXPECT_EQ(std::count(metByPart.begin(), metByPart.end(), other), 5);
  // The same trigger bound to no body meets both.
  EXPECT_EQ(std::count(metByLoose.begin(), metByLoose.end(), body), 5);
  EXPECT_EQ(std::count(metByLoose.begin(), metByLoose.end(), other), 5);
}

TEST(PhysicsContacts, CollisionEnterStayExitCarryContactPoints) {
  World world;
  const BodyId ground = world.AddBody(test::BoxBody(BodyType::Static, {0, -0.5f, 0}, {5, 0.5f, 5}));
  const BodyId box = world.AddBody(test::BoxBody(BodyType::Dynamic, {0, 1.0f, 0}, {0.25f, 0.25f, 0.25f}, 2.0f));

  // Fall 0.75 m, then rest.
  std::vector<ContactEvent> events = StepAndCollect(world, box, 100);
  ASSERT_FALSE(events.empty());
  const ContactEvent& enter = events.front();
  EXPECT_EQ(enter.phase, ContactPhase::Enter);
  EXPECT_EQ(enter.kind, ContactKind::Collision);
  EXPECT_EQ(enter.other, ground);
  // Without this the loop over the points could pass by checking nothing.
  ASSERT_GT(enter.pointCount, 0);
  for (int i = 0; i < enter.pointCount; ++i) {
    const ContactPoint& p = enter.points[static_cast<size_t>(i)];
    EXPECT_NEAR(p.normal.y, 1.0f, 1e-3f);  // from the ground towards the box
    EXPECT_NEAR(p.point.y, 0.0f, 0.05f);
    // Only bounded from above: a negative separation means the shapes already overlap a little,
    // which is allowed on impact.
    EXPECT_LE(p.separation, 0.01f);
  }
  EXPECT_GT(enter.totalImpulse.y, 0.0f);
  // Impact speed from 0.75 m: about 3.8 m/s downwards relative to the ground.
  EXPECT_LT(enter.relativeVelocity.y, -3.0f);
  // No Exit and no second Enter, so the box must not lift off again after landing.
  for (size_t i = 1; i < events.size(); ++i) EXPECT_EQ(events[i].phase, ContactPhase::Stay);
  // At rest the impulses carry the weight: m g dt.
  EXPECT_NEAR(events.back().totalImpulse.y, 2.0f * 9.81f * kDt, 0.02f);

  // Launched: the solver still sees the contact in this step, but it no
  // longer pushes; the pair exits in the next one.
  world.SetLinearVelocity(box, {0, 5, 0});
  auto lastTouch = test::EventsOf(world.Step(kDt), box);
  // Exactly one event, because the ground is the only thing the box touches.
  ASSERT_EQ(lastTouch.size(), 1u);
  EXPECT_EQ(lastTouch[0].phase, ContactPhase::Stay);
  EXPECT_NEAR(lastTouch[0].totalImpulse.y, 0.0f, 1e-6f);
  const auto& launch = world.Step(kDt);
  // The ground sees the mirror image.
  auto groundSide = test::EventsOf(launch, ground);
  auto boxSide = test::EventsOf(launch, box);
  ASSERT_EQ(boxSide.size(), 1u);
  ASSERT_EQ(groundSide.size(), 1u);
  EXPECT_EQ(boxSide[0].phase, ContactPhase::Exit);
  EXPECT_EQ(groundSide[0].phase, ContactPhase::Exit);
  EXPECT_EQ(groundSide[0].other, box);
  // The Exit is sent once; while the box flies on, the pair must stay silent.
  EXPECT_TRUE(StepAndCollect(world, box, 5).empty());
}

TEST(PhysicsContacts, EventsAreSortedByCreationOrderOfSelfThenOther) {
  World world;
  // Created out of spatial order; userId is the creation index.
  std::vector<BodyId> ids;
  auto add = [&](BodyDesc d) {
    // Set before the push, so the first body gets 0, the next 1, and so on. The order checks below
    // depend on userId matching creation order.
    d.userId = ids.size();
    ids.push_back(world.AddBody(d));
  };
  // The three dynamic bodies start 0.05 m above the ground and land within about 10 steps, long
  // before the count at step 59.
  add(test::BoxBody(BodyType::Dynamic, {2, 0.3f, 0}, {0.25f, 0.25f, 0.25f}));
  add(test::BoxBody(BodyType::Static, {0, -0.5f, 0}, {5, 0.5f, 5}));
  add(test::TriggerBox({0, 0, 0}, {4, 1, 4}));
  add(test::BoxBody(BodyType::Dynamic, {-2, 0.3f, 0}, {0.25f, 0.25f, 0.25f}));
  add(test::SphereBody(BodyType::Dynamic, {0, 0.3f, 0}, 0.25f));

  for (int step = 0; step < 60; ++step) {
    const auto& events = world.Step(kDt);
    for (size_t i = 1; i < events.size(); ++i) {
      const auto prev = std::make_tuple(events[i - 1].selfUserId, events[i - 1].otherUserId);
      const auto cur = std::make_tuple(events[i].selfUserId, events[i].otherUserId);
      // Tuples compare self first and other second. Strictly less also rules out the same pair
      // side appearing twice in a step.
      EXPECT_LT(prev, cur) << "step " << step;  // strictly: one event per pair side
    }
    if (step == 59) {
      // Three bodies on the ground and in the trigger: 6 pairs, 12 sides.
      EXPECT_EQ(events.size(), 12u);
    }
  }
}

TEST(PhysicsContacts, RemovingOrDisablingABodyEndsItsPairs) {
  World world;
  const BodyId ground = world.AddBody(test::BoxBody(BodyType::Static, {0, -0.5f, 0}, {5, 0.5f, 5}));
  const BodyId resting = world.AddBody(test::BoxBody(BodyType::Dynamic, {0, 0.25f, 0}, {0.25f, 0.25f, 0.25f}));
  const BodyId doomed = world.AddBody(test::BoxBody(BodyType::Dynamic, {2, 0.25f, 0}, {0.25f, 0.25f, 0.25f}));
  // Lets both pairs with the ground become live, so there is something to end.
  for (int i = 0; i < 20; ++i) world.Step(kDt);

  world.SetEnabled(resting, false);
  world.RemoveBody(doomed);
  // Both changes were made between steps, and the Exits they cause are delivered by the next one.
  const auto& events = world.Step(kDt);
  auto groundSide = test::EventsOf(events, ground);
  ASSERT_EQ(groundSide.size(), 2u);
  // Resting comes before doomed because it was created first; removing a body does not change its
  // place in the order.
  EXPECT_EQ(groundSide[0].other, resting);
  EXPECT_EQ(groundSide[1].other, doomed);
  for (const ContactEvent& e : groundSide) EXPECT_EQ(e.phase, ContactPhase::Exit);
  // The removed body's side still arrives, under its stale handle.
  ASSERT_EQ(test::EventsOf(events, doomed).size(), 1u);
  EXPECT_FALSE(world.IsValid(doomed));
  // Each Exit is reported once, and the disabled box makes no new events although it still sits on
  // the ground.
  EXPECT_TRUE(world.Step(kDt).empty());

  world.SetEnabled(resting, true);
  auto again = test::EventsOf(world.Step(kDt), resting);
  ASSERT_EQ(again.size(), 1u);
  // Enabling starts a new pair: the box never moved, yet it reports Enter and not Stay.
  EXPECT_EQ(again[0].phase, ContactPhase::Enter);
}

TEST(PhysicsContacts, RestingPairStaysThroughSleep) {
  World world;
  world.AddBody(test::BoxBody(BodyType::Static, {0, -0.5f, 0}, {5, 0.5f, 5}));
  const BodyId box = world.AddBody(test::BoxBody(BodyType::Dynamic, {0, 0.25f, 0}, {0.25f, 0.25f, 0.25f}));
  const auto events = StepAndCollect(world, box, 400);
  ASSERT_EQ(events.size(), 400u);  // one event every step, no flicker
  EXPECT_EQ(events.front().phase, ContactPhase::Enter);
  for (size_t i = 1; i < events.size(); ++i) ASSERT_EQ(events[i].phase, ContactPhase::Stay) << i;
  // Shows that sleep really set in during the run, so the unbroken row of Stay events above covers
  // a sleeping body too.
  EXPECT_TRUE(world.IsSleeping(box));
}

TEST(PhysicsContacts, EventsNameTheTouchingColliderOfACompound) {
  World world;
  world.SetGravity({0, 0, 0});
  BodyDesc pair = test::BoxBody(BodyType::Dynamic, {0, 0, 0}, {0.25f, 0.25f, 0.25f});
  ColliderDesc far = pair.colliders[0];
  // The first box ends at x = 0.25 and the sensor starts at 2.5, so only this second one, index 1,
  // can touch it.
  far.position = {3, 0, 0};
  pair.colliders.push_back(far);
  const BodyId body = world.AddBody(pair);
  const BodyId sensor = world.AddBody(test::TriggerBox({3, 0, 0}, {0.5f, 0.5f, 0.5f}));
  auto events = test::EventsOf(world.Step(kDt), sensor);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].other, body);
  EXPECT_EQ(events[0].otherCollider, 1);
  EXPECT_EQ(events[0].selfCollider, 0);
}

struct LayerCase {
  const char* name;
  bool trigger;      // the lower body is a trigger
  bool collide;      // the two layers collide
  bool expectEvent;
  // True for both trigger rows as well: a trigger may report the ball but never holds it up.
  bool expectFallThrough;
};

class PhysicsLayers : public ::testing::TestWithParam<LayerCase> {};

TEST_P(PhysicsLayers, MatrixFiltersContactsAndTriggers) {
  const LayerCase& c = GetParam();
  World world;
  world.SetLayerCollision(3, 7, c.collide);
  // Set as (3, 7) and read back as (7, 3), so one call must cover both orders.
  EXPECT_EQ(world.LayersCollide(7, 3), c.collide);  // symmetric
  BodyDesc floor = test::BoxBody(BodyType::Static, {0, -0.5f, 0}, {5, 0.5f, 5});
  floor.isTrigger = c.trigger;
  floor.layer = 3;
  world.AddBody(floor);
  BodyDesc ball = test::SphereBody(BodyType::Dynamic, {0, 1, 0}, 0.25f);
  ball.layer = 7;
  const BodyId id = world.AddBody(ball);
  bool sawEvent = false;
  // The |= operator does not short-circuit, so the world keeps stepping after the first event and
  // the ball has its full second to fall.
  for (int i = 0; i < 100; ++i) sawEvent |= !world.Step(kDt).empty();
  EXPECT_EQ(sawEvent, c.expectEvent);
  // A ball held up rests at y = 0.25, while one in free fall for 1 s ends near -3.9, so -1
  // separates the two clearly.
  EXPECT_EQ(world.Position(id).y < -1.0f, c.expectFallThrough);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PhysicsLayers,
    ::testing::Values(LayerCase{"SolidCollides", false, true, true, false},
                      LayerCase{"SolidMasked", false, false, false, true},
                      LayerCase{"TriggerSees", true, true, true, true},
                      LayerCase{"TriggerMasked", true, false, false, true}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(PhysicsLayers, ChangingTheMatrixAtRunTimeDropsALivePair) {
  World world;
  BodyDesc floor = test::BoxBody(BodyType::Static, {0, -0.5f, 0}, {5, 0.5f, 5});
  floor.layer = 1;
  world.AddBody(floor);
  BodyDesc box = test::BoxBody(BodyType::Dynamic, {0, 0.25f, 0}, {0.25f, 0.25f, 0.25f});
  box.layer = 2;
  const BodyId id = world.AddBody(box);
  for (int i = 0; i < 10; ++i) world.Step(kDt);
  // The pair is already live here, so the new mask has to end it and not merely keep new ones from
  // forming.
  world.SetLayerCollision(1, 2, false);
  auto events = test::EventsOf(world.Step(kDt), id);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].phase, ContactPhase::Exit);
  for (int i = 0; i < 50; ++i) world.Step(kDt);
  // With the step that reported the Exit, the box falls for about 0.51 s, or 1.3 m. That takes its
  // centre from 0.25 to about -1.05, just past the bound, so fewer steps would not do.
  EXPECT_LT(world.Position(id).y, -1.0f);
}

}  // namespace
}  // namespace kv::phys
