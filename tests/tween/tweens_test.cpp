// The tween service in a world: exact ends, clocks under time scales,
// stopping, pausing, and objects that go away under running tweens.
#include "platform/tween/tweens.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/core/world.h"
#include "support/harness.h"

namespace kvtest {
namespace {

using kv::Ease;
using kv::Vec3;

// Each test starts tweens on objects in a small world, steps whole frames and checks values,
// callbacks and the number of tweens left. The service is a subsystem of the world, so stepping
// the world is what advances it, after the components' Updates. Durations are chosen as whole
// numbers of frames, 15 for 0.25 s and 30 for 0.5 s, so a test can stop one frame short and then
// see the end arrive. Completion callbacks belong to tweens that reach their end; stopping a tween
// or destroying its owner drops it silently.
constexpr double kFrame = 1.0 / 60.0;  // seconds

// Compares with no tolerance. Interpolating all the way to the end can miss the target by a
// rounding error, so these checks hold only if the end value itself is assigned.
void ExpectVecEq(const Vec3& a, const Vec3& b) {
  EXPECT_EQ(a.x, b.x);
  EXPECT_EQ(a.y, b.y);
  EXPECT_EQ(a.z, b.z);
}

class Tweening : public WorldTest {
 protected:
  Tweening() { world.AddSubsystem(&tweens); }
  // Members of this class are destroyed before those of the base, so the service must be
  // unregistered here, while it still exists, or the world would keep a pointer to a dead
  // subsystem.
  ~Tweening() override { world.RemoveSubsystem(&tweens); }
  kv::GameObject* Make(const char* name, const Vec3& at = Vec3(0.0f)) {
    kv::GameObject* o = world.CreateObject(name);
    o->transform().SetPosition(at);
    return o;
  }
  kv::Tweens tweens;
};

TEST_F(Tweening, MoveLandsExactlyOnItsTargetAtItsDurationAndCompletesOnce) {
  kv::GameObject* bike = Make("bike", {0.1f, 0.2f, 0.3f});
  const Vec3 target{1.3f, -2.7f, 0.1f};
  int done = 0;
  Vec3 atComplete(0.0f);
  tweens.MoveTo(*bike, target, 0.5).Ease(Ease::kOutBack).OnComplete([&] {
    ++done;
    atComplete = bike->transform().position();
  });
  Frames(29);
  EXPECT_EQ(done, 0);
  EXPECT_TRUE(tweens.IsTweening(*bike));
  EXPECT_NE(bike->transform().position(), target);
  Frames(1);  // 30 frames of 1/60 s: 0.5 s
  EXPECT_EQ(done, 1);
  ExpectVecEq(atComplete, target);  // the end value is set before the callback
  Frames(30);
  EXPECT_EQ(done, 1);
  ExpectVecEq(bike->transform().position(), target);
  EXPECT_FALSE(tweens.IsTweening(*bike));
  EXPECT_EQ(tweens.count(), 0u);
}

TEST_F(Tweening, MoveToIsInWorldSpaceAndMoveLocalToInTheParents) {
  kv::GameObject* rig = Make("rig", {10.0f, 0.0f, 0.0f});
  rig->transform().SetLocalScale(Vec3(2.0f));
  kv::GameObject* a = world.CreateObject("a", &rig->transform());
  kv::GameObject* b = world.CreateObject("b", &rig->transform());
  // Under a parent at x = 10 with scale 2, world (1, 2, 3) is local (-4.5, 1, 1.5). That
  // conversion can round, hence the tolerance below, while the local move is compared exactly.
  tweens.MoveTo(*a, {1.0f, 2.0f, 3.0f}, 0.25);
  tweens.MoveLocalTo(*b, {1.0f, 2.0f, 3.0f}, 0.25);
  Frames(15);
  const Vec3 aw = a->transform().position();
  EXPECT_NEAR(aw.x, 1.0f, 1e-5f);
  EXPECT_NEAR(aw.y, 2.0f, 1e-5f);
  EXPECT_NEAR(aw.z, 3.0f, 1e-5f);
  ExpectVecEq(b->transform().localPosition(), {1.0f, 2.0f, 3.0f});
}

TEST_F(Tweening, EveryKindEndsExactlyOnItsEndValue) {
  kv::GameObject* o = Make("o", {0.3f, 0.0f, 0.0f});
  o->transform().SetLocalEulerAngles({0.0f, 350.0f, 0.0f});
  kv::GameObject* spinner = Make("spinner");
  float f = 0;
  Vec3 v(0.0f);
  kv::Color c;
  tweens.ScaleTo(*o, {0.7f, 1.9f, 0.35f}, 0.5).Ease(Ease::kSpring);
  tweens.RotateTo(*o, {0.0f, 10.0f, 0.0f}, 0.5).Ease(Ease::kInOutSine);
  tweens.RotateBy(*spinner, {0.0f, 360.0f, 0.0f}, 0.5);
  tweens.Value(0.1f, 0.7f, 0.5, [&](float x) { f = x; }).Ease(Ease::kOutElastic);
  tweens.Value(Vec3(0.1f), Vec3(0.7f, 0.3f, 0.9f), 0.5, [&](const Vec3& x) { v = x; }).Ease(Ease::kInExpo);
  tweens.Value(kv::Color{0, 0, 0, 0}, kv::Color{0.1f, 0.7f, 0.3f, 0.9f}, 0.5, [&](const kv::Color& x) { c = x; });
  Frames(15);
  // Half way: RotateTo went the short way through 0 degrees, RotateBy the long way round.
  const float yaw = o->transform().localEulerAngles().y;
  // From 350 to 10 degrees the short way is 20 degrees, with its middle at 0. Rounding may put the
  // yaw just under 360 instead, so the distance to 0 is measured from both sides.
  EXPECT_LT(std::min(yaw, 360.0f - yaw), 1.0f);
  EXPECT_NEAR(spinner->transform().localEulerAngles().y, 180.0f, 0.5f);
  Frames(15);
  ExpectVecEq(o->transform().localScale(), {0.7f, 1.9f, 0.35f});
  EXPECT_EQ(o->transform().localRotation(), kv::math::FromEuler({0.0f, 10.0f, 0.0f}));
  // A full turn ends in the orientation it began with, so only the half-way check at 180 shows
  // that the object turned at all.
  EXPECT_EQ(spinner->transform().localRotation(), kv::math::FromEuler({0.0f, 360.0f, 0.0f}));
  EXPECT_EQ(f, 0.7f);
  ExpectVecEq(v, {0.7f, 0.3f, 0.9f});
  EXPECT_EQ(c, (kv::Color{0.1f, 0.7f, 0.3f, 0.9f}));
  EXPECT_EQ(tweens.count(), 0u);
}

TEST_F(Tweening, GameTimeTweensCreepUnderTinyTimeScalesWhileRealTimeOnesRun) {
  for (double scale : {0.001, 0.000001}) {
    SCOPED_TRACE(scale);
    kv::GameObject* game = Make("game");
    kv::GameObject* real = Make("real");
    bool gameDone = false, realDone = false;
    world.time().timeScale = scale;
    tweens.MoveTo(*game, {1.0f, 0.0f, 0.0f}, 0.5).OnComplete([&] { gameDone = true; });
    tweens.MoveTo(*real, {1.0f, 0.0f, 0.0f}, 0.5).IgnoreTimeScale().OnComplete([&] { realDone = true; });
    // At scale 0.001 these 2 s are 0.002 s of game time, 0.4 % of the move. At 0.000001 a frame
    // adds under 2e-8 s, which must neither be lost as an error nor finish the tween.
    Frames(120);  // 2 s of real time
    EXPECT_TRUE(realDone);
    EXPECT_EQ(real->transform().position().x, 1.0f);
    EXPECT_FALSE(gameDone);
    EXPECT_TRUE(tweens.IsTweening(*game));
    EXPECT_GE(game->transform().position().x, 0.0f);
    EXPECT_LT(game->transform().position().x, 0.01f);
    // The game-time tween is still running and its callback holds a reference to gameDone, so it
    // must go before this pass of the loop ends and the variable with it.
    tweens.StopAll();
    world.time().timeScale = 1.0;
  }
}

TEST_F(Tweening, TweensOfMinutesRunToTheirEnd) {
  kv::GameObject* o = Make("o");
  bool done = false;
  tweens.MoveTo(*o, {600.0f, 0.0f, 0.0f}, 600.0).OnComplete([&] { done = true; });
  // 1200 frames of 0.25 s are 300 s, half of the move. Long frames have to count in full: a cap on
  // the frame time would leave the object short of 300.
  Frames(1200, 0.25);  // 5 minutes
  EXPECT_NEAR(o->transform().position().x, 300.0f, 0.01f);
  EXPECT_FALSE(done);
  Frames(1200, 0.25);
  EXPECT_TRUE(done);
  EXPECT_EQ(o->transform().position().x, 600.0f);
}

TEST_F(Tweening, StoppingAnObjectStopsAllItsTweensWithoutCompletionAndNoOthers) {
  kv::GameObject* o = Make("o");
  kv::GameObject* other = Make("other");
  int completions = 0, otherCompletions = 0;
  float value = 0;
  tweens.MoveTo(*o, {1.0f, 0.0f, 0.0f}, 0.5).OnComplete([&] { ++completions; });
  tweens.ScaleTo(*o, Vec3(3.0f), 0.5).Delay(0.1).OnComplete([&] { ++completions; });
  // The trailing argument makes o the owner of a tween that touches no transform, so Stop(*o)
  // finds it too.
  tweens
      .Value(
          0.0f, 1.0f, 0.5, [&](float x) { value = x; }, o)
      .OnComplete([&] { ++completions; });
  tweens.MoveTo(*other, {1.0f, 0.0f, 0.0f}, 0.5).OnComplete([&] { ++otherCompletions; });
  // Ten frames are about 0.17 s, past the 0.1 s delay, so the scale tween is already running when
  // it is stopped.
  Frames(10);
  tweens.Stop(*o);
  EXPECT_FALSE(tweens.IsTweening(*o));
  EXPECT_TRUE(tweens.IsTweening(*other));
  const Vec3 frozen = o->transform().position();
  const float frozenValue = value;
  Frames(60);
  EXPECT_EQ(completions, 0);
  EXPECT_EQ(otherCompletions, 1);
  ExpectVecEq(o->transform().position(), frozen);
  EXPECT_EQ(value, frozenValue);
}

TEST_F(Tweening, StopByIdAndStopAllCallNoCompletion) {
  kv::GameObject* o = Make("o");
  int completions = 0;
  kv::Tween first = tweens.MoveTo(*o, {1.0f, 0.0f, 0.0f}, 0.5).OnComplete([&] { ++completions; });
  kv::Tween second = tweens.Value(0.0f, 1.0f, 0.5, nullptr).OnComplete([&] { ++completions; });
  tweens.Value(0.0f, 1.0f, 0.5, nullptr).OnComplete([&] { ++completions; });
  tweens.Stop(first.id());
  EXPECT_FALSE(first.active());
  EXPECT_TRUE(second.active());
  first.Ease(Ease::kSpring).Delay(1.0);  // a stale handle does nothing
  tweens.StopAll();
  Frames(60);
  EXPECT_EQ(completions, 0);
  EXPECT_EQ(tweens.count(), 0u);
}

TEST_F(Tweening, ShakeAndPunchMoveAndThenEndExactlyWhereTheyStarted) {
  kv::GameObject* rig = Make("rig", {5.0f, 1.0f, 0.0f});
  kv::GameObject* cam = world.CreateObject("cam", &rig->transform());
  cam->transform().SetLocalPosition({0.1f, 2.3f, -4.7f});
  cam->transform().SetLocalScale({0.9f, 1.1f, 1.3f});
  const Vec3 startPos = cam->transform().localPosition(), startScale = cam->transform().localScale();
  tweens.Shake(*cam, 0.5f, 0.5);
  tweens.PunchScale(*cam, Vec3(0.4f), 0.5);
  float farthest = 0, biggest = 0;
  for (int i = 0; i < 29; ++i) {
    Frames(1);
    farthest = std::max(farthest, glm::length(cam->transform().localPosition() - startPos));
    biggest = std::max(biggest, glm::length(cam->transform().localScale() - startScale));
  }
  EXPECT_GT(farthest, 0.05f);
  // The strength limits each axis, so the farthest point is the corner of a cube: 0.5 x sqrt(3),
  // about 0.87.
  EXPECT_LE(farthest, 0.5f * std::sqrt(3.0f) + 1e-4f);
  EXPECT_GT(biggest, 0.05f);
  Frames(1);
  ExpectVecEq(cam->transform().localPosition(), startPos);
  ExpectVecEq(cam->transform().localScale(), startScale);
}

TEST_F(Tweening, ATweenStartedFromACompletionCallbackRunsFromTheNextFrame) {
  kv::GameObject* o = Make("o");
  bool secondDone = false;
  tweens.MoveTo(*o, {1.0f, 0.0f, 0.0f}, 0.25).OnComplete([&] {
    EXPECT_FALSE(tweens.IsTweening(*o));  // the finished tween is already gone
    // Made while the service is in the middle of its own pass, so its set of tweens must tolerate
    // growing there. The move starts from x = 1, already set by the finished tween, and so changes
    // only y.
    tweens.MoveTo(*o, {1.0f, 5.0f, 0.0f}, 0.25).OnComplete([&] { secondDone = true; });
    EXPECT_TRUE(tweens.IsTweening(*o));
  });
  Frames(15);
  ExpectVecEq(o->transform().position(), {1.0f, 0.0f, 0.0f});  // the new tween has not moved yet
  Frames(14);
  EXPECT_FALSE(secondDone);
  EXPECT_GT(o->transform().position().y, 0.0f);
  Frames(1);  // its clock started at the frame it was made in
  EXPECT_TRUE(secondDone);
  ExpectVecEq(o->transform().position(), {1.0f, 5.0f, 0.0f});
}

// Game code reaches the service through the world and starts a tween in its Update.
struct Launcher : kv::Component {
  bool launched = false;
  bool done = false;
  void Update() override {
    if (launched) return;
    launched = true;
    // The callback writes through this. With the component's own object as owner, destroying that
    // object drops the tween, and the callback cannot run on a dead component.
    world().service<kv::Tweens>()->MoveTo(gameObject(), {0.0f, 0.0f, 2.0f}, 0.25).OnComplete([this] { done = true; });
  }
};

TEST_F(Tweening, ATweenMadeInAnUpdateCountsFromTheFrameItWasMadeIn) {
  Launcher* l = Make("l")->AddComponent<Launcher>();
  Frames(1);  // made in this frame's Update: not moved in this frame's tween pass
  ASSERT_TRUE(l->launched);
  EXPECT_EQ(l->transform().position().z, 0.0f);
  // The frame of the Update does not count, so these are 14 of the 15 frames the move needs.
  Frames(14);
  EXPECT_FALSE(l->done);
  Frames(1);
  EXPECT_TRUE(l->done);
  EXPECT_EQ(l->transform().position().z, 2.0f);
}

TEST_F(Tweening, InactiveObjectsPauseTheirTweensAndResumeWhenActiveAgain) {
  kv::GameObject* parent = Make("parent");
  kv::GameObject* o = world.CreateObject("o", &parent->transform());
  bool done = false;
  tweens.MoveTo(*o, {1.0f, 0.0f, 0.0f}, 0.5).OnComplete([&] { done = true; });
  Frames(15);
  parent->SetActive(false);  // inactive in the hierarchy
  const Vec3 paused = o->transform().position();
  // One second is far more than the 0.25 s the move has left, so a clock that kept running would
  // have finished it. After reactivation it still needs exactly 15 frames.
  Frames(60);
  ExpectVecEq(o->transform().position(), paused);
  EXPECT_TRUE(tweens.IsTweening(*o));
  parent->SetActive(true);
  Frames(14);
  EXPECT_FALSE(done);
  Frames(1);
  EXPECT_TRUE(done);
  EXPECT_EQ(o->transform().position().x, 1.0f);
}

TEST_F(Tweening, DestroyedObjectsDropTheirTweensWithoutCompletion) {
  kv::GameObject* a = Make("a");
  kv::GameObject* child = world.CreateObject("child", &a->transform());
  kv::GameObject* b = Make("b");
  int completions = 0;
  // Three ways to depend on a: a tween on it, one on its child, which is destroyed with it, and a
  // value tween that names it as owner.
  tweens.MoveTo(*a, {1.0f, 0.0f, 0.0f}, 0.5).OnComplete([&] { ++completions; });
  tweens.Shake(*child, 1.0f, 0.5).OnComplete([&] { ++completions; });
  tweens
      .Value(
          0.0f, 1.0f, 0.5, [](float) {}, a)
      .OnComplete([&] { ++completions; });
  // Destroys its own owner from its update callback, half way.
  tweens.ScaleTo(*b, Vec3(2.0f), 0.5)
      .OnUpdate([&](float t) {
        if (t >= 0.5f) world.Destroy(b);
      })
      .OnComplete([&] { ++completions; });
  Frames(5);
  world.Destroy(a);
  Frames(60);
  EXPECT_EQ(completions, 0);
  EXPECT_EQ(tweens.count(), 0u);
  EXPECT_EQ(world.Find("a"), nullptr);
  EXPECT_EQ(world.Find("b"), nullptr);
  // Tweening a destroyed object is refused rather than kept on a dangling owner.
  kv::GameObject* c = Make("c");
  world.Destroy(c);
  EXPECT_FALSE(tweens.MoveTo(*c, Vec3(1.0f), 0.5).active());
}

TEST_F(Tweening, PingPongLoopsEndOnTheStartAndDelaysReadTheStartLate) {
  kv::GameObject* o = Make("o", {0.2f, 0.0f, 0.0f});
  int done = 0;
  // Two loops are one trip out and one back, 0.25 s each, and completion comes once, after both.
  tweens.MoveTo(*o, {1.0f, 0.0f, 0.0f}, 0.25).Loops(2, kv::LoopMode::kPingPong).OnComplete([&] { ++done; });
  Frames(15);
  EXPECT_EQ(o->transform().position().x, 1.0f);  // turned round on the end
  Frames(15);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(o->transform().position().x, 0.2f);

  kv::GameObject* late = Make("late");
  tweens.MoveTo(*late, {2.0f, 0.0f, 0.0f}, 0.5).Delay(0.25);
  Frames(5);
  late->transform().SetPosition({1.0f, 0.0f, 0.0f});  // moved by someone else during the delay
  Frames(10 + 15);                                    // the delay, then half of the move
  // The start is read when the delay ends, 15 frames in, so half way lies between 1 and 2. A start
  // read at creation would give 1.0 here.
  EXPECT_NEAR(late->transform().position().x, 1.5f, 1e-4f);
}

}  // namespace
}  // namespace kvtest
