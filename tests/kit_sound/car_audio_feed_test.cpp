// The bike sound on a real kit bike: a CarController on a Rigidbody with two
// WheelColliders, on flat ground, with physics.
#include <gtest/gtest.h>

#include <algorithm>

#include "audio_components/audio_fixture.h"
#include "game/vehicles/kit/car_audio.h"
#include "game/vehicles/kit/car_controller.h"
#include "platform/physics/components.h"
#include "platform/physics/physics_system.h"

namespace kvtest {
namespace {

using kelvane::CarAudio;
using kelvane::CarController;
using kelvane::EngineSoundInput;

// One Drive per fixed step.
class Throttle : public kv::Component {
  KV_COMPONENT(Throttle)
 public:
  float steering = 0;    // -1..1
  float accelBrake = 0;  // -1..1
  // Needs the CarController on the same object, which the fixture adds to the bike before this
  // component.
  void FixedUpdate() override { GetComponent<CarController>()->Drive(steering, accelBrake); }
};

class CarAudioFeedTest : public AudioWorldTest {
 protected:
  CarAudioFeedTest() {
    world.AddSubsystem(&physics);
    kv::GameObject* ground = world.CreateObject("Ground");
    // The ground box is 1 thick and centred here, so its top lies at y = 0.
    ground->transform().SetPosition({0, -0.5f, 0});
    ground->AddComponent<kv::BoxCollider>()->size = {1000, 1, 1000};

    bike = world.CreateObject("Bike");
    bike->transform().SetPosition({0, 0.75f, 0});
    bike->AddComponent<kv::Rigidbody>();
    auto* box = bike->AddComponent<kv::BoxCollider>();
    box->size = {0.4f, 0.5f, 1.6f};
    box->center = {0, 0.15f, 0};
    car = bike->AddComponent<CarController>();
    car->farAheadTopSpeed = 30;
    car->farBehindTopSpeed = 40;
    // The sign of z decides the role: the wheel at 0.7 is in front and steers, the one at -0.7 is
    // behind and drives.
    for (float z : {0.7f, -0.7f}) {
      kv::GameObject* w = world.CreateObject(z > 0 ? "Front" : "Rear", &bike->transform());
      w->transform().SetLocalPosition({0, -0.15f, z});
      auto* wheel = w->AddComponent<kv::WheelCollider>();
      wheel->steers = z > 0;
      wheel->drives = z < 0;
    }
    rider = bike->AddComponent<Throttle>();
    sound = bike->AddComponent<CarAudio>();
    Ticks(1);
  }
  // physics is a member of this class and dies before the inherited world, so the world has to let
  // go of it first.
  ~CarAudioFeedTest() override { world.RemoveSubsystem(&physics); }
  void RunFor(double seconds) { Ticks(static_cast<int>(seconds / world.time().fixedDeltaTime + 0.5)); }

  kv::PhysicsSystem physics;
  kv::GameObject* bike;
  CarController* car;
  Throttle* rider;
  CarAudio* sound;
};

TEST_F(CarAudioFeedTest, FollowsTheControllerAndSkidsOnlyWhenTheWheelsSlide) {
  // Flat out down a straight: the pitch climbs through the gears, the tyres grip.
  rider->accelBrake = 1;
  float skid = 0;
  // Keeps the loudest skid of the whole run, so a short squeal while speeding up or changing gear
  // would also break the limit below.
  for (int i = 0; i < 400; ++i) {
    Ticks(1);
    skid = std::max(skid, sound->skidSource()->volume);
  }
  EngineSoundInput in;
  // Reads the real controller the way the sound's feed does; the checks below tie each value to
  // the controller field it must come from.
  ASSERT_TRUE(kelvane::ReadBikeController(*bike, in));
  EXPECT_FLOAT_EQ(in.speed, car->CurrentSpeed);
  EXPECT_FLOAT_EQ(in.topSpeed, car->MaxSpeed);
  EXPECT_FLOAT_EQ(in.revs, car->Revs);
  EXPECT_FLOAT_EQ(in.throttle, car->AccelInput);
  EXPECT_GT(car->CurrentSpeed, 0.8f * car->topSpeed);
  // At least 60% of the way from the lowest to the highest pitch.
  EXPECT_GT(sound->enginePitch(), sound->lowPitchMin + 0.6f * (sound->highPitchMax - sound->lowPitchMin));
  EXPECT_LT(skid, 0.05f);

  // Full lock at that speed: the tyres slide and the skid sounds.
  rider->accelBrake = 0.2f;
  rider->steering = 1;
  // Starts the maximum afresh, so only the sliding part counts from here.
  skid = 0;
  for (int i = 0; i < 200; ++i) {
    Ticks(1);
    skid = std::max(skid, sound->skidSource()->volume);
  }
  EXPECT_GT(skid, 0.5f);
}

}  // namespace
}  // namespace kvtest
