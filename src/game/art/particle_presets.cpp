// The game's particle looks, registered by name for ParticleEffect and the
// interface's particles.
#include "game/art/palette.h"
#include "platform/graphics/components.h"

namespace kelvane {
namespace {

using kv::Color;
using kv::Vec3;
using namespace kv::render;
namespace pal = kelvane::palette;

// Starts from the default EmitterSettings and overrides some of its fields, so whatever a branch
// leaves out follows the defaults: splash and sparks, for example, take their gravity from there.
// A name that matches no branch returns the plain defaults, with no error.
EmitterSettings Look(const std::string& name) {
  EmitterSettings s;
  if (name == "exhaust") {  // a short blue-orange flame out of the pipe
    s.rate = 60, s.lifetimeMin = 0.08f, s.lifetimeMax = 0.16f, s.speedMin = 3, s.speedMax = 5, s.spread = 8;
    s.gravity = Vec3(0), s.sizeStart = 0.22f, s.sizeEnd = 0.05f;
    // The end colour keeps the flame edge's red, green and blue and only drops alpha to 0, so the
    // flame fades towards its own edge colour, not towards black.
    s.colorStart = pal::kFlameCore, s.colorMid = pal::kFlameMid, s.colorEnd = Color{pal::kFlameEdge.r, pal::kFlameEdge.g, pal::kFlameEdge.b, 0};
    // With worldSpace off the particles move along with the emitter, so the flame stays attached
    // to a moving pipe.
    s.blend = ParticleBlend::Additive, s.worldSpace = false;
  } else if (name == "streaks") {  // speed lines past the camera
    s.rate = 40, s.lifetimeMin = 0.25f, s.lifetimeMax = 0.4f, s.speedMin = 25, s.speedMax = 35, s.spread = 25;
    s.emitRadius = 3, s.gravity = Vec3(0), s.sizeStart = 0.05f, s.sizeEnd = 0.02f, s.stretch = 0.06f;
    s.colorStart = Color{1, 1, 1, 0.7f}, s.colorMid = Color{1, 1, 1, 0.5f}, s.colorEnd = Color{1, 1, 1, 0};
    s.blend = ParticleBlend::Additive;
  } else if (name == "smoke") {
    s.rate = 12, s.lifetimeMin = 1.2f, s.lifetimeMax = 2.0f, s.speedMin = 0.6f, s.speedMax = 1.4f, s.spread = 30;
    // Positive y gravity makes the puffs rise and drag slows them, while they grow from 0.5 to 1.8
    // as their alpha falls.
    s.gravity = Vec3(0, 0.6f, 0), s.drag = 0.6f, s.sizeStart = 0.5f, s.sizeEnd = 1.8f;
    s.colorStart = Color{pal::kSmoke.r, pal::kSmoke.g, pal::kSmoke.b, 0.55f};
    s.colorMid = Color{pal::kSmoke.r, pal::kSmoke.g, pal::kSmoke.b, 0.35f};
    s.colorEnd = Color{pal::kSmoke.r, pal::kSmoke.g, pal::kSmoke.b, 0};
  } else if (name == "dust") {  // kicked up behind the rear wheel
    s.rate = 25, s.lifetimeMin = 0.5f, s.lifetimeMax = 0.9f, s.speedMin = 1, s.speedMax = 2.5f, s.spread = 35;
    s.gravity = Vec3(0, 0.3f, 0), s.drag = 1.2f, s.sizeStart = 0.3f, s.sizeEnd = 1.1f;
    s.colorStart = Color{pal::kSand.r, pal::kSand.g, pal::kSand.b, 0.5f};
    s.colorMid = Color{pal::kSand.r, pal::kSand.g, pal::kSand.b, 0.3f};
    s.colorEnd = Color{pal::kSand.r, pal::kSand.g, pal::kSand.b, 0};
  } else if (name == "splash") {
    // A rate of 0 gives no steady stream, so the particles have to come from a burst; sparks,
    // explosion and confetti are set up the same way.
    s.rate = 0, s.lifetimeMin = 0.5f, s.lifetimeMax = 0.9f, s.speedMin = 3, s.speedMax = 6, s.spread = 35;
    s.sizeStart = 0.25f, s.sizeEnd = 0.1f, s.colorStart = pal::kWater;
    s.colorMid = Color{pal::kWater.r, pal::kWater.g, pal::kWater.b, 0.7f};
    s.colorEnd = Color{1, 1, 1, 0};
  } else if (name == "sparks") {
    s.rate = 0, s.lifetimeMin = 0.3f, s.lifetimeMax = 0.6f, s.speedMin = 4, s.speedMax = 9, s.spread = 70;
    s.sizeStart = 0.08f, s.sizeEnd = 0.02f, s.stretch = 0.03f, s.colorStart = pal::kSpark;
    s.colorMid = pal::kFlameMid, s.colorEnd = Color{pal::kFlameEdge.r, pal::kFlameEdge.g, pal::kFlameEdge.b, 0};
    s.blend = ParticleBlend::Additive;
  } else if (name == "explosion") {
    s.rate = 0, s.maxParticles = 200, s.lifetimeMin = 0.5f, s.lifetimeMax = 1.1f, s.speedMin = 2, s.speedMax = 7;
    s.spread = 180, s.gravity = Vec3(0, 1.5f, 0), s.drag = 1.5f, s.sizeStart = 0.9f, s.sizeEnd = 2.2f;
    s.colorStart = pal::kFlameCore, s.colorMid = pal::kFlameMid;
    s.colorEnd = Color{pal::kSmoke.r * 0.6f, pal::kSmoke.g * 0.6f, pal::kSmoke.b * 0.6f, 0};
    s.blend = ParticleBlend::Additive;
  } else if (name == "confetti") {
    s.rate = 0, s.maxParticles = 300, s.lifetimeMin = 1.8f, s.lifetimeMax = 2.8f, s.speedMin = 6, s.speedMax = 11;
    s.spread = 35, s.gravity = Vec3(0, -4, 0), s.drag = 1.0f, s.sizeStart = 0.18f, s.sizeEnd = 0.16f;
    s.spinMin = -360, s.spinMax = 360, s.shape = ParticleShape::Square;
    // White leaves the hue to randomTints, and alpha stays at 1 until the middle colour.
    s.colorStart = Color{1, 1, 1, 1}, s.colorMid = Color{1, 1, 1, 1}, s.colorEnd = Color{1, 1, 1, 0};
    s.randomTints = {pal::kRed, pal::kYellow, pal::kBlue, pal::kTeal, pal::kPink, pal::kOrange};
  }
  return s;
}

// Runs during static initialisation, so RegisterParticlePreset has to work that early, whatever
// order the source files are initialised in. The bool only gives the lambda a reason to run.
[[maybe_unused]] const bool kRegistered = [] {
  // Each name needs a matching branch in Look; without one, the default look is registered under
  // it.
  for (const char* name : {"exhaust", "streaks", "smoke", "dust", "splash", "sparks", "explosion", "confetti"})
    kv::RegisterParticlePreset(name, Look(name));
  return true;
}();

}  // namespace
}  // namespace kelvane
