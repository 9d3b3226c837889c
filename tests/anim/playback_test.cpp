// Playing states: cross-fades, layers, additive states, wrap modes, speed and
// the game clock.
#include <cmath>

#include "anim/anim_fixture.h"
#include "platform/core/world.h"

namespace kvtest {
namespace {

using kv::BlendMode;
using kv::WrapMode;

// Each hold clip keeps Arm's x at one value, so x shows the blend directly: 1 for A alone, 3 for B
// alone, and weights in between give values in between.
TEST_F(AnimTest, CrossFadeHandsOverExactlyAtTheFadeLength) {
  anim->AddClip(Hold("A", 1));
  anim->AddClip(Hold("B", 3));
  ASSERT_TRUE(anim->Play("A"));
  Frames(3);
  EXPECT_FLOAT_EQ(ArmX(), 1);

  ASSERT_TRUE(anim->CrossFade("B", 0.3f));
  Advance(0.15);
  // At 0.15 s of 0.3 s both weights are about a half. The split has a loose tolerance because it
  // depends on which frame the time falls in, but the sum is held to 1e-5: weights that drifted
  // from one would pull the pose off the line between the holds.
  EXPECT_NEAR(S("A").weight, 0.5f, 0.02f);
  EXPECT_NEAR(S("A").weight + S("B").weight, 1.0f, 1e-5f);
  EXPECT_NEAR(ArmX(), 2.0f, 0.05f);  // half-way between the two holds

  Advance(0.15);
  // Compared exactly, with no tolerance: the fade has to land on 1 and 0 rather than come close,
  // since a leftover weight would keep A in the blend.
  EXPECT_EQ(S("B").weight, 1.0f);
  EXPECT_EQ(S("A").weight, 0.0f);
  EXPECT_FALSE(anim->IsPlaying("A"));  // faded out, so stopped
  EXPECT_TRUE(anim->IsPlaying("B"));
  EXPECT_FLOAT_EQ(ArmX(), 3);
}

TEST_F(AnimTest, PlayStopsOnlyItsOwnLayerAndHigherLayersOverride) {
  anim->AddClip(Hold("Low", 1));
  anim->AddClip(Hold("LowToo", 2));
  anim->AddClip(Hold("High", 5));
  // The layer is set before Play, because Play stops the other states of its layer: with High
  // still on Low's layer, Low would be stopped.
  S("High").layer = 1;
  anim->Play("Low");
  anim->Play("High");
  EXPECT_TRUE(anim->IsPlaying("Low"));  // another layer
  Frames(1);
  EXPECT_FLOAT_EQ(ArmX(), 5);  // the higher layer at full weight wins

  S("High").weight = 0.5f;
  Frames(1);
  // The upper layer blends from the result below it: 1 + (5 - 1) * 0.5 = 3. With LowToo
  // underneath, the same sum gives 2 + (5 - 2) * 0.5 = 3.5.
  EXPECT_FLOAT_EQ(ArmX(), 3);  // half-way over the layer below

  anim->Play("LowToo");
  EXPECT_FALSE(anim->IsPlaying("Low"));
  EXPECT_TRUE(anim->IsPlaying("High"));
  Frames(1);
  EXPECT_FLOAT_EQ(ArmX(), 3.5f);
}

TEST_F(AnimTest, AdditiveAddsTheChangeFromTheFirstFrameScaledByNormalizedTime) {
  auto base = std::make_shared<kv::AnimClip>("Base", 1.0f, WrapMode::kLoop);
  base->Part("Arm").position.Add(0, {5, 0, 0});
  base->Part("Arm").rotation.Add(0, {0, 90, 0});
  auto lean = std::make_shared<kv::AnimClip>("Lean", 1.0f, WrapMode::kClampForever);
  // The defaults on the clip reach the state made for it, which the layer check below confirms.
  lean->SetStateDefaults(10, BlendMode::kAdditive);
  lean->Part("Arm").position.Add(0, {7, 0, 0}, kv::KeyInterp::kLinear);  // only the change counts
  lean->Part("Arm").position.Add(1, {7, 2, 0}, kv::KeyInterp::kLinear);
  lean->Part("Arm").rotation.Add(0, {0, 0, 0}, kv::KeyInterp::kLinear);
  lean->Part("Arm").rotation.Add(1, {0, 0, 25}, kv::KeyInterp::kLinear);
  anim->AddClip(base);
  anim->AddClip(lean);
  anim->Play("Base");
  kv::AnimationState& l = S("Lean");
  EXPECT_EQ(l.layer, 10);
  l.enabled = true;
  l.weight = 1;

  struct Case {
    float t;
    float y;
    float roll;
  };
  // Halfway through, y gains 2 * 0.5 = 1 and the roll is 12.5, while x stays at Base's 5 since
  // Lean's x is 7 at both keys. The last case goes back to 0 after 1, so an offset that piled up
  // from frame to frame would show.
  for (const Case& c : {Case{0, 0, 0}, Case{0.5f, 1, 12.5f}, Case{1, 2, 25}, Case{0, 0, 0}}) {
    SCOPED_TRACE(c.t);
    l.SetNormalizedTime(c.t);
    Frames(1);
    EXPECT_NEAR(arm->localPosition().x, 5, 1e-5);
    EXPECT_NEAR(arm->localPosition().y, c.y, 1e-5);
    // The lean turns the part about its own forward, after the base pose's yaw.
    const kv::Quat want = kv::math::FromEuler({0, 90, 0}) * kv::math::FromEuler({0, 0, c.roll});
    // A quaternion and its negation are the same rotation, hence the absolute value of the dot
    // product.
    EXPECT_NEAR(std::abs(glm::dot(arm->localRotation(), want)), 1.0f, 1e-5f);
  }
}

TEST_F(AnimTest, WrapModesPastTheEnd) {
  struct Case {
    WrapMode mode;
    float x;  // Arm's x after 1.25 s of a 0 -> 1 slide of 1 s
    bool playing;
  };
  // At 1.25 s the loop is 0.25 into its second pass, and the ping-pong is on its way back at 2 -
  // 1.25 = 0.75.
  const Case cases[] = {{WrapMode::kOnce, 1.0f, false},  // stopped, showing its last frame
                        {WrapMode::kLoop, 0.25f, true},
                        {WrapMode::kPingPong, 0.75f, true},
                        {WrapMode::kClampForever, 1.0f, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(kv::WrapModeName(c.mode));
    anim->Stop();
    // Every pass adds a clip under the same name, so the expectations hold only if the newest one
    // plays.
    anim->AddClip(Slide("S", 0, 1, 1.0f, c.mode));
    anim->Play("S");
    Advance(1.25);
    EXPECT_NEAR(ArmX(), c.x, 1e-3f);
    EXPECT_EQ(anim->IsPlaying("S"), c.playing);
  }
}

TEST_F(AnimTest, SpeedScalesHowLongAClipPlays) {
  anim->AddClip(Slide("S", 0, 1.2f, 1.2f, WrapMode::kOnce));
  // At this speed the 1.2 s clip lasts 0.8 s, which falls between the 47th frame (1.175 s into the
  // clip) and the 49th (1.225 s).
  S("S").speed = 1.5f;
  anim->Play("S");
  Frames(45);  // 0.75 s: 1.125 s into the clip
  EXPECT_NEAR(ArmX(), 1.125f, 1e-4f);
  Frames(2);  // 0.783 s
  EXPECT_TRUE(anim->IsPlaying("S"));
  Frames(2);  // 0.817 s, past 1.2 / 1.5
  EXPECT_FALSE(anim->IsPlaying("S"));
  EXPECT_FLOAT_EQ(ArmX(), 1.2f);
}

TEST_F(AnimTest, AFrozenTimeScaleFreezesThePoseAndTheFades) {
  anim->AddClip(Slide("A", 0, 1));
  anim->AddClip(Hold("B", 4));
  anim->Play("A");
  Advance(0.4);
  world.time().timeScale = 0.000001;  // the pause and crash-alert scales
  anim->CrossFade("B");
  Frames(1);
  // Taken after the first frame of the fade, so the comparison covers only the 240 frames that
  // follow. Those are 4 s of real time but 0.000004 s of game time.
  const float x = ArmX();
  Frames(240);
  EXPECT_NEAR(ArmX(), x, 1e-4f);
  EXPECT_LT(S("B").weight, 1e-4f);
  EXPECT_TRUE(anim->IsPlaying("A"));
}

TEST_F(AnimTest, ATimeSetByCodeIsShownAsSet) {
  anim->AddClip(Slide("S", 0, 1, 1.0f, WrapMode::kClampForever));
  kv::AnimationState& s = S("S");
  anim->Play("S");
  // The slide runs from 0 to 1 in one second, so x equals the normalized time. The values jump
  // backwards as well as forwards, and take in both ends.
  for (float t : {0.5f, 0.0f, 1.0f, 0.25f}) {
    s.SetNormalizedTime(t);
    Frames(1);
    EXPECT_FLOAT_EQ(ArmX(), t);
  }
  Frames(6);  // and runs on from there
  // 0.25 + 6/60 = 0.35: the frame that showed the set time did not advance it first.
  EXPECT_NEAR(ArmX(), 0.35f, 1e-3f);
}

TEST_F(AnimTest, ChannelsNoPlayingStateCurvesGoBackToTheBasePose) {
  auto wave = std::make_shared<kv::AnimClip>("Wave", 1.0f, WrapMode::kLoop);
  wave->Part("Arm/Hand").rotation.Add(0, {0, 0, 40});
  anim->AddClip(Hold("Reach", 2));
  anim->AddClip(wave);
  anim->Play("Reach");
  Frames(1);
  EXPECT_FLOAT_EQ(ArmX(), 2);
  // Wave curves only the hand's rotation, and playing it stops Reach on the same layer, so no
  // state drives Arm's position any more.
  anim->Play("Wave");
  Frames(1);
  EXPECT_FLOAT_EQ(ArmX(), 10);  // the base pose
  EXPECT_NEAR(hand->localEulerAngles().z, 40, 1e-3);

  // With nothing playing, nothing is written: code may pose the parts.
  anim->Stop();
  // -1 is neither the base pose's 10 nor Reach's 2, so a write from either would be noticed.
  arm->SetLocalPosition({-1, 0, 0});
  Frames(2);
  EXPECT_FLOAT_EQ(ArmX(), -1);
}

TEST_F(AnimTest, MissingPartsAreSkippedAndReportedOncePerClip) {
  LogCapture log;
  auto c = Hold("Odd", 3);
  c->Part("Arm/Nope").position.Add(0, {1, 1, 1});
  c->Part("Gone").rotation.Add(0, {0, 10, 0});
  anim->AddClip(c);
  for (int i = 0; i < 3; ++i) {
    anim->Play("Odd");
    Frames(2);
    anim->Stop();
  }
  EXPECT_FLOAT_EQ(ArmX(), 3);
  int lines = 0;
  // Both missing parts must share a single line that also names the clip. Three plays of two
  // frames each must not repeat it.
  for (const std::string& l : log.lines())
    if (l.find("Arm/Nope") != std::string::npos) {
      ++lines;
      EXPECT_NE(l.find("'Odd'"), std::string::npos) << l;
      EXPECT_NE(l.find("'Gone'"), std::string::npos) << l;
    }
  EXPECT_EQ(lines, 1) << log.Joined();

  EXPECT_FALSE(anim->Play("Nothing"));
  EXPECT_FALSE(anim->CrossFade("Nothing"));
  EXPECT_TRUE(log.Contains("no clip 'Nothing'"));
}

}  // namespace
}  // namespace kvtest
