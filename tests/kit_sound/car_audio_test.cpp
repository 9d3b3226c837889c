// The bike sound on whole bikes: pitch and volume from the bike's state, the
// skid from its slip, the game's mute rule and the player's skid time.
#include "game/vehicles/kit/car_audio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "audio_components/audio_fixture.h"
#include "game/state/constant_init.h"
#include "game/state/monitor_state.h"

namespace kvtest {

// Stands in for the player's controls: only its type name counts.
class CarUserControl : public kv::Component {
  KV_COMPONENT(CarUserControl)
};

namespace {

using kelvane::CarAudio;
using kelvane::EngineSoundInput;
using kelvane::MonitorState;

// Feeds the bike sound what a test wants.
class FakeBike : public kv::Component, public kelvane::EngineSoundSource {
  KV_COMPONENT(FakeBike)
 public:
  // A standing bike with idle revs and no slip; tests change single fields and the sound picks
  // them up in later frames.
  EngineSoundInput input{.speed = 0, .topSpeed = 40, .revs = 0, .throttle = 0, .forwardSlip = 0, .sidewaysSlip = 0};
  EngineSoundInput EngineSound() const override { return input; }
};

class CarAudioTest : public AudioWorldTest {
 protected:
  struct Bike {
    FakeBike* feed;
    CarAudio* sound;
  };
  // The style is set before the first frame runs because the sound starts up in that frame. The
  // feed is also in place by then, and the CarUserControl is what marks the player's bike.
  Bike MakeBike(const std::string& name, bool player, int32_t style = kelvane::EngineSoundStyle::kSingleClip) {
    kv::GameObject* o = world.CreateObject(name);
    auto* feed = o->AddComponent<FakeBike>();
    if (player) o->AddComponent<CarUserControl>();
    auto* sound = o->AddComponent<CarAudio>();
    sound->engineSoundStyle = style;
    Frames(1);  // starts
    return {feed, sound};
  }
  // The sideways slide that asks for this skid volume under the default settings, m/s.
  static float SlideFor(float volume) {
    // Built only to read the default settings, so the slide follows them if they are retuned.
    CarAudio d;
    // A volume of 0 gives the speed where the skid starts, 1 the speed where it is at its loudest,
    // and 0.5 the point halfway.
    return d.skidSidewaysStart + volume * (d.skidSidewaysFull - d.skidSidewaysStart);
  }
};

TEST_F(CarAudioTest, EnginePitchRisesWithSpeedWithinItsRange) {
  Bike bike = MakeBike("Bike", true);
  const CarAudio& c = *bike.sound;
  ASSERT_NE(c.engineSource(), nullptr);
  EXPECT_TRUE(c.engineSource()->isPlaying());
  EXPECT_TRUE(c.engineSource()->State().loop);
  EXPECT_TRUE(c.engineSource()->State().spatial);
  EXPECT_NEAR(c.enginePitch(), c.lowPitchMin, 1e-4f) << "standing, idle revs";

  bike.feed->input.revs = 0.5f;
  // Lets the pitch settle at these revs first, so that the rise measured below comes from speed
  // alone.
  Frames(60);
  const float standing = c.enginePitch();
  float last = standing;
  for (int i = 0; i <= 120; ++i) {  // 0 to 1.5 x top speed over 2 s, the revs held
    // Reaches the top speed of 40 at i = 80; the last 40 steps go past it, where the pitch may
    // level off but not fall.
    bike.feed->input.speed = 60.0f * float(i) / 120.0f;
    Frames(1);
    ASSERT_GE(c.enginePitch(), last - 1e-5f) << "frame " << i;
    last = c.enginePitch();
  }
  EXPECT_GT(last - standing, 0.5f * (c.highPitchMax - c.lowPitchMin)) << "speed drives most of the range";
  bike.feed->input.revs = 1;
  Frames(60);
  EXPECT_NEAR(c.enginePitch(), c.highPitchMax, 0.01f);
  EXPECT_FLOAT_EQ(c.engineSource()->State().pitch, c.enginePitch()) << "the voice plays at that pitch";

  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Values far out of range, a top speed of zero that a speed ratio would divide by, and NaN in
  // each field.
  const std::vector<EngineSoundInput> wild = {
      {.speed = -300, .topSpeed = 40, .revs = 7, .throttle = 2, .forwardSlip = 0, .sidewaysSlip = 0},
      {.speed = 500, .topSpeed = 0, .revs = -3, .throttle = -1, .forwardSlip = 0, .sidewaysSlip = 0},
      {.speed = nan, .topSpeed = nan, .revs = nan, .throttle = nan, .forwardSlip = nan, .sidewaysSlip = nan},
  };
  for (const EngineSoundInput& in : wild) {
    bike.feed->input = in;
    for (int i = 0; i < 30; ++i) {
      Frames(1);
      // Checked in each frame, so values passed on the way count too. A NaN pitch would also fail,
      // as comparisons with NaN are false.
      ASSERT_GE(c.enginePitch(), c.lowPitchMin);
      ASSERT_LE(c.enginePitch(), c.highPitchMax);
    }
  }
}

TEST_F(CarAudioTest, EngineVolumeRisesWithThrottle) {
  Bike bike = MakeBike("Bike", false);
  bike.feed->input.throttle = 1;
  Frames(90);
  EXPECT_NEAR(bike.sound->engineSource()->State().volume, bike.sound->fullThrottleVolume, 0.01f);
  // Back to no throttle from full, so the volume has to come down as well as go up.
  bike.feed->input.throttle = 0;
  Frames(90);
  EXPECT_NEAR(bike.sound->engineSource()->State().volume, bike.sound->idleVolume, 0.01f);
}

TEST_F(CarAudioTest, SkidVolumeFollowsTheHardestSlip) {
  Bike bike = MakeBike("Bike", false);
  kv::AudioSource* skid = bike.sound->skidSource();
  ASSERT_NE(skid, nullptr);
  EXPECT_EQ(skid->State().clip.Name(), "skid_loop");
  EXPECT_TRUE(skid->isPlaying());
  struct Case {
    float forwardSlip;   // share of traction lost
    float sidewaysSlip;  // m/s
    float volume;
  };
  // The louder of the two slips wins and they don't add up: forward 0.45 alone gives 0.5 and
  // sideways 4 gives 1, so together they give 1. Negative slips count by their size. The final row
  // follows full volume, so the skid must fade out again.
  const Case cases[] = {
      {0, 0, 0},     {0.1f, 0.5f, 0}, {0.45f, 0, 0.5f}, {0, 2.5f, 0.5f}, {0.45f, 4, 1},
      {-0.7f, 0, 1}, {0, -6, 1},      {1, 9, 1},        {0, 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "forward " << k.forwardSlip << " sideways " << k.sidewaysSlip);
    bike.feed->input.forwardSlip = k.forwardSlip;
    bike.feed->input.sidewaysSlip = k.sidewaysSlip;
    // A second per row, enough for the volume to settle at its new level.
    Frames(60);
    EXPECT_NEAR(skid->State().volume, k.volume, 0.01f);
  }
}

TEST_F(CarAudioTest, BikeSoundsAreMutedByPauseResultsAndEffectsOff) {
  Bike player = MakeBike("Player", true);
  Bike rival = MakeBike("Rival", false);
  struct Case {
    bool gamePaused;
    int32_t gameState;
    int32_t gameStatus;
    int32_t isEffectsOn;
    bool muted;
  };
  // The rows change one value at a time around a playing state of 0, 3, 1. Game states 1 and 2
  // mute while negative ones don't; statuses 20 and 25 sit on either side of the muting range 21
  // to 24; effects mute at 2, but not at 0 or 1.
  const Case cases[] = {
      {false, -1, 0, 0, false}, {false, 0, 3, 1, false},    {true, 0, 3, 1, true},      {false, 1, 3, 1, true},
      {false, 2, 3, 1, true},   {false, -200, 3, 1, false}, {false, -100, 3, 1, false}, {false, 0, 10, 1, true},
      {false, 0, 21, 1, true},  {false, 0, 22, 1, true},    {false, 0, 23, 1, true},    {false, 0, 24, 1, true},
      {false, 0, 20, 1, false}, {false, 0, 25, 1, false},   {false, 0, 100, 1, false},  {false, 0, 3, 2, true},
      {false, 0, 3, 0, false},  {false, -1, 2, 1, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "paused " << k.gamePaused << " state " << k.gameState << " status "
                                    << k.gameStatus << " effects " << k.isEffectsOn);
    // These are statics that keep the last row's values, so each row sets all four.
    kelvane::Constant_Init::gamePaused = k.gamePaused;
    kelvane::Constant_Init::gameState = k.gameState;
    MonitorState::gameStatus = k.gameStatus;
    MonitorState::isEffectsOn = k.isEffectsOn;
    // One frame is enough: muting is immediate, unlike the gradual volume changes above.
    Frames(1);
    EXPECT_EQ(kelvane::BikeSoundsMuted(), k.muted);
    // The rule holds for the player and the rival alike, and for both of a bike's sources.
    for (const Bike& b : {player, rival})
      for (kv::AudioSource* s : {b.sound->engineSource(), b.sound->skidSource()}) {
        const kv::audio::SourceState st = s->State();
        EXPECT_EQ(st.muted, k.muted) << s->gameObject().name() << " " << st.clip.Name();
        EXPECT_TRUE(st.playing) << "muted, not stopped";
      }
  }
}

TEST_F(CarAudioTest, SkidTimeCountsOnlyAboveNinetyOnThePlayersSingleClipBike) {
  struct Case {
    const char* what;
    bool player;
    int32_t style;
    float skidVolume;
    bool counts;
  };
  const Case cases[] = {
      {"player sliding hard", true, kelvane::EngineSoundStyle::kSingleClip, 1.0f, true},
      {"player just under 0.9", true, kelvane::EngineSoundStyle::kSingleClip, 0.88f, false},
      {"rival sliding hard", false, kelvane::EngineSoundStyle::kSingleClip, 1.0f, false},
      {"player, four-clip engine", true, kelvane::EngineSoundStyle::kFourClip, 1.0f, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // Leaves an old value behind on purpose, to show that start-up clears it.
    MonitorState::skidTime = 7;  // left over from the last race
    MonitorState::currentSkidSecondsCount = 0;
    Bike bike = MakeBike(k.what, k.player, k.style);
    EXPECT_FLOAT_EQ(MonitorState::skidTime, 0) << "a bike's sound starting up zeroes it";

    bike.feed->input.sidewaysSlip = SlideFor(k.skidVolume);
    Frames(150);  // 2.5 s
    if (!k.counts) {
      EXPECT_FLOAT_EQ(MonitorState::skidTime, 0);
      EXPECT_EQ(MonitorState::currentSkidSecondsCount, 0);
    } else {
      // All but the moment the skid takes to swell past 0.9.
      EXPECT_GT(MonitorState::skidTime, 2.2f);
      // No more than the time that has passed; the small extra allows for adding up 150 float
      // frame times.
      EXPECT_LE(MonitorState::skidTime, 2.5f + 1e-4f);
      // Between 2.2 and 2.5 seconds have counted, and the part after the whole second is dropped:
      // 2 * 1000.
      EXPECT_EQ(MonitorState::currentSkidSecondsCount, 2000) << "whole seconds, in milliseconds";
      bike.feed->input.sidewaysSlip = 0;
      // The first 30 frames let the skid fade below 0.9, where a little more time may still count;
      // the next 30 must add nothing.
      Frames(30);
      const float after = MonitorState::skidTime;
      Frames(30);
      EXPECT_FLOAT_EQ(MonitorState::skidTime, after) << "gripping again: the count stops";
    }
    // The cases share one world and one skidTime, so the old bike goes before the next one is
    // made.
    world.Destroy(&bike.sound->gameObject());
    Frames(1);
  }
}

// The bike slides at full volume for a second before it gets the controls. The skid has no
// swelling left to do, so all 60 frames after that count and the result is a full 1.0 second.
TEST_F(CarAudioTest, SkidTimeStartsCountingOnceTheBikeGetsThePlayersControls) {
  Bike bike = MakeBike("Bike", false);
  bike.feed->input.forwardSlip = 1;
  Frames(60);
  EXPECT_FLOAT_EQ(MonitorState::skidTime, 0);
  bike.sound->gameObject().AddComponent<CarUserControl>();
  Frames(60);
  EXPECT_NEAR(MonitorState::skidTime, 1.0f, 1e-3f);
}

TEST_F(CarAudioTest, ABikeWithoutAFeedIdlesAndADestroyedBikeFallsSilent) {
  kv::GameObject* o = world.CreateObject("Bare");
  auto* sound = o->AddComponent<CarAudio>();
  Frames(30);
  EXPECT_NEAR(sound->enginePitch(), sound->lowPitchMin, 1e-4f);
  EXPECT_FLOAT_EQ(sound->skidSource()->State().volume, 0);
  // One voice for the engine and one for the skid, which holds its voice even at volume 0.
  EXPECT_EQ(Voices(), 2);

  // Disabling must give up both voices, and enabling must bring both back without a new component.
  sound->SetEnabled(false);
  Frames(1);
  EXPECT_EQ(Voices(), 0);
  sound->SetEnabled(true);
  Frames(1);
  EXPECT_EQ(Voices(), 2);

  // Destroyed while both voices are playing, so the sound has to release them on its way out.
  world.Destroy(o);
  Frames(1);
  EXPECT_EQ(Voices(), 0);
}

}  // namespace
}  // namespace kvtest
