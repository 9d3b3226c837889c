// The audio service: clips by name, the listener on the ear of the scene,
// and sources set up by a scene file.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "audio_fixture.h"
#include "game/audio/synth/synth.h"
#include "platform/audio/dsp/pcm.h"
#include "platform/audio/generated_sounds.h"
#include "platform/graphics/components.h"

namespace kvtest {
namespace {

using AudioSystemTest = AudioWorldTest;

// Compares axis by axis with a small tolerance, because rotated directions and parented positions
// carry rounding errors.
void ExpectNear(const kv::Vec3& a, const kv::Vec3& b) {
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
  EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST_F(AudioSystemTest, FindsSynthesizedSoundsByNameAndMissesOnce) {
  const kv::audio::Clip engine = audio.FindClip("engine_loop");
  ASSERT_TRUE(engine.Valid());
  EXPECT_NEAR(engine.Length(), 2.0f, 0.01f);
  // Compares the clip handles themselves, so a second clip with equal samples would not be what
  // "shared" means here.
  EXPECT_EQ(audio.FindClip("engine_loop"), engine) << "made once, then shared";

  // Capturing starts only after the successful lookups, so their log lines stay out of it.
  LogCapture log;
  EXPECT_FALSE(audio.FindClip("no_such_sound").Valid());
  EXPECT_FALSE(audio.FindClip("no_such_sound").Valid());
  int lines = 0;
  // Counts only lines that mention the missing name, so unrelated logging cannot upset the result.
  // Two failed lookups must give one line: the miss is remembered.
  for (const std::string& l : log.lines()) lines += l.find("no_such_sound") != std::string::npos;
  EXPECT_EQ(lines, 1);
}

TEST_F(AudioSystemTest, TheListenerFollowsTheMainCameraUnlessAListenerIsEnabled) {
  // This camera is created first and has no tag, so a listener that simply took the first camera
  // would fail the checks below.
  world.CreateObject("Side Camera")->AddComponent<kv::Camera>();
  kv::GameObject* cam = world.CreateObject("Main Camera");
  cam->SetTag("MainCamera");
  cam->AddComponent<kv::Camera>();

  for (int step = 0; step < 3; ++step) {
    // Position and yaw both change on each step. The last one, step 2, puts the camera at {2, 2,
    // -10} with a yaw of 60°, so a listener placed only once would be caught.
    cam->transform().SetPosition({float(step), 2, -5.0f * float(step)});
    cam->transform().SetEulerAngles({10, 30.0f * float(step), 0});
    Frames(1);
    ExpectNear(audio.device().ListenerPosition(), cam->transform().position());
    // Turning the forward axis compares where the ear points. Comparing quaternion components
    // could fail on equal rotations, since q and -q turn a vector alike.
    ExpectNear(audio.device().ListenerRotation() * kv::math::kForward, cam->transform().forward());
  }

  kv::GameObject* head = world.CreateObject("Rider Head");
  head->transform().SetPosition({40, 1, 40});
  // The main camera stays enabled, so this shows that an enabled listener takes precedence over
  // it.
  auto* ear = head->AddComponent<kv::AudioListener>();
  Frames(1);
  ExpectNear(audio.device().ListenerPosition(), {40, 1, 40});

  // Disabling is enough to hand the ear back to the camera; the component does not have to be
  // removed.
  ear->SetEnabled(false);
  Frames(1);
  ExpectNear(audio.device().ListenerPosition(), cam->transform().position());
}

// A scene file's source, with a clip from the content's audio folder.
TEST_F(AudioSystemTest, ASceneSourcePlaysAFileClipOnAwake) {
  namespace fs = std::filesystem;
  const TempDir folder("audio-scene");
  const fs::path root = folder.path();
  fs::create_directories(root / "scenes");
  fs::create_directories(root / "audio");
  // The build list names the scene, and Load below asks for it by that same name.
  std::ofstream(root / "scenes" / "build.json") << R"({"scenes": ["yard"]})";
  // The clip is given as "beep", without folder or extension. No `playOnAwake` is set, so the
  // source starts through the component's default.
  std::ofstream(root / "scenes" / "yard.json") << R"({"objects": [
    {"name": "Horn", "position": [3, 0, 4], "components": [{"type": "AudioSource", "fields": {
      "clip": "beep", "loop": true, "volume": 0.25, "spatialBlend": 1, "minDistance": 2, "maxDistance": 40}}]}]})";
  // The tick is shorter than the frames run below, so the source is still playing then only
  // because the scene sets `loop`.
  kv::audio::dsp::Pcm beep = kelvane::synth::CountdownTick();
  ASSERT_TRUE(kv::audio::dsp::WriteWav((root / "audio" / "beep.wav").string(), beep));

  ASSERT_TRUE(world.scenes().SetContentRoot(root.string())) << world.scenes().lastError();
  ASSERT_TRUE(world.scenes().Load("yard")) << world.scenes().lastError();
  Frames(20);
  auto* horn = world.Find("Horn")->GetComponent<kv::AudioSource>();
  ASSERT_NE(horn, nullptr);
  const kv::audio::SourceState st = horn->State();
  EXPECT_TRUE(st.playing);
  EXPECT_TRUE(st.loop);
  EXPECT_TRUE(st.spatial);
  EXPECT_FLOAT_EQ(st.volume, 0.25f);
  // The length matches the samples written above, which shows that the clip came from the WAV file
  // in the audio folder.
  EXPECT_NEAR(st.clip.Length(), beep.Seconds(), 1e-3f);
  ExpectNear(st.position, {3, 0, 4});
}


// Generated sounds on a sound device (OpenAL's null driver here): a kept one
// is made once for the process; one that is not lives only while held.
class GeneratedSoundLife : public WorldTest {
 protected:
  // Members are built before this body runs, so `audio` is complete when the world gets its
  // address. The destructor body likewise removes it before the member is destroyed.
  GeneratedSoundLife() { world.AddSubsystem(&audio); }
  ~GeneratedSoundLife() override { world.RemoveSubsystem(&audio); }

  // Registers a one-second tone under a name of this test's own; `makes`
  // counts how often it is made.
  static std::string Register(const std::string& name, bool keep, bool atLaunch, std::atomic<int>& makes) {
    // The registered function keeps a reference to `makes`, so the counter has to outlive the test
    // body; callers pass a static one. It is atomic because the sound may be made on another
    // thread.
    kv::audio::RegisterGeneratedSound({.name = name,
                                       .shape = [] { return kv::audio::dsp::Shape{44100, 1, false}; },
                                       .make = [&makes] {
                                         ++makes;
                                         kv::audio::dsp::Pcm pcm;
                                         pcm.samples.resize(44100);
                                         // A plain sine of about 440 Hz: 0.0627 × 44100 / 2π ≈
                                         // 440. It depends on nothing but the index, so making it
                                         // again gives identical samples.
                                         for (size_t i = 0; i < pcm.samples.size(); ++i)
                                           pcm.samples[i] = 0.5f * std::sin(0.0627f * float(i));
                                         return pcm;
                                       },
                                       .keep = keep,
                                       .atLaunch = atLaunch});
    return name;
  }
  // The source is inactive while its fields are set, so on waking it already sees the clip name
  // and that it should not play.
  kv::AudioSource* MakeSourceOf(const std::string& clip) {
    kv::GameObject* o = world.CreateObject("Source");
    o->SetActive(false);
    auto* s = o->AddComponent<kv::AudioSource>();
    s->clip = clip;
    s->playOnAwake = false;
    o->SetActive(true);
    return s;
  }
  // Frames until Prefetch says the clip is made (bounded: the maker is another thread).
  bool FramesUntilMade(const std::string& name) {
    // Prefetch both asks for the clip and reports on it, so polling also starts the work. The
    // sleep gives the other thread real time; 2000 rounds of 2 ms allow at least 4 s before giving
    // up.
    for (int i = 0; i < 2000; ++i) {
      if (audio.Prefetch(name)) return true;
      Frames(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }

  kv::AudioSystem audio{kv::AudioSettings{}};
};

// The clip has three holders in turn to let go: source `a`, source `b` and the local `first`. Its
// samples may vanish only after the last of them.
TEST_F(GeneratedSoundLife, ASongLivesWhileASourceHoldsItAndIsMadeAgainTheSame) {
  ASSERT_EQ(audio.device().ActiveBackend(), kv::audio::Backend::OpenAl);
  static std::atomic<int> makes{0};
  const std::string song = Register("test_song_let_go", /*keep=*/false, /*atLaunch=*/false, makes);
  kv::AudioSource* a = MakeSourceOf(song);
  kv::AudioSource* b = MakeSourceOf(song);
  ASSERT_TRUE(FramesUntilMade(song)) << "a source waking prefetches its clip";
  a->Play();
  b->Play();
  kv::audio::Clip first = a->State().clip;
  ASSERT_TRUE(first.Valid());
  EXPECT_EQ(b->State().clip, first) << "one clip for every holder";
  // The samples are copied into a vector of the test's own, so they can be compared later without
  // keeping the clip alive.
  const std::vector<std::int16_t> samples(first.Samples().begin(), first.Samples().end());
  // A weak handle watches the clip without counting as a holder.
  const kv::audio::WeakClip weak(first);
  EXPECT_EQ(makes, 1);

  // Clearing the name does not release the clip by itself here; the test gives the source a frame
  // to notice the change.
  a->clip.clear();
  Frames(1);
  EXPECT_TRUE(weak.Lock().Valid()) << "still held by the other source";
  b->clip.clear();
  Frames(1);
  EXPECT_TRUE(weak.Lock().Valid()) << "the test's own copy holds it";
  // This is the last strong handle, so the clip goes at once and no frame is needed.
  first = {};
  EXPECT_FALSE(weak.Lock().Valid()) << "nobody holds the song: its samples are gone";

  // False means that the song is not ready yet; the call also queues it to be made.
  EXPECT_FALSE(audio.Prefetch(song));
  audio.Prefetch(song);  // asked again, while queued or made: made once
  ASSERT_TRUE(FramesUntilMade(song));
  a->clip = song;
  a->Play();
  const kv::audio::Clip again = a->State().clip;
  ASSERT_TRUE(again.Valid());
  EXPECT_TRUE(a->isPlaying());
  // One making for each life of the song: the repeated requests above did not add a third.
  EXPECT_EQ(makes, 2);
  // The form of std::equal with both end iterators also fails if the lengths differ.
  EXPECT_TRUE(std::equal(samples.begin(), samples.end(), again.Samples().begin(), again.Samples().end()));
}

// No source is involved: the audio system itself holds a song that was made ahead, until someone
// takes it or LetGo drops it.
TEST_F(GeneratedSoundLife, ASongMadeAheadAndLetGoUnheardIsNotKept) {
  static std::atomic<int> makes{0};
  const std::string song = Register("test_song_made_ahead", /*keep=*/false, /*atLaunch=*/false, makes);
  ASSERT_TRUE(FramesUntilMade(song));
  EXPECT_TRUE(audio.Prefetch(song)) << "held for whoever asks next";
  EXPECT_EQ(makes, 1);
  audio.LetGo(song);  // a race opened straight from launch: the menu's song is not needed
  EXPECT_FALSE(audio.Prefetch(song)) << "let go: made again when wanted";
  ASSERT_TRUE(FramesUntilMade(song));
  // FindClip hands out the song just made ahead, which is why the count below is two and not
  // three.
  EXPECT_TRUE(audio.FindClip(song).Valid());
  EXPECT_EQ(makes, 2);
}

TEST_F(GeneratedSoundLife, AKeptSoundIsMadeOnceWhoeverLetsGo) {
  static std::atomic<int> makes{0};
  const std::string effect = Register("test_effect_kept", /*keep=*/true, /*atLaunch=*/false, makes);
  kv::audio::WeakClip weak;
  {
    // The handle lives only in this block, so afterwards the weak one can lock only if the system
    // keeps the sound itself.
    const kv::audio::Clip clip = audio.FindClip(effect);
    ASSERT_TRUE(clip.Valid());
    weak = kv::audio::WeakClip(clip);
  }
  EXPECT_TRUE(weak.Lock().Valid());
  EXPECT_TRUE(audio.Prefetch(effect));
  // For a kept sound LetGo changes nothing: the next lookup gives the same clip, and `makes` stays
  // at one.
  audio.LetGo(effect);
  EXPECT_EQ(audio.FindClip(effect), weak.Lock());
  EXPECT_EQ(makes, 1);
  // True means that there is nothing to wait for, so a loop polling an unknown name ends at once
  // instead of running to its limit.
  EXPECT_TRUE(audio.Prefetch("no_such_sound_anywhere")) << "not generated: nothing to make ahead";
}

}  // namespace
}  // namespace kvtest
