// CPU particle emitters: exhaust flames, smoke, sparks, splashes, confetti.
// Simulation is plain maths (runs headless); Renderer::DrawParticles turns
// one emitter into one instanced billboard draw per camera.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/render_types.h"

namespace kv::render {

enum class ParticleBlend { Alpha, Additive };
enum class ParticleShape {
  SoftDot,  // round, soft edge (smoke, flames, splashes)
  Square,   // hard square (confetti, debris)
};

struct EmitterSettings {
  float rate = 20.0f;                // particles per second while emitting
  int maxParticles = 256;            // pool size; new particles are dropped when full
  float lifetimeMin = 0.8f;          // seconds
  float lifetimeMax = 1.2f;          // seconds
  float speedMin = 2.0f;             // metres per second at birth
  float speedMax = 4.0f;             // metres per second at birth
  float spread = 15.0f;              // degrees: half-angle of the cone around the emitter's forward (+z)
  float emitRadius = 0.0f;           // metres: particles are born inside this sphere around the emitter
  Vec3 gravity{0.0f, -9.81f, 0.0f};  // metres per second squared
  float drag = 0.0f;                 // 1/s: velocity loses this fraction per second
  float inheritVelocity = 0.0f;      // fraction of the emitter's own velocity given at birth
  float sizeStart = 0.3f;            // metres, billboard width at birth
  float sizeEnd = 0.1f;              // metres, billboard width at death
  Color colorStart{1, 1, 1, 1};      // colour at birth
  Color colorMid{1, 1, 1, 0.8f};     // colour at half life
  Color colorEnd{1, 1, 1, 0};        // colour at death
  std::vector<Color> randomTints;    // optional: each particle picks one, multiplying the gradient (confetti)
  float spinMin = 0.0f;              // degrees per second
  float spinMax = 0.0f;              // degrees per second
  float stretch = 0.0f;              // seconds: billboards stretch along their velocity by speed * stretch metres
  ParticleBlend blend = ParticleBlend::Alpha;
  ParticleShape shape = ParticleShape::SoftDot;
  TextureId texture;       // optional sprite, replaces the shape
  bool worldSpace = true;  // true: particles stay where born (trails); false: they move with the emitter
  uint32_t seed = 1;       // random seed: the same seed gives the same particles
};

struct Particle {
  Vec3 position{0.0f};  // metres, world space
  Vec3 velocity{0.0f};  // metres per second
  float age = 0;        // seconds lived
  float lifetime = 1;   // seconds in total
  float rotation = 0;   // degrees
  float spin = 0;       // degrees per second
  Color tint{1, 1, 1, 1};
  float Life() const { return lifetime > 0 ? age / lifetime : 1.0f; }
};

class ParticleEmitter {
 public:
  explicit ParticleEmitter(const EmitterSettings& settings = {});

  // Moves the emitter; the velocity it implies feeds inheritVelocity.
  void SetPose(const Vec3& position, const Quat& rotation);
  void SetEmitting(bool on) { emitting_ = on; }
  bool Emitting() const { return emitting_; }
  // Spawns `count` particles at once (explosions, splashes).
  void Burst(int count);
  // Ages, moves and spawns particles. Large steps are split internally.
  void Update(float dt);
  // Drops every particle and forgets the motion since the last update.
  void Clear();

  std::span<const Particle> Particles() const { return particles_; }
  int AliveCount() const { return static_cast<int>(particles_.size()); }
  // Box around every live particle, grown by its size; invalid when empty.
  Aabb Bounds() const;
  // Size and colour of a particle at its current age.
  float SizeOf(const Particle& p) const;
  Color ColorOf(const Particle& p) const;

  const EmitterSettings& Settings() const { return settings_; }
  EmitterSettings& MutableSettings() { return settings_; }
  const Vec3& Position() const { return position_; }

 private:
  void Spawn();
  float Random01();

  EmitterSettings settings_;
  std::vector<Particle> particles_;
  Vec3 position_{0.0f};
  Quat rotation_{1, 0, 0, 0};
  Vec3 velocity_{0.0f};
  Vec3 pendingMove_{0.0f};
  float spawnDebt_ = 0;
  bool emitting_ = true;
  bool placed_ = false;
  uint32_t rng_ = 1;
};

}  // namespace kv::render
