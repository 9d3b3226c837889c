/*
 * Checks the particle emitter's simulation without a renderer: how many particles live, where they
 * move and how they look over their life. The tests start from settings with nothing random or
 * moving in them, switch on the one effect they measure, and then drive the emitter by hand
 * through SetPose, Burst and Update. Time passes only through the step given to Update, so the
 * expected counts and positions follow from simple arithmetic. The last test instead uses random
 * lifetimes, tints and positions, to show that the pose has no influence on counts.
 */
#include "platform/render/particles.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kv::render {
namespace {

// Baseline settings: no steady spawning, no speed, no gravity. Equal minimum and maximum values
// leave the random ranges no room, so every particle lives exactly one second.
EmitterSettings Still() {
  EmitterSettings s;
  s.rate = 0;
  s.speedMin = s.speedMax = 0;
  s.gravity = Vec3(0.0f);
  s.lifetimeMin = s.lifetimeMax = 1.0f;
  return s;
}

TEST(ParticleEmitter, BurstIsCappedByThePoolAndParticlesDieOfOldAge) {
  EmitterSettings s = Still();
  s.maxParticles = 10;
  ParticleEmitter e(s);
  // Only 10 of the 25 fit the pool; the rest are dropped, not queued. The updates then reach age
  // 0.9, still alive, and 1.1, past the lifetime of 1.
  e.Burst(25);
  EXPECT_EQ(e.AliveCount(), 10);
  e.Update(0.9f);
  EXPECT_EQ(e.AliveCount(), 10);
  e.Update(0.2f);
  EXPECT_EQ(e.AliveCount(), 0);
  EXPECT_FALSE(e.Bounds().Valid());
}

TEST(ParticleEmitter, RateSpawnsSteadilyAndStopsWhenOff) {
  EmitterSettings s = Still();
  s.rate = 50;
  s.lifetimeMin = s.lifetimeMax = 10;
  ParticleEmitter e(s);
  // At 50 a second a frame owes only 0.83 of a particle. The fraction has to carry over between
  // updates, or the total would drift far from 50.
  for (int i = 0; i < 60; ++i) e.Update(1.0f / 60.0f);
  EXPECT_NEAR(e.AliveCount(), 50, 1);
  e.SetEmitting(false);
  e.Update(1.0f);
  EXPECT_NEAR(e.AliveCount(), 50, 1);
}

TEST(ParticleEmitter, GravityDragAndDirectionFollowThePose) {
  EmitterSettings s = Still();
  s.speedMin = s.speedMax = 10;
  s.spread = 0;
  s.gravity = Vec3(0, -10, 0);
  ParticleEmitter e(s);
  e.SetPose(Vec3(0), math::LookRotation(Vec3(1, 0, 0)));  // shoots along +x
  e.Burst(1);
  e.Update(0.5f);  // split into small steps internally
  const Particle& p = e.Particles()[0];
  EXPECT_NEAR(p.velocity.x, 10.0f, 1e-3f);
  EXPECT_NEAR(p.velocity.y, -5.0f, 1e-3f);
  EXPECT_NEAR(p.position.x, 5.0f, 1e-3f);
  // The exact fall is 0.5 * 10 * 0.5² = 1.25. The looser bound leaves room for the error of
  // stepping.
  EXPECT_LT(p.position.y, -1.0f);
}

TEST(ParticleEmitter, SameSeedSameParticlesAndSpreadStaysInsideTheCone) {
  EmitterSettings s = Still();
  s.speedMin = 1;
  s.speedMax = 3;
  s.spread = 30;
  s.seed = 42;
  // Each emitter needs its own random sequence: if both drew from a shared one, the burst of a
  // would shift the numbers b gets.
  ParticleEmitter a(s), b(s);
  a.Burst(100);
  b.Burst(100);
  ASSERT_EQ(a.AliveCount(), 100);
  for (int i = 0; i < 100; ++i) {
    const Vec3 v = a.Particles()[i].velocity;
    EXPECT_EQ(v, b.Particles()[i].velocity);
    // The spread is measured from the axis, so no direction may be more than 30 degrees off +z
    // (cosine about 0.866). A speed of at least 1 keeps normalize away from a zero vector.
    EXPECT_GE(glm::dot(glm::normalize(v), Vec3(0, 0, 1)), std::cos(glm::radians(30.0f)) - 1e-4f);
  }
}

TEST(ParticleEmitter, FastEmitterLeavesAContinuousTrail) {
  EmitterSettings s = Still();
  s.rate = 600;
  s.lifetimeMin = s.lifetimeMax = 5;
  ParticleEmitter e(s);
  e.SetPose(Vec3(0), Quat(1, 0, 0, 0));
  // An update of no length at the start pose makes the next pose a move from there, not a first
  // placement.
  e.Update(0.0f);
  e.SetPose(Vec3(0, 0, 10), Quat(1, 0, 0, 0));  // 10 m in one frame
  e.Update(0.1f);
  ASSERT_GT(e.AliveCount(), 40);
  float nearest = 10, farthest = 0;
  for (const Particle& p : e.Particles()) {
    nearest = std::min(nearest, p.position.z);
    farthest = std::max(farthest, p.position.z);
  }
  // Particles have no speed, so z shows where each was born. Spawning them all at the new pose
  // would put the nearest at 10.
  EXPECT_LT(nearest, 2.0f);
  EXPECT_GT(farthest, 8.0f);
}

TEST(ParticleEmitter, SizeAndColourFollowTheLifeGradient) {
  EmitterSettings s = Still();
  s.sizeStart = 1;
  s.sizeEnd = 3;
  s.colorStart = Color{1, 0, 0, 1};
  s.colorMid = Color{0, 1, 0, 1};
  s.colorEnd = Color{0, 0, 1, 0};
  s.randomTints = {Color{0.5f, 0.5f, 0.5f, 1}};
  ParticleEmitter e(s);
  Particle p;
  p.lifetime = 2;
  p.tint = Color{0.5f, 0.5f, 0.5f, 1};
  p.age = 1;
  // Age 1 of 2 is half way: size 1 + (3 - 1) * 0.5 = 2, and the middle colour times the tint gives
  // green 0.5.
  EXPECT_FLOAT_EQ(e.SizeOf(p), 2.0f);
  EXPECT_EQ(e.ColorOf(p), (Color{0, 0.5f, 0, 1}));
  p.age = 2;
  EXPECT_EQ(e.ColorOf(p), (Color{0, 0, 0.5f, 0}));
  e.Burst(1);
  EXPECT_EQ(e.Particles()[0].tint, (Color{0.5f, 0.5f, 0.5f, 1}));
}

// Where an emitter is never changes how many particles it has or when they
// die: a headless run leaves it unplaced and its effects end on the same frame.
TEST(ParticleEmitter, CountsAndDeathsDoNotDependOnThePose) {
  EmitterSettings s;
  s.rate = 90.0f;
  s.emitRadius = 0.4f;  // a rejection loop draws a varying count of numbers
  s.lifetimeMin = 0.2f;
  s.lifetimeMax = 0.9f;
  s.randomTints = {Color{1, 0, 0, 1}, Color{0, 1, 0, 1}};
  s.seed = 7;
  ParticleEmitter moving(s), still(s);
  moving.Burst(12);
  still.Burst(12);
  for (int frame = 0; frame < 240; ++frame) {
    const float t = static_cast<float>(frame) * 0.01f;
    moving.SetPose({30.0f * t, std::sin(t), -12.0f * t}, glm::angleAxis(t, glm::normalize(Vec3(0.3f, 1, 0.2f))));
    if (frame == 150) {
      moving.SetEmitting(false);
      still.SetEmitting(false);
    }
    // Uneven steps sum to 2.0 s before emission stops at frame 150 and 1.2 s after it. That
    // outlasts the longest lifetime of 0.9 s, so the final count must be zero.
    moving.Update(frame % 3 == 0 ? 0.02f : 0.01f);
    still.Update(frame % 3 == 0 ? 0.02f : 0.01f);
    ASSERT_EQ(moving.AliveCount(), still.AliveCount()) << "frame " << frame;
  }
  EXPECT_EQ(still.AliveCount(), 0);
}

}  // namespace
}  // namespace kv::render
