// Pins the order of the hooks within a frame (docs/frame_order.md).
#include <gtest/gtest.h>

#include <algorithm>

#include "core/probe.h"
#include "support/harness.h"

namespace kvtest {
namespace {

KV_REGISTER_COMPONENT(Probe)

// Stands in for physics: counts steps and reports a trigger contact on the
// first one, as the real physics layer does from inside its step.
class FakePhysics : public kv::Subsystem {
 public:
  kv::GameObject* receiver = nullptr;
  kv::Collider* other = reinterpret_cast<kv::Collider*>(this);  // any non-null identity
  int steps = 0;
  void InputStep(kv::World& w) override { ProbeLog().push_back(w.time().inFixedStep ? "input.step" : "input.standing"); }
  void FixedStep(kv::World& w, double) override {
    ProbeLog().push_back("physics.step");
    if (steps++ == 0 && receiver) {
      kv::ContactEvent e;
      e.kind = kv::ContactKind::kTriggerEnter;
      e.receiver = receiver;
      e.collision.collider = other;
      w.QueueContact(e);
    }
  }
  void Visibility(kv::World& w) override {
    if (receiver && steps == 1) w.DispatchVisibility(*receiver, true);
  }
  void Render(kv::World&) override { ProbeLog().push_back("render"); }
};

class FrameOrder : public WorldTest {
 protected:
  void SetUp() override { ProbeLog().clear(); }
  Probe* Make(const std::string& label, bool routine = false) {
    kv::GameObject* o = world.CreateObject(label);
    auto* p = o->AddComponent<Probe>();  // Awake and OnEnable at once
    p->label = label;
    p->routine = routine;
    return p;
  }
};

TEST_F(FrameOrder, OneFrameRunsThePhasesInOrder) {
  FakePhysics phys;
  world.AddSubsystem(&phys);
  ProbeLog().clear();
  Probe* a = Make("a", true);
  Make("b");
  phys.receiver = &a->gameObject();
  ProbeLog().clear();  // Awake and OnEnable logged with the label "p"

  world.Frame(0.01);  // exactly one fixed step
  const std::vector<std::string> want = {
      "a.Start", "a.routine", "b.Start",  // starts first; a routine runs at once to its first wait
      "input.step", "a.FixedUpdate", "b.FixedUpdate", "physics.step", "a.OnTriggerEnter",
      "a.Update", "b.Update",  // the routine waits for the next frame
      "a.LateUpdate", "b.LateUpdate",
      "a.OnBecameVisible", "render"};
  EXPECT_EQ(ProbeLog(), want);
  world.RemoveSubsystem(&phys);
}

// Every frame takes input steps: one before each fixed step, or one of its
// own where the fixed steps would be when the clock runs none.
TEST_F(FrameOrder, EveryFrameTakesAnInputStep) {
  FakePhysics phys;
  world.AddSubsystem(&phys);
  Make("a");
  struct Case {
    double dt, timeScale;
    std::vector<std::string> want;
  } cases[] = {
      {0.02, 1, {"input.step", "a.FixedUpdate", "physics.step", "input.step", "a.FixedUpdate", "physics.step"}},
      {0.005, 1, {"input.standing"}},  // half a step: none yet
      {0.005, 1, {"input.step", "a.FixedUpdate", "physics.step"}},
      {0.01, 1e-6, {"input.standing"}},  // frozen behind an alert
  };
  for (const Case& c : cases) {
    world.time().timeScale = c.timeScale;
    ProbeLog().clear();
    const int64_t before = world.time().inputStepCount;
    world.Frame(c.dt);
    std::vector<std::string> got;
    for (const std::string& e : ProbeLog())
      if (e.rfind("input.", 0) == 0 || e == "a.FixedUpdate" || e == "physics.step") got.push_back(e);
    EXPECT_EQ(got, c.want) << c.dt;
    EXPECT_EQ(world.time().inputStepCount - before, static_cast<int64_t>(std::count_if(got.begin(), got.end(), [](auto& e) {
                return e.rfind("input.", 0) == 0;
              })));
  }
  world.RemoveSubsystem(&phys);
}

TEST_F(FrameOrder, CreationCallbacksOfALoadRunBeforeAnyStart) {
  ASSERT_TRUE(world.scenes().SetContentRoot(std::string(KELVANE_SOURCE_DIR) + "/tests/core/content"));
  ASSERT_TRUE(world.scenes().Load("probes")) << world.scenes().lastError();
  world.Frame(0.005);  // no fixed step yet
  const std::vector<std::string> want = {"one.Awake",  "one.OnEnable", "two.Awake",  "two.OnEnable",
                                         "one.Start",  "two.Start",    "one.Update", "two.Update",
                                         "one.LateUpdate", "two.LateUpdate"};
  EXPECT_EQ(ProbeLog(), want);
}

TEST_F(FrameOrder, DestroyTakesEffectAtTheEndOfTheFrame) {
  Probe* a = Make("a");
  Make("b");
  world.Frame(0.005);
  ProbeLog().clear();
  struct Killer : kv::Component {
    kv::GameObject* victim = nullptr;
    void Update() override {
      world().Destroy(victim);
      EXPECT_TRUE(victim->isDestroyed());  // marked: no longer found, freed at the frame's end
      EXPECT_EQ(world().Find("a"), nullptr);
    }
  };
  kv::GameObject* k = world.CreateObject("k");
  k->AddComponent<Killer>()->victim = &a->gameObject();
  world.Frame(0.005);
  // a is marked in k's Update, after its own Update ran; it gets no late
  // callback and is torn down at the end of the frame.
  const std::vector<std::string> want = {"a.FixedUpdate", "b.FixedUpdate", "a.Update", "b.Update",
                                         "b.LateUpdate", "a.OnDisable", "a.OnDestroy"};
  EXPECT_EQ(ProbeLog(), want);
  EXPECT_EQ(world.Find("a"), nullptr);
}

TEST_F(FrameOrder, ComponentsAddedDuringAPhaseWaitForTheNextOne) {
  struct Spawner : kv::Component {
    void Update() override {
      if (done) return;
      done = true;
      auto* p = world().CreateObject("late")->AddComponent<Probe>();
      p->label = "late";
    }
    bool done = false;
  };
  world.CreateObject("s")->AddComponent<Spawner>();
  world.Frame(0.005);
  // Awake/OnEnable at creation (labelled "p" before the label was set), then
  // Start before the late phase, and no Update in the frame it was made.
  const std::vector<std::string> want = {"p.Awake", "p.OnEnable", "late.Start", "late.LateUpdate"};
  EXPECT_EQ(ProbeLog(), want);
}

TEST_F(FrameOrder, DeactivationStopsRoutinesAndReactivationDoesNotRestartThem) {
  Probe* a = Make("a", true);
  world.Frame(0.005);
  EXPECT_EQ(world.routineCount(), 1u);
  a->gameObject().SetActive(false);
  EXPECT_EQ(world.routineCount(), 0u);
  ProbeLog().clear();
  a->gameObject().SetActive(true);
  world.Frame(0.005);
  const std::vector<std::string> want = {"a.OnEnable", "a.FixedUpdate", "a.Update", "a.LateUpdate"};
  EXPECT_EQ(ProbeLog(), want);
}

TEST_F(FrameOrder, InactiveChildGetsNoCallbacksUntilActivated) {
  kv::GameObject* parent = world.CreateObject("parent");
  parent->SetActive(false);
  kv::GameObject* child = world.CreateObject("child", &parent->transform());
  child->AddComponent<Probe>()->label = "c";
  world.Frame(0.005);
  EXPECT_TRUE(ProbeLog().empty());
  parent->SetActive(true);
  world.Frame(0.005);
  // Awake waits for the object to be active, so the label is already set.
  const std::vector<std::string> want = {"c.Awake", "c.OnEnable", "c.Start", "c.FixedUpdate", "c.Update",
                                         "c.LateUpdate"};
  EXPECT_EQ(ProbeLog(), want);
}

}  // namespace
}  // namespace kvtest
