// The game's animation content: the rider's clips, the bike templates that
// play them, and the lean the bike code drives.
#include <string>
#include <vector>

#include "platform/anim/animation.h"
#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/graphics/components.h"
#include "platform/graphics/graphics.h"
#include "support/harness.h"

namespace kvtest {
namespace {

// Every clip name the game plays.
const char* const kRiderClips[] = {"STANDING", "RIDING",   "LEFT",     "RIGHT",    "JUMP_1",   "WIN",     "LOSE",
                                   "BACK",     "STUNT_01", "STUNT_02", "STUNT_03", "STUNT_04", "STUNT_05"};
const char* const kBikes[] = {"atv", "dirtbike", "rival_bike_1", "rival_bike_2", "rival_bike_3", "rival_bike_4"};
const char* const kRiderParts[] = {"Rider",
                                   "Rider/Hips",
                                   "Rider/Hips/Torso",
                                   "Rider/Hips/Torso/Head",
                                   "Rider/Hips/Torso/ArmL/ForearmL",
                                   "Rider/Hips/Torso/ArmR/ForearmR",
                                   "Rider/Hips/LegL/ShinL",
                                   "Rider/Hips/LegR/ShinR"};
const char* const kEffects[] = {"exhaust", "exhaust2", "exhaust3", "effect2", "smoke", "water"};

TEST(RiderClips, EveryClipTheGamePlaysIsInTheFile) {
  std::string error;
  auto set = kv::LoadClipSet(AssetDir(), "rider", &error);
  ASSERT_TRUE(set) << error;
  for (const char* name : kRiderClips) EXPECT_TRUE(set->Find(name)) << name;
  for (const char* lean : {"LEFT", "RIGHT"}) {
    SCOPED_TRACE(lean);
    auto c = set->Find(lean);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->layer(), 10);
    EXPECT_EQ(c->blendMode(), kv::BlendMode::kAdditive);
    EXPECT_EQ(c->wrapMode(), kv::WrapMode::kClampForever);  // held at the lean the code sets
  }
  EXPECT_EQ(set->Find("JUMP_1")->wrapMode(), kv::WrapMode::kOnce);
  EXPECT_NEAR(set->Find("JUMP_1")->length(), 0.8f, 0.2f);
}

class BikeTemplates : public WorldTest {
 protected:
  BikeTemplates() : graphics(nullptr, AssetDir()) { world.AddSubsystem(&graphics); }
  ~BikeTemplates() override { world.RemoveSubsystem(&graphics); }

  kv::GameObject* Make(const char* name) {
    kv::GameObject* bike = world.Instantiate(world.scenes().FindTemplate(name));
    EXPECT_TRUE(bike) << world.scenes().lastError();
    return bike;
  }
  kv::Graphics graphics;  // a null renderer over the real material library
};

TEST_F(BikeTemplates, EveryBikeLoadsWithItsPartsEffectsAndMaterials) {
  std::string libError;
  ASSERT_TRUE(graphics.LoadMaterialLibrary(&libError)) << libError;
  LogCapture log;
  for (const char* name : kBikes) {
    SCOPED_TRACE(name);
    kv::GameObject* bike = Make(name);
    ASSERT_TRUE(bike);
    kv::Transform& t = bike->transform();
    // The clips name the rider's parts from the seat the animation sits on.
    kv::Transform* mount = t.Find("RiderMount");
    ASSERT_TRUE(mount && mount->gameObject().GetComponent<kv::Animation>());
    for (const char* part : kRiderParts) EXPECT_TRUE(mount->Find(part)) << part;
    const bool quad = std::string(name) == "atv";
    for (const char* w :
         quad ? std::vector<const char*>{"WheelFrontLeft", "WheelFrontRight", "WheelRearLeft", "WheelRearRight"}
              : std::vector<const char*>{"WheelFront", "WheelRear"})
      EXPECT_TRUE(t.Find(w)) << w;

    // The body's slots name library materials; a burnt look swaps them.
    kv::Transform* body = t.Find("Body");
    ASSERT_TRUE(body);
    auto* bodyMesh = body->gameObject().GetComponent<kv::MeshRenderer>();
    ASSERT_TRUE(bodyMesh);
    EXPECT_FALSE(bodyMesh->materials.empty());
    EXPECT_TRUE(graphics.Material("burnt"));

    // Only looks here (a shadow is one): the physics set-up is added around
    // the template. A computer rider's body also reports whether it is seen.
    kv::render::Aabb box{kv::Vec3(1e9f), kv::Vec3(-1e9f)};
    const bool rival = std::string(name).rfind("rival_bike_", 0) == 0;
    for (const kv::Component* c : bike->GetComponentsInChildren<kv::Component>(true)) {
      const std::string type = c->type().name;
      if (type == "EnemyVisibility") {
        EXPECT_TRUE(rival && &c->gameObject() == &body->gameObject()) << name;
        continue;
      }
      EXPECT_TRUE(type == "MeshRenderer" || type == "ParticleEffect" || type == "Animation" || type == "BlobShadow")
          << type;
    }
    for (kv::MeshRenderer* m : bike->GetComponentsInChildren<kv::MeshRenderer>()) {
      for (const std::string& mat : m->materials) EXPECT_TRUE(graphics.Material(mat)) << mat;
      const kv::render::Aabb b = m->WorldBounds();
      box.min = glm::min(box.min, b.min);
      box.max = glm::max(box.max, b.max);
    }
    // About 2 m long and 1.2 m tall with the rider, standing on the ground.
    EXPECT_NEAR(box.max.z - box.min.z, 2.0f, 0.25f);
    EXPECT_NEAR(box.max.y, 1.25f, 0.15f);
    EXPECT_NEAR(box.min.y, 0.0f, 0.03f);

    for (const char* fx : kEffects) {
      kv::Transform* e = t.Find(fx);
      ASSERT_TRUE(e) << fx;
      auto* p = e->gameObject().GetComponent<kv::ParticleEffect>();
      ASSERT_TRUE(p) << fx;
      bool known = false;
      kv::ParticlePreset(p->preset, &known);
      EXPECT_TRUE(known) << fx << ": " << p->preset;
      EXPECT_EQ(e->gameObject().activeSelf(), std::string(fx) == "exhaust") << fx;
    }
    EXPECT_TRUE(bike->GetComponentInChildren<kv::Animation>()->IsPlaying("STANDING"));
  }
  Advance(1.0);
  EXPECT_FALSE(log.Contains("skips parts")) << log.Joined();
  EXPECT_FALSE(log.Contains("no material")) << log.Joined();
  EXPECT_TRUE(world.scenes().lastError().empty()) << world.scenes().lastError();
}

TEST_F(BikeTemplates, TheLeanAddsOnTopOfRiding) {
  kv::GameObject* bike = Make("dirtbike");
  ASSERT_TRUE(bike);
  auto* anim = bike->GetComponentInChildren<kv::Animation>();
  kv::Transform* rider = bike->transform().Find("RiderMount/Rider");
  kv::Transform* hips = bike->transform().Find("RiderMount/Rider/Hips");
  ASSERT_TRUE(anim && rider && hips);
  anim->Play("RIDING");
  kv::AnimationState* riding = anim->State("RIDING");
  kv::AnimationState* left = anim->State("LEFT");
  ASSERT_TRUE(riding && left);
  riding->speed = 0;  // hold RIDING's first frame
  Frames(1);
  const kv::Quat ridingRot = rider->localRotation();
  const kv::Vec3 ridingHips = hips->localPosition();

  left->enabled = true;
  left->weight = 1;
  left->speed = 0;
  left->SetNormalizedTime(0);
  Frames(1);
  EXPECT_NEAR(std::abs(glm::dot(rider->localRotation(), ridingRot)), 1.0f, 1e-6f);
  EXPECT_NEAR(glm::length(hips->localPosition() - ridingHips), 0.0f, 1e-6f);

  left->SetNormalizedTime(1);
  Frames(1);
  // The whole rider leans about 25 degrees into the turn (to the left, -x) ...
  const kv::Vec3 up = rider->localRotation() * kv::math::kUp;
  EXPECT_NEAR(glm::degrees(std::acos(glm::dot(up, kv::math::kUp))), 25.0f, 2.0f);
  EXPECT_LT(up.x, 0);
  // ... and the hips shift to the inside of the turn, on top of RIDING's.
  const kv::AnimClip& leanClip = left->clip();
  const kv::PartCurves* hipsCurve = leanClip.FindPart("Rider/Hips");
  ASSERT_TRUE(hipsCurve);
  const kv::Vec3 shift = hipsCurve->position.Sample(leanClip.length()) - hipsCurve->position.first();
  EXPECT_LT(shift.x, -0.02f);
  EXPECT_NEAR(glm::length(hips->localPosition() - (ridingHips + shift)), 0.0f, 1e-5f);

  // RIGHT leans the other way.
  left->enabled = false;
  kv::AnimationState* right = anim->State("RIGHT");
  right->enabled = true;
  right->weight = 1;
  right->SetNormalizedTime(1);
  Frames(1);
  EXPECT_GT((rider->localRotation() * kv::math::kUp).x, 0.3f);
}

}  // namespace
}  // namespace kvtest
