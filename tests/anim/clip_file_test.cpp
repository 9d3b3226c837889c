// Clip files: what a good one reads as, and the message a broken one gives.
#include "platform/anim/clip_file.h"

#include <filesystem>
#include <fstream>
#include <string>

#include "anim/anim_fixture.h"

namespace kvtest {
namespace {

// Parses a text that must be refused and returns the parser's message. The expectation doesn't
// stop the test, so a text that is wrongly accepted is printed and the caller's checks on the
// message still run.
std::string Broken(const std::string& text) {
  std::string error;
  auto set = kv::ParseClipSet(text, "anims/test.json", "test", &error);
  EXPECT_FALSE(set) << text;
  return error;
}

TEST(ClipFile, ReadsKeysInTheirUnits) {
  std::string error;
  auto set = kv::ParseClipSet(R"({"clips": {"Wave": {"length": 2, "wrap": "pingpong", "interp": "linear",
      "layer": 3, "blend": "additive", "parts": {"Arm/Hand": {
        "position": [[0, 0, 1, 0, "smooth"], [2, 0, 3, 0]],
        "rotation": [[0, 0, 0, 0], [1, 0, 90, 0]],
        "scale": [[0, 1, 1, 1]]}}}}})",
                              "anims/test.json", "test", &error);
  // Asserted rather than expected, because the lines below dereference the set.
  ASSERT_TRUE(set) << error;
  auto c = set->Find("Wave");
  ASSERT_TRUE(c);
  EXPECT_EQ(c->length(), 2.0f);
  EXPECT_EQ(c->wrapMode(), kv::WrapMode::kPingPong);
  EXPECT_EQ(c->layer(), 3);
  EXPECT_EQ(c->blendMode(), kv::BlendMode::kAdditive);
  const kv::PartCurves* p = c->FindPart("Arm/Hand");
  ASSERT_TRUE(p);
  // A key's own "smooth" shapes the segment after it: half-way is still half-way, a quarter is not.
  EXPECT_NEAR(p->position.Sample(1).y, 2.0f, 1e-5f);
  // A quarter of the way from 1 to 3 would be 1.5 on a straight line; the smooth start has to lag
  // behind that.
  EXPECT_LT(p->position.Sample(0.5f).y, 1.5f);
  // Rotations are degrees, interpolated as quaternions on the clip's linear default.
  EXPECT_NEAR(kv::math::ToEuler(p->rotation.Sample(0.5f)).y, 45.0f, 1e-3f);
  EXPECT_NEAR(kv::math::ToEuler(p->rotation.Sample(1.7f)).y, 90.0f, 1e-3f);  // held after the last key
  // With a single key at time 0, sampling at 1 gives that key's value.
  EXPECT_EQ(p->scale.Sample(1).x, 1.0f);
}

TEST(ClipFile, BrokenFilesNameTheFileTheClipAndTheField) {
  struct Case {
    const char* text;
    const char* where;  // what the message must name besides the file
  };
  // Key numbers in the messages count from 0. Times 0.5 then 0.2 run backwards, which is blamed on
  // key 1, the later entry; time 1.5 lies beyond the clip's length of 1, so key 0 is named. The
  // two scale cases are a key one number short and a key with a zero on the y axis. The misspelt
  // field sits beside a correct length, so the message must come from the unknown name and not
  // from a missing field.
  const Case cases[] = {
      {R"({"clips": {"Jump": {"parts": {}}}})", "clip 'Jump': field 'length'"},
      {R"({"clips": {"Jump": {"length": -1, "parts": {}}}})", "clip 'Jump': field 'length'"},
      {R"({"clips": {"Jump": {"lenght": 1, "length": 1, "parts": {}}}})", "clip 'Jump': field 'lenght'"},
      {R"({"clips": {"Jump": {"length": 1, "wrap": "bounce", "parts": {}}}})", "clip 'Jump': field 'wrap'"},
      {R"({"clips": {"Jump": {"length": 1, "blend": "mix", "parts": {}}}})", "clip 'Jump': field 'blend'"},
      {R"({"clips": {"Jump": {"length": 1}}})", "clip 'Jump': field 'parts'"},
      {R"({"clips": {"Jump": {"length": 1, "parts": {"Arm": {"rotation": [[0.5, 0, 0, 0], [0.2, 0, 0, 0]]}}}}})",
       "clip 'Jump': part 'Arm': field 'rotation': key 1"},
      {R"({"clips": {"Jump": {"length": 1, "parts": {"Arm": {"position": [[1.5, 0, 0, 0]]}}}}})",
       "clip 'Jump': part 'Arm': field 'position': key 0"},
      {R"({"clips": {"Jump": {"length": 1, "parts": {"Arm": {"scale": [[0, 1, 1]]}}}}})",
       "clip 'Jump': part 'Arm': field 'scale'"},
      {R"({"clips": {"Jump": {"length": 1, "parts": {"Arm": {"scale": [[0, 1, 0, 1]]}}}}})",
       "clip 'Jump': part 'Arm': field 'scale'"},
      {R"({"clips": {"Jump": {"length": 1, "parts": {"Arm": {"position": [[0, 1, 1, 1, "bouncy"]]}}}}})",
       "clip 'Jump': part 'Arm': field 'position'"},
      {R"({"clips": {"Jump": {"length": 1, "parts": {"Arm": {"colour": [[0, 1, 1, 1]]}}}}})",
       "clip 'Jump': part 'Arm': field 'colour'"},
      {R"({"clips": {"Jump": {"length": 1, "parts": {"Arm//Hand": {"position": [[0, 1, 1, 1]]}}}}})",
       "clip 'Jump': part 'Arm//Hand'"},
      {R"({"clips": [1, 2]})", "\"clips\""},
      {R"({"clips": {"Jump": )", "bad JSON"},
  };
  for (const Case& c : cases) {
    const std::string message = Broken(c.text);
    // Searching backwards from position 0 can match only at the very start, so this checks that
    // the message opens with the file path; the clip and field may follow anywhere after it.
    EXPECT_EQ(message.rfind("anims/test.json: ", 0), 0u) << message;
    EXPECT_NE(message.find(c.where), std::string::npos) << message;
  }
}

// Adds nothing to AnimTest, but gives the disk test a suite name of its own along with the
// fixture's world.
class ClipFileOnDisk : public AnimTest {};

TEST_F(ClipFileOnDisk, AnAnimationWithABrokenSetLogsThePathAndPlaysNothing) {
  const TempDir folder("anim");
  const std::string& dir = folder.path();
  ASSERT_FALSE(dir.empty());
  std::filesystem::create_directories(dir + "/anims");
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before Play needs it.
  std::ofstream(dir + "/anims/bad.json") << R"({"clips": {"WIN": {"length": 1, "wrap": "forever", "parts": {}}}})";
  // Must come before Play: the set name "bad" is looked up as anims/bad.json under this root, and
  // the logged path is expected to begin with the same folder.
  world.scenes().SetContentRoot(dir);

  LogCapture log;
  kv::GameObject* o = world.CreateObject("Bike");
  // This local hides the fixture's own anim, which belongs to the Model object; the checks below
  // are about the component on Bike.
  auto* anim = o->AddComponent<kv::Animation>();
  anim->clips = "bad";
  EXPECT_FALSE(anim->Play("WIN"));
  EXPECT_TRUE(log.Contains(dir + "/anims/bad.json: clip 'WIN': field 'wrap'")) << log.Joined();
}

}  // namespace
}  // namespace kvtest
