// AudioSource through the component: what the fields and calls do to the
// voice, and the component's life (disable, deactivate, destroy).
#include <gtest/gtest.h>

#include "audio_fixture.h"

namespace kvtest {
namespace {

using AudioSourceTest = AudioWorldTest;

// Mute, pause and stop are checked in turn on one voice, because each leaves the play position in
// a different state: running on, frozen, or back at zero.
TEST_F(AudioSourceTest, PlaysPausesMutesAndStopsThroughTheComponent) {
  kv::AudioSource* s = MakeSource("Horn", "boost");  // 0.9 s
  EXPECT_FALSE(s->isPlaying());

  s->volume = 0.5f;
  s->pitch = 1.5f;
  // No frame runs between Play and State, so the volume and pitch seen below can only have been
  // read by Play itself.
  s->Play();  // takes the fields set just before
  EXPECT_TRUE(s->isPlaying());
  kv::audio::SourceState st = s->State();
  EXPECT_EQ(st.clip.Name(), "boost");
  EXPECT_FLOAT_EQ(st.volume, 0.5f);
  EXPECT_FLOAT_EQ(st.pitch, 1.5f);

  // Fields set between calls reach the voice at the end of the frame.
  s->mute = true;
  Frames(6);
  st = s->State();
  EXPECT_TRUE(st.playing) << "muted plays on, silently";
  EXPECT_TRUE(st.muted);
  EXPECT_FLOAT_EQ(st.outputGain, 0.0f);
  // The position has moved past 0.1 s while the output gain is zero, so muting acts on the gain
  // and not on the clock of the clip.
  EXPECT_GT(s->clipTime(), 0.1f);

  s->Pause();
  // Taken after Pause, so the six frames that follow must leave it exactly where it was.
  const float pausedAt = s->clipTime();
  Frames(6);
  EXPECT_FALSE(s->isPlaying());
  EXPECT_TRUE(s->State().paused);
  EXPECT_FLOAT_EQ(s->clipTime(), pausedAt);
  s->UnPause();
  EXPECT_TRUE(s->isPlaying());

  s->Stop();
  EXPECT_FALSE(s->isPlaying());
  // Unlike Pause, Stop rewinds the clip and gives up the voice.
  EXPECT_FLOAT_EQ(s->clipTime(), 0.0f);
  EXPECT_EQ(Voices(), 0);
}

// Both sources play the same short clip and differ only in `loop`, so the flag alone decides which
// one is still playing after 30 frames.
TEST_F(AudioSourceTest, OnlyALoopingSourceOutlastsItsClip) {
  kv::AudioSource* once = MakeSource("Once", "ui_click");  // 0.045 s
  kv::AudioSource* looped = MakeSource("Looped", "ui_click");
  looped->loop = true;
  once->Play();
  looped->Play();
  Frames(30);
  EXPECT_FALSE(once->isPlaying());
  EXPECT_TRUE(looped->isPlaying());
  // The clip time of a loop wraps at the clip's end instead of adding up over the laps, so it
  // stays below 0.045 s.
  EXPECT_LT(looped->clipTime(), 0.045f);
}

// Nothing calls Play here: waking, and later enabling, must each start the clip at once, without a
// frame in between.
TEST_F(AudioSourceTest, PlayOnAwakePlaysWhenEnabledAndAgainWhenReEnabled) {
  kv::AudioSource* s = MakeSource("Jingle", "boost", /*playOnAwake=*/true);
  EXPECT_TRUE(s->isPlaying());
  s->SetEnabled(false);
  EXPECT_FALSE(s->isPlaying());
  s->SetEnabled(true);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_TRUE(s->State().clip.Valid());
}

// Every way of going silent gets a fresh source with two voices, its own clip and a one-shot,
// since both kinds have to end.
TEST_F(AudioSourceTest, ADisabledDeactivatedOrDestroyedSourceFallsSilent) {
  enum class How { kDisable, kDeactivate, kDestroyComponent, kDestroyObject };
  for (How how : {How::kDisable, How::kDeactivate, How::kDestroyComponent, How::kDestroyObject}) {
    SCOPED_TRACE(static_cast<int>(how));
    kv::AudioSource* s = MakeSource("Engine", "engine_loop");
    // Looping keeps the engine from ending by itself, so silence later on comes from the step
    // under test.
    s->loop = true;
    s->Play();
    s->PlayOneShot("crash");
    Frames(1);
    // Fatal on purpose: a count of zero further down proves nothing unless both voices were
    // sounding first.
    ASSERT_EQ(Voices(), 2);
    switch (how) {
      case How::kDisable:
        s->SetEnabled(false);
        break;
      case How::kDeactivate:
        s->gameObject().SetActive(false);
        break;
      case How::kDestroyComponent:
        world.Destroy(s);
        break;
      case How::kDestroyObject:
        world.Destroy(&s->gameObject());
        break;
    }
    Frames(1);
    EXPECT_EQ(Voices(), 0);
    // Only in these two cases does the component still exist. After either kind of destroy, `s`
    // must not be touched again.
    if (how == How::kDisable || how == How::kDeactivate) {
      EXPECT_FALSE(s->isPlaying());
      s->Play();  // an inactive source does not start
      EXPECT_FALSE(s->isPlaying());
      // Clears the object away so that the next pass starts from no voices and its count of two
      // holds.
      world.Destroy(&s->gameObject());
      Frames(1);
    }
  }
}

TEST_F(AudioSourceTest, ThreeOneShotsAtOnceAllPlay) {
  // The source has no clip of its own, so each one-shot has to find its sound from the name it is
  // given.
  kv::AudioSource* s = MakeSource("Pickup", "");
  s->PlayOneShot("boost");
  s->PlayOneShot("crash", 0.5f);
  s->PlayOneShot("countdown_go");
  const kv::audio::SourceState st = s->State();
  EXPECT_EQ(st.oneShotsStarted, 3);
  EXPECT_EQ(st.oneShotsPlaying, 3);
  EXPECT_FALSE(st.playing) << "one-shots leave the source's own clip alone";
  EXPECT_EQ(Voices(), 3);
}

TEST_F(AudioSourceTest, ASpatialSourceSoundsFromWhereItsObjectIs) {
  kv::AudioSource* s = MakeSource("Bike", "engine_loop");
  s->spatialBlend = 1;
  s->loop = true;
  s->Play();
  kv::Transform* parent = &world.CreateObject("Trailer")->transform();
  s->transform().SetParent(parent);
  s->transform().SetLocalPosition({0, 1, 2});
  // The parent moves after Play, so the voice must follow the object. With no rotation or scale
  // the world position is {10, 0, -5} + {0, 1, 2} = {10, 1, -3}.
  parent->SetPosition({10, 0, -5});
  Frames(1);
  const kv::audio::SourceState st = s->State();
  EXPECT_TRUE(st.spatial);
  EXPECT_NEAR(st.position.x, 10.0f, 1e-4f);
  EXPECT_NEAR(st.position.y, 1.0f, 1e-4f);
  EXPECT_NEAR(st.position.z, -3.0f, 1e-4f);
}

// Services are torn down before the world: a source left over must not
// crash, and starts nothing new.
using AudioSourceLifetimeTest = WorldTest;

TEST_F(AudioSourceLifetimeTest, ASourceOutlivingItsSystemIsHarmless) {
  kv::AudioSource* s = nullptr;
  {
    // The inner scope ends the audio system while `world` still owns the source. The system is
    // taken out of the world before it is destroyed, so the world keeps no pointer to it.
    kv::AudioSystem audio(NullAudio());
    world.AddSubsystem(&audio);
    s = world.CreateObject("Horn")->AddComponent<kv::AudioSource>();
    s->clip = "ui_click";
    s->Play();
    world.RemoveSubsystem(&audio);
  }
  // Naming another clip makes a late start visible: had Play taken effect, State would report
  // "crash" and not the last clip that really played.
  s->clip = "crash";
  s->Play();
  s->PlayOneShot("boost");
  world.Frame(1.0 / 60);
  EXPECT_EQ(s->State().clip.Name(), "ui_click");
  EXPECT_EQ(s->State().oneShotsStarted, 0);
}

}  // namespace
}  // namespace kvtest
