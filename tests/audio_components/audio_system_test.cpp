// The audio service: clips by name, the listener on the ear of the scene,
// and sources set up by a scene file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "audio_fixture.h"
#include "game/audio/synth/synth.h"
#include "platform/audio/dsp/pcm.h"
#include "platform/graphics/components.h"

namespace kvtest {
namespace {

using AudioSystemTest = AudioWorldTest;

void ExpectNear(const kv::Vec3& a, const kv::Vec3& b) {
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
  EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST_F(AudioSystemTest, FindsSynthesizedSoundsByNameAndMissesOnce) {
  const kv::audio::Clip engine = audio.FindClip("engine_loop");
  ASSERT_TRUE(engine.Valid());
  EXPECT_NEAR(engine.Length(), 2.0f, 0.01f);
  EXPECT_EQ(audio.FindClip("engine_loop"), engine) << "made once, then shared";

  LogCapture log;
  EXPECT_FALSE(audio.FindClip("no_such_sound").Valid());
  EXPECT_FALSE(audio.FindClip("no_such_sound").Valid());
  int lines = 0;
  for (const std::string& l : log.lines()) lines += l.find("no_such_sound") != std::string::npos;
  EXPECT_EQ(lines, 1);
}

TEST_F(AudioSystemTest, TheListenerFollowsTheMainCameraUnlessAListenerIsEnabled) {
  world.CreateObject("Side Camera")->AddComponent<kv::Camera>();
  kv::GameObject* cam = world.CreateObject("Main Camera");
  cam->SetTag("MainCamera");
  cam->AddComponent<kv::Camera>();

  for (int step = 0; step < 3; ++step) {
    cam->transform().SetPosition({float(step), 2, -5.0f * float(step)});
    cam->transform().SetEulerAngles({10, 30.0f * float(step), 0});
    Frames(1);
    ExpectNear(audio.device().ListenerPosition(), cam->transform().position());
    ExpectNear(audio.device().ListenerRotation() * kv::math::kForward, cam->transform().forward());
  }

  kv::GameObject* head = world.CreateObject("Rider Head");
  head->transform().SetPosition({40, 1, 40});
  auto* ear = head->AddComponent<kv::AudioListener>();
  Frames(1);
  ExpectNear(audio.device().ListenerPosition(), {40, 1, 40});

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
  std::ofstream(root / "scenes" / "build.json") << R"({"scenes": ["yard"]})";
  std::ofstream(root / "scenes" / "yard.json") << R"({"objects": [
    {"name": "Horn", "position": [3, 0, 4], "components": [{"type": "AudioSource", "fields": {
      "clip": "beep", "loop": true, "volume": 0.25, "spatialBlend": 1, "minDistance": 2, "maxDistance": 40}}]}]})";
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
  EXPECT_NEAR(st.clip.Length(), beep.Seconds(), 1e-3f);
  ExpectNear(st.position, {3, 0, 4});
}

}  // namespace
}  // namespace kvtest
