// Sources, one-shots and the listener, on both backends: the null backend,
// and whatever OpenAL opens (under the test runner that is OpenAL Soft's own
// silent driver; without a device it is the null backend again).
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

#include "audio_test_helpers.h"
#include "platform/audio/audio.h"
#include "platform/audio/openal_frame.h"

namespace kv::audio {
namespace {

using testing::LogCapture;
using testing::Tone;

// Each TEST_P below runs once per backend, with a device of its own built from Settings().
class DeviceTest : public ::testing::TestWithParam<Backend> {
 protected:
  static DeviceSettings Settings() {
    DeviceSettings s;
    s.backend = GetParam();
    // A pool this small lets a test fill it with three one-shots and see what a fourth does.
    s.oneShotVoices = 3;
    return s;
  }

  // Asks the device and not GetParam(), because Auto may have ended up on the null backend, where
  // sleeping would move nothing.
  bool Real() const { return device.ActiveBackend() == Backend::OpenAl; }

  // Moves playback on: the null backend's clock is Update's dt, OpenAL's the wall clock.
  void Advance(float seconds) {
    // Update runs on both backends, but only the real one needs the sleep, since its playback
    // position doesn't follow dt.
    if (Real()) std::this_thread::sleep_for(std::chrono::duration<float>(seconds));
    device.Update(seconds);
  }

  // Checks before each 20 ms step and once more after the last, so a condition met by the final
  // step still counts. The limit adds up the steps asked for, about 150 of them by default; with
  // OpenAL the real wait can be longer.
  template <typename Pred>
  bool WaitFor(Pred pred, float limitSeconds = 3.0f) {
    for (float waited = 0.0f; waited < limitSeconds; waited += 0.02f) {
      if (pred()) return true;
      Advance(0.02f);
    }
    return pred();
  }

  // Declared before the device, so the capture is in place while the device is built and outlives
  // it on teardown.
  LogCapture log;
  Device device{Settings()};
};

TEST_P(DeviceTest, PlaysPausesMutesAndStops) {
  SourceSettings settings;
  settings.volume = 0.5f;
  Source s = device.CreateSource(settings);
  const Clip clip = Tone(2.0f);
  s.SetClip(clip);
  EXPECT_FALSE(s.IsPlaying());

  s.Play();
  SourceState st = s.State();
  EXPECT_TRUE(st.playing);
  EXPECT_EQ(st.clip, clip);
  EXPECT_FLOAT_EQ(st.outputGain, 0.5f);

  // Muted is silent, not stopped.
  s.SetMute(true);
  st = s.State();
  EXPECT_TRUE(st.playing);
  EXPECT_TRUE(st.muted);
  EXPECT_FLOAT_EQ(st.outputGain, 0.0f);
  // Muting brings the output to zero but leaves the set volume alone, which is how unmuting finds
  // 0.5 again.
  EXPECT_FLOAT_EQ(st.volume, 0.5f);
  s.SetMute(false);
  EXPECT_FLOAT_EQ(s.State().outputGain, 0.5f);

  s.Pause();
  EXPECT_FALSE(s.IsPlaying());
  EXPECT_TRUE(s.State().paused);
  // The position is read after pausing, then compared once time has moved on: a pause has to hold
  // it still.
  const float pausedAt = s.Time();
  Advance(0.1f);
  EXPECT_NEAR(s.Time(), pausedAt, 1e-3f);
  s.UnPause();
  EXPECT_TRUE(s.IsPlaying());

  s.Stop();
  EXPECT_FALSE(s.IsPlaying());
  // Unlike Pause, Stop rewinds to the start and gives the voice back.
  EXPECT_FLOAT_EQ(s.Time(), 0.0f);
  EXPECT_EQ(device.PlayingVoices(), 0);
}

TEST_P(DeviceTest, ClipRunsOutUnlessLooped) {
  const Clip blip = Tone(0.05f);
  Source once = device.CreateSource();
  SourceSettings looping;
  looping.loop = true;
  Source looped = device.CreateSource(looping);
  once.SetClip(blip);
  looped.SetClip(blip);
  once.Play();
  looped.Play();

  // Polled rather than slept for exactly 0.05 s, since the moment OpenAL reports the end isn't
  // exact.
  ASSERT_TRUE(WaitFor([&] { return !once.IsPlaying(); }));
  Advance(0.12f);  // a couple more laps of the loop
  EXPECT_TRUE(looped.IsPlaying());
  EXPECT_TRUE(looped.State().loop);
  // The looped position wraps: it stays within the clip's 0.05 s although more than that has been
  // played.
  EXPECT_LT(looped.Time(), blip.Length());
}

TEST_P(DeviceTest, OneShotsOfOneClipPlayTogetherOverTheSourcesClip) {
  Source s = device.CreateSource();
  const Clip own = Tone(2.0f);
  const Clip bang = Tone(2.0f);
  s.SetClip(own);
  s.Play();
  for (int i = 0; i < 3; ++i) s.PlayOneShot(bang);

  SourceState st = s.State();
  EXPECT_EQ(st.oneShotsPlaying, 3);
  EXPECT_EQ(st.oneShotsStarted, 3);
  EXPECT_TRUE(st.playing);
  EXPECT_EQ(st.clip, own);
  // Three one-shots and the source's own clip: the clip's voice doesn't come out of the pool of
  // three.
  EXPECT_EQ(device.PlayingVoices(), 4);

  // The pool holds 3 here: a fourth takes the oldest voice.
  s.PlayOneShot(bang);
  st = s.State();
  // The started count keeps growing while the playing count stays at the size of the pool.
  EXPECT_EQ(st.oneShotsStarted, 4);
  EXPECT_EQ(st.oneShotsPlaying, 3);

  s.Stop();
  st = s.State();
  EXPECT_FALSE(st.playing);
  EXPECT_EQ(st.oneShotsPlaying, 0);
}

TEST_P(DeviceTest, OutOfRangeSettingsAreClampedAndNanIgnored) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    SourceSettings in;
    float volume, pitch, minDistance, maxDistance;
  };
  // The four numbers are the expected volume, pitch, minimum and maximum distance. NaN leaves the
  // default volume of 1, zero pitch rises to 0.01, and a maximum below the minimum of 10 is moved
  // to 10.01, just above it.
  const Case cases[] = {
      {"volume above 1", {.volume = 1.5f}, 1.0f, 1.0f, 1.0f, 500.0f},
      {"negative volume", {.volume = -1.0f}, 0.0f, 1.0f, 1.0f, 500.0f},
      {"NaN volume", {.volume = nan}, 1.0f, 1.0f, 1.0f, 500.0f},
      {"zero pitch", {.pitch = 0.0f}, 1.0f, 0.01f, 1.0f, 500.0f},
      {"max distance under min", {.minDistance = 10.0f, .maxDistance = 5.0f}, 1.0f, 1.0f, 10.0f, 10.01f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Source s = device.CreateSource();
    s.SetClip(Tone(1.0f));
    s.Apply(c.in);
    s.Play();
    const SourceSettings out = s.Settings();
    EXPECT_FLOAT_EQ(out.volume, c.volume);
    EXPECT_FLOAT_EQ(out.pitch, c.pitch);
    EXPECT_FLOAT_EQ(out.minDistance, c.minDistance);
    EXPECT_NEAR(out.maxDistance, c.maxDistance, 1e-4f);
    const SourceState st = s.State();  // what the backend took
    EXPECT_FLOAT_EQ(st.outputGain, c.volume);
    EXPECT_FLOAT_EQ(st.pitch, c.pitch);
  }
}

TEST_P(DeviceTest, DetachedAndOrphanedSourcesAreHarmless) {
  Source detached;
  detached.SetClip(Tone(1.0f));
  detached.Play();
  detached.PlayOneShot(Tone(1.0f));
  EXPECT_FALSE(detached.IsPlaying());

  Source noClip = device.CreateSource();
  noClip.Play();
  noClip.PlayOneShot(Clip{});
  EXPECT_FALSE(noClip.IsPlaying());
  // A null clip isn't counted as a started one-shot.
  EXPECT_EQ(noClip.State().oneShotsStarted, 0);

  // A source that outlives its device carries on in the null backend.
  Source orphan;
  {
    // The inner scope destroys this device while the orphan is still playing, so the calls after
    // it act on a source with no device behind it.
    Device other(Settings());
    orphan = other.CreateSource();
    orphan.SetClip(Tone(2.0f));
    orphan.Play();
  }
  orphan.SetVolume(0.25f);
  orphan.PlayOneShot(Tone(1.0f));
  const SourceState st = orphan.State();
  EXPECT_TRUE(st.playing);
  EXPECT_FLOAT_EQ(st.outputGain, 0.25f);
  EXPECT_EQ(st.oneShotsPlaying, 1);
}

// The second label names what Auto tries for; the run keeps it even when the device falls back to
// the null backend.
INSTANTIATE_TEST_SUITE_P(Backends, DeviceTest, ::testing::Values(Backend::Null, Backend::Auto),
                         [](const ::testing::TestParamInfo<Backend>& param) {
                           return param.param == Backend::Null ? std::string("Null") : std::string("OpenAl");
                         });

TEST(NullBackendTest, PlaybackClockFollowsPitchAndStopsWhileSuspended) {
  LogCapture log;
  DeviceSettings settings;
  settings.backend = Backend::Null;
  Device device(settings);
  EXPECT_EQ(device.ActiveBackend(), Backend::Null);
  Source s = device.CreateSource({.pitch = 2.0f});
  s.SetClip(Tone(1.0f));
  s.Play();

  // At pitch 2 the clip moves twice as fast as the clock: 0.25 s of updates reach 0.5 s.
  device.Update(0.25f);
  EXPECT_NEAR(s.Time(), 0.5f, 1e-4f);
  device.SetSuspended(true);
  // A full second would run past the end of the clip if suspension didn't hold the position.
  device.Update(1.0f);
  EXPECT_NEAR(s.Time(), 0.5f, 1e-4f);
  device.SetSuspended(false);
  device.Update(0.3f);  // 0.6 s of clip at double speed: past the end
  EXPECT_FALSE(s.IsPlaying());
  EXPECT_EQ(device.PlayingVoices(), 0);
}

TEST(OpenAlFrameTest, RightAndForwardSurviveTheHandednessFlip) {
  // OpenAL is right-handed: right = at x up. A point on the listener's right
  // (or ahead of it) in the game frame must come out there in OpenAL's.
  for (float yaw : {0.0f, 90.0f, 180.0f, -45.0f}) {
    SCOPED_TRACE(yaw);
    // The 20 degree tilt applies first, then the yaw, so forward and up both leave the axes and a
    // sign error in either shows up.
    const Quat rot = glm::angleAxis(glm::radians(yaw), math::kUp) * glm::angleAxis(glm::radians(20.0f), math::kRight);
    const detail::AlOrientation o = detail::ToOpenAl(rot);
    const Vec3 alRight = glm::cross(o.at, o.up);
    // Both are unit vectors, so a dot product of 1 means the same direction; a mirrored right
    // would give -1.
    EXPECT_NEAR(glm::dot(alRight, detail::ToOpenAl(rot * math::kRight)), 1.0f, 1e-5f);
    EXPECT_NEAR(glm::dot(o.at, detail::ToOpenAl(rot * math::kForward)), 1.0f, 1e-5f);
    EXPECT_NEAR(glm::dot(o.up, detail::ToOpenAl(rot * math::kUp)), 1.0f, 1e-5f);
  }
}

}  // namespace
}  // namespace kv::audio
