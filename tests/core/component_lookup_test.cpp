// GetComponent and World::service remember their answers per type: they must
// follow components and services coming and going, and keep answering with
// the first match in order.
#include <gtest/gtest.h>

#include "support/harness.h"

namespace kvtest {
namespace {

struct Part : kv::Component {};
struct Wheel : Part {};
struct Seat : kv::Component {};

class ComponentLookup : public WorldTest {};

TEST_F(ComponentLookup, AnswersFollowAddedAndDestroyedComponents) {
  kv::GameObject* o = world.CreateObject("o");
  Seat* seat = o->AddComponent<Seat>();
  EXPECT_EQ(o->GetComponent<Part>(), nullptr);  // asked before there is one
  Wheel* wheel = o->AddComponent<Wheel>();
  EXPECT_EQ(o->GetComponent<Part>(), wheel);    // found through its base
  Part* part = o->AddComponent<Part>();
  EXPECT_EQ(o->GetComponent<Part>(), wheel);    // still the first in order
  EXPECT_EQ(o->GetComponent<Seat>(), seat);

  world.Destroy(wheel);  // marked: skipped at once, before the sweep
  EXPECT_EQ(o->GetComponent<Part>(), part);
  EXPECT_EQ(o->GetComponent<Wheel>(), nullptr);
  world.Frame(0.01);
  EXPECT_EQ(o->GetComponent<Part>(), part);
  EXPECT_EQ(o->GetComponent<Seat>(), seat);

  kv::GameObject* child = world.CreateObject("child", &o->transform());
  child->AddComponent<Seat>();
  EXPECT_EQ(child->GetComponentInParent<Part>(), part);
  world.Destroy(o);  // the whole subtree is marked
  EXPECT_EQ(o->GetComponent<Part>(), nullptr);
  EXPECT_EQ(child->GetComponent<Seat>(), nullptr);
}

struct Clock : kv::Subsystem {};
struct Radio : kv::Subsystem {};

TEST_F(ComponentLookup, ServicesFollowTheWorldsList) {
  EXPECT_EQ(world.service<Clock>(), nullptr);  // asked before there is one
  Clock clock;
  world.AddSubsystem(&clock);
  EXPECT_EQ(world.service<Clock>(), &clock);
  EXPECT_EQ(world.service<Radio>(), nullptr);
  world.RemoveSubsystem(&clock);
  EXPECT_EQ(world.service<Clock>(), nullptr);
}

}  // namespace
}  // namespace kvtest
