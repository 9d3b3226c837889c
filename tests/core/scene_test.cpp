// Scene files: loading, replacing, adding on top, survivors, templates and
// the messages of broken files.
#include <gtest/gtest.h>

#include "core/probe.h"
#include "platform/core/world.h"
#include "support/harness.h"

namespace kvtest {
namespace {

// Holds one field for each kind of value the tests load: object, transform and component
// references, a template, a list, a colour, numbers and text.
class Linker : public kv::Component {
  KV_COMPONENT(Linker)
 public:
  kv::GameObject* target = nullptr;
  kv::Transform* where = nullptr;
  Probe* probe = nullptr;
  kv::TemplateRef bike;
  std::vector<kv::Vec3> points;
  kv::Color tint;
  float speed = 0;  // world units per second
  int32_t count = 0;
  std::string title;
  // The broken-file cases depend on these names: 'sped' has to stay unregistered, and 'speed' has
  // to stay a number.
  static void Reflect(kv::Fields<Linker>& f) {
    f.Add("target", &Linker::target)
        .Add("where", &Linker::where)
        .Add("probe", &Linker::probe)
        .Add("bike", &Linker::bike)
        .Add("points", &Linker::points)
        .Add("tint", &Linker::tint)
        .Add("speed", &Linker::speed)
        .Add("count", &Linker::count)
        .Add("title", &Linker::title);
  }
};
KV_REGISTER_COMPONENT(Linker)

// Lives across loads; a second copy destroys itself at creation.
class Singleton : public kv::Component {
  KV_COMPONENT(Singleton)
 public:
  // Statics outlive the world of a single test, which is why the fixture resets both before each
  // one.
  static inline Singleton* live = nullptr;
  static inline int destroyedCopies = 0;
  void Awake() override {
    if (live) {
      ++destroyedCopies;
      // The copy gives itself up before touching `live`, so the first instance keeps its place.
      // Destroy only marks the object; the return keeps the rest of Awake from making it a
      // survivor as well.
      world().Destroy(&gameObject());
      return;
    }
    live = this;
    world().DontDestroyOnLoad(&gameObject());
  }
  void OnDestroy() override {
    // A second copy gets here too when it is torn down. Without the check it would clear the
    // pointer to the instance that is still alive.
    if (live == this) live = nullptr;
  }
};
KV_REGISTER_COMPONENT(Singleton)

class Scenes : public WorldTest {
 protected:
  void SetUp() override {
    Singleton::live = nullptr;
    Singleton::destroyedCopies = 0;
    ASSERT_TRUE(world.scenes().SetContentRoot(std::string(KELVANE_SOURCE_DIR) + "/tests/core/content"));
  }
};

TEST_F(Scenes, FieldsReferencesAndTemplatesAreSet) {
  ASSERT_TRUE(world.scenes().Load("main")) << world.scenes().lastError();
  kv::GameObject* linked = world.Find("Linked");
  ASSERT_NE(linked, nullptr);
  auto* l = linked->GetComponent<Linker>();
  ASSERT_NE(l, nullptr);
  // The loaded references must be the very objects in the world, so these compare pointers and not
  // names.
  EXPECT_EQ(l->target, world.Find("Track/Marker"));
  EXPECT_EQ(l->where, &world.Find("Track")->transform());
  EXPECT_EQ(l->probe, world.Find("Prober")->GetComponent<Probe>());
  ASSERT_TRUE(l->bike);
  EXPECT_EQ(l->points.size(), 2u);
  EXPECT_FLOAT_EQ(l->tint.g, 128.0f / 255.0f);
  EXPECT_FLOAT_EQ(l->speed, 12.5f);
  EXPECT_EQ(l->count, 3);
  // The letters outside ASCII would show up any damage to multi-byte text on its way through the
  // loader.
  EXPECT_EQ(l->title, "Ærø");
  // The marker sits 1 forward of a track turned 90° right: +x in the world.
  const kv::Vec3 m = world.Find("Track/Marker")->transform().position();
  EXPECT_NEAR(m.x, 2, 1e-5);
  EXPECT_NEAR(m.z, 3, 1e-5);
  EXPECT_EQ(world.FindWithTag("Ground"), world.Find("Track"));

  // A template placed in the scene, renamed, with a field override; its
  // internal reference points at its own root.
  kv::GameObject* racer = world.Find("Racer");
  ASSERT_NE(racer, nullptr);
  EXPECT_EQ(racer->tag(), "Player");
  EXPECT_EQ(racer->GetComponent<Probe>()->label, "racer");
  EXPECT_EQ(world.Find("Racer/Wheel")->GetComponent<Linker>()->target, racer);

  // Copies made at run time at a pose and under a parent.
  kv::GameObject* copy = world.Instantiate(l->bike, {0, 0, 10}, kv::math::FromEuler({0, 180, 0}),
                                           &world.Find("Track")->transform());
  ASSERT_NE(copy, nullptr);
  // The pose is a world pose even with a parent given: z is 10 although Track is itself moved and
  // turned.
  EXPECT_NEAR(copy->transform().position().z, 10, 1e-4);
  EXPECT_EQ(copy->transform().parent(), &world.Find("Track")->transform());
  // The reference inside the template is bound afresh for each copy. It leads to this copy's root,
  // not to Racer, which came from a template too.
  EXPECT_EQ(copy->transform().Find("Wheel")->gameObject().GetComponent<Linker>()->target, copy);
  // The label "racer" was an override on the placed instance and leaves the template's own value
  // alone.
  EXPECT_EQ(copy->GetComponent<Probe>()->label, "bike");
}

TEST_F(Scenes, ReplaceAddOnTopAndLoadByIndex) {
  ASSERT_TRUE(world.scenes().Load("main"));
  ASSERT_TRUE(world.scenes().Load("extra", kv::LoadMode::kAdditive));
  EXPECT_NE(world.Find("Track"), nullptr);
  EXPECT_NE(world.Find("Extra"), nullptr);
  // Adding on top does not change which scene is active; the one loaded first stays so.
  EXPECT_EQ(world.scenes().active().name, "main");
  EXPECT_EQ(world.scenes().loaded().size(), 2u);

  // No mode is given, so this replaces everything loaded, the earlier "extra" included.
  ASSERT_TRUE(world.scenes().Load(world.scenes().BuildIndexOf("extra")));
  EXPECT_EQ(world.Find("Track"), nullptr);
  EXPECT_NE(world.Find("Extra"), nullptr);
  EXPECT_EQ(world.scenes().active().name, "extra");
  // An index outside the list and an unknown name both return false instead of stopping the test.
  EXPECT_FALSE(world.scenes().Load(99));
  EXPECT_FALSE(world.scenes().Load("nowhere"));
}

TEST_F(Scenes, ALoadAskedForDuringAFrameHappensAtItsEnd) {
  ASSERT_TRUE(world.scenes().Load("main"));
  struct Loader : kv::Component {
    void Update() override {
      // The call only queues the load. Track is still found on the next line, so the component can
      // finish its Update before its own object goes away.
      world().scenes().Load("extra");
      EXPECT_NE(world().Find("Track"), nullptr);
    }
  };
  world.CreateObject("loader")->AddComponent<Loader>();
  world.Frame(0.01);
  EXPECT_EQ(world.Find("Track"), nullptr);
  EXPECT_EQ(world.Find("loader"), nullptr);
  EXPECT_NE(world.Find("Extra"), nullptr);
}

TEST_F(Scenes, SurvivorsStayAndTheirSecondCopyDestroysItself) {
  ASSERT_TRUE(world.scenes().Load("with_survivor"));
  Singleton* first = Singleton::live;
  ASSERT_NE(first, nullptr);
  ASSERT_TRUE(world.scenes().Load("extra"));
  EXPECT_EQ(Singleton::live, first);
  // Local came from the same scene as the survivor but was not marked to be kept, so the replacing
  // load removes it.
  EXPECT_EQ(world.Find("Local"), nullptr);
  ASSERT_TRUE(world.scenes().Load("with_survivor"));
  // The copy counted itself in Awake during the load, but it is only marked then; the frame sweeps
  // it before the objects are counted.
  world.Frame(0.01);
  EXPECT_EQ(Singleton::destroyedCopies, 1);
  EXPECT_EQ(Singleton::live, first);
  EXPECT_EQ(world.FindObjectsOfType<Singleton>().size(), 1u);
  EXPECT_NE(world.Find("Local"), nullptr);
}

// A scene that must fail to load, and the pieces of text its error message has to contain, in
// whatever order.
struct BrokenCase {
  const char* scene;
  std::vector<const char*> mustMention;
};

TEST_F(Scenes, BrokenFilesGiveOneClearMessageAndTheRunningSceneStays) {
  const BrokenCase cases[] = {
      {"bad_json", {"bad_json.json", "bad JSON"}},
      {"unknown_component", {"unknown_component.json", "object 'Root/Child'", "'NoSuchThing'", "unknown component"}},
      {"unknown_field", {"unknown_field.json", "object 'Root/Child'", "component 'Linker'", "field 'sped'"}},
      {"wrong_type", {"wrong_type.json", "object 'Root/Child'", "field 'speed'", "expected a number"}},
      {"dangling_ref", {"dangling_ref.json", "object 'Root/Child'", "field 'target'", "Root/Nobody"}},
      {"bad_template", {"bad_template.json", "object 'Root'", "template 'missing'"}},
  };
  // A good scene goes first, so each failed load has something running that it could damage.
  ASSERT_TRUE(world.scenes().Load("extra"));
  for (const auto& c : cases) {
    // Made anew for each case, so the count below covers the log lines of this one load.
    LogCapture log;
    EXPECT_FALSE(world.scenes().Load(c.scene)) << c.scene;
    const std::string& msg = world.scenes().lastError();
    for (const char* needle : c.mustMention) EXPECT_NE(msg.find(needle), std::string::npos) << msg;
    EXPECT_EQ(log.lines().size(), 1u) << log.Joined();
    EXPECT_NE(world.Find("Extra"), nullptr) << c.scene;
    EXPECT_EQ(world.scenes().active().name, "extra");
  }
  world.Frame(0.01);  // and the world runs on
  // Only Extra is left. Objects such as Root or Root/Child left behind by a half-finished load
  // would raise the count.
  EXPECT_EQ(world.objectCount(), 1u);
}

}  // namespace
}  // namespace kvtest
