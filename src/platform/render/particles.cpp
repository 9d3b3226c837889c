/*
 * Simulates particles on the CPU from a pose, a time step and a seeded random sequence. SetPose
 * only adds up movement; the next Update turns it into the emitter's velocity, spreads births
 * along it and then resets it. Set the pose before calling Update, so that the step sees the
 * movement. Burst and the steady rate both go through Spawn, which enforces the pool limit.
 */
#include "platform/render/particles.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kv::render {
namespace {

constexpr float kMaxStep = 1.0f / 30.0f;  // seconds: larger updates are split

Color Mix(const Color& a, const Color& b, float t) {
  return Color{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

}  // namespace

ParticleEmitter::ParticleEmitter(const EmitterSettings& settings) : settings_(settings) {
  // Xorshift never leaves a state of 0, so seed 0 becomes 1.
  rng_ = settings.seed ? settings.seed : 1u;
  particles_.reserve(static_cast<size_t>(std::max(settings.maxParticles, 0)));
}

float ParticleEmitter::Random01() {
  // xorshift32: cheap, deterministic per seed.
  rng_ ^= rng_ << 13;
  rng_ ^= rng_ >> 17;
  rng_ ^= rng_ << 5;
  // The top 24 bits fit a float exactly, so the result is at least 0 and below 1.
  return static_cast<float>(rng_ >> 8) * (1.0f / 16777216.0f);
}

void ParticleEmitter::SetPose(const Vec3& position, const Quat& rotation) {
  // The first pose is a placement, not a movement from the origin.
  if (placed_) {
    pendingMove_ += position - position_;
  }
  placed_ = true;
  position_ = position;
  rotation_ = glm::normalize(rotation);
}

void ParticleEmitter::Clear() {
  particles_.clear();
  spawnDebt_ = 0;
  pendingMove_ = Vec3(0.0f);
  velocity_ = Vec3(0.0f);
}

void ParticleEmitter::Burst(int count) {
  for (int i = 0; i < count; ++i) Spawn();
}

void ParticleEmitter::Spawn() {
  if (static_cast<int>(particles_.size()) >= settings_.maxParticles) return;
  const EmitterSettings& s = settings_;
  Particle p;
  // Uniform direction inside a cone around the emitter's forward.
  const float spread = glm::radians(std::clamp(s.spread, 0.0f, 180.0f));
  // Uniform in the cosine means uniform over the cone's solid angle. With spread 90, a draw of 0.5
  // gives cosine 0.5, or 60 degrees off the axis.
  const float cosTheta = 1.0f - Random01() * (1.0f - std::cos(spread));
  const float sinTheta = std::sqrt(std::max(0.0f, 1.0f - cosTheta * cosTheta));
  const float phi = 2.0f * std::numbers::pi_v<float> * Random01();
  const Vec3 local(sinTheta * std::cos(phi), sinTheta * std::sin(phi), cosTheta);
  const Vec3 dir = rotation_ * local;
  const float speed = s.speedMin + (s.speedMax - s.speedMin) * Random01();

  // Born somewhere along the emitter's path since the last update, so fast
  // emitters leave a continuous trail rather than clumps.
  const Vec3 from = position_ - pendingMove_;
  p.position = from + pendingMove_ * Random01();
  if (s.emitRadius > 0.0f) {
    Vec3 offset;
    // Redraws points from the cube until one falls in the unit sphere, which keeps the density
    // even.
    do {
      offset = Vec3(Random01(), Random01(), Random01()) * 2.0f - 1.0f;
    } while (glm::dot(offset, offset) > 1.0f);
    p.position += offset * s.emitRadius;
  }
  p.velocity = dir * speed + velocity_ * s.inheritVelocity;
  p.lifetime = std::max(1e-3f, s.lifetimeMin + (s.lifetimeMax - s.lifetimeMin) * Random01());
  p.rotation = 360.0f * Random01();
  p.spin = s.spinMin + (s.spinMax - s.spinMin) * Random01();
  if (!s.randomTints.empty()) {
    const size_t i = std::min(static_cast<size_t>(Random01() * s.randomTints.size()), s.randomTints.size() - 1);
    p.tint = s.randomTints[i];
  }
  particles_.push_back(p);
}

void ParticleEmitter::Update(float dt) {
  // Written this way round, the test also rejects NaN. Movement stays pending for the next valid
  // step.
  if (!(dt > 0.0f)) return;
  velocity_ = pendingMove_ / dt;
  if (!settings_.worldSpace) {
    for (Particle& p : particles_) p.position += pendingMove_;
  }

  float left = dt;
  while (left > 0.0f) {
    const float h = std::min(left, kMaxStep);
    left -= h;
    // Held at 0 so that strong drag stops a particle instead of reversing it.
    const float damping = std::max(0.0f, 1.0f - settings_.drag * h);
    for (size_t i = 0; i < particles_.size();) {
      Particle& p = particles_[i];
      p.age += h;
      if (p.age >= p.lifetime) {
        // The last particle fills the gap and i stays put, so it is still processed this step; the
        // order of particles is not kept.
        p = particles_.back();
        particles_.pop_back();
        continue;
      }
      p.velocity = (p.velocity + settings_.gravity * h) * damping;
      p.position += p.velocity * h;
      p.rotation += p.spin * h;
      ++i;
    }
    if (emitting_ && settings_.rate > 0.0f) {
      // Fractions carry over: rate 20 adds about 0.67 per full step, so the second step spawns one
      // and keeps 0.33.
      spawnDebt_ += settings_.rate * h;
      while (spawnDebt_ >= 1.0f) {
        // Paid even when the pool is full, so dropped births don't pile up.
        spawnDebt_ -= 1.0f;
        Spawn();
      }
    }
  }
  pendingMove_ = Vec3(0.0f);
}

float ParticleEmitter::SizeOf(const Particle& p) const {
  const float t = std::clamp(p.Life(), 0.0f, 1.0f);
  return settings_.sizeStart + (settings_.sizeEnd - settings_.sizeStart) * t;
}

Color ParticleEmitter::ColorOf(const Particle& p) const {
  const float t = std::clamp(p.Life(), 0.0f, 1.0f);
  // Life 0.25 is halfway from start to mid, 0.75 halfway from mid to end.
  const Color c = t < 0.5f ? Mix(settings_.colorStart, settings_.colorMid, t * 2.0f)
                           : Mix(settings_.colorMid, settings_.colorEnd, t * 2.0f - 1.0f);
  return Color{c.r * p.tint.r, c.g * p.tint.g, c.b * p.tint.b, c.a * p.tint.a};
}

Aabb ParticleEmitter::Bounds() const {
  // Minimum above maximum makes Valid() return false.
  if (particles_.empty()) return Aabb{Vec3(1.0f), Vec3(-1.0f)};
  Aabb b{particles_[0].position, particles_[0].position};
  for (const Particle& p : particles_) {
    // Stretched sparks reach further along their velocity.
    const float r = SizeOf(p) * 0.5f + glm::length(p.velocity) * settings_.stretch;
    b.min = glm::min(b.min, p.position - Vec3(r));
    b.max = glm::max(b.max, p.position + Vec3(r));
  }
  return b;
}

}  // namespace kv::render
