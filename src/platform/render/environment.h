// Lighting and atmosphere of a scene: one sun, hemisphere ambient, distance
// fog, sky gradient and the sun's shadow map. The defaults are a clear
// daytime look: a pale blue sky, warm sun, light haze.
#pragma once

#include "platform/core/math.h"

namespace kv::render {

namespace environment_defaults {
// Colour from 0xRRGGBB.
constexpr Color Rgb(unsigned rgb) {
  return Color{static_cast<float>((rgb >> 16) & 0xFF) / 255.0f, static_cast<float>((rgb >> 8) & 0xFF) / 255.0f,
               static_cast<float>(rgb & 0xFF) / 255.0f, 1.0f};
}
}  // namespace environment_defaults

struct SunLight {
  Vec3 direction{-0.35f, -0.80f, 0.48f};  // unit vector the light travels along (from the sun towards the ground)
  Color color = environment_defaults::Rgb(0xFFF3DC);       // rgb
  float intensity = 0.80f;                // multiplier on color
};

// Hemisphere ambient: surfaces facing up get `sky`, facing down `ground`.
struct AmbientLight {
  Color sky = environment_defaults::Rgb(0xA9C3E6);        // rgb for normals pointing up
  Color ground = environment_defaults::Rgb(0x8C7A66);  // rgb for normals pointing down
  float intensity = 0.62f;                 // multiplier on both
};

// Linear distance fog, measured from the camera position.
struct Fog {
  bool enabled = true;          // off: no fog at all
  Color color = environment_defaults::Rgb(0xD8ECF8);  // rgb the scene fades to; alpha = strength at `end` (0..1)
  float start = 60.0f;          // metres: no fog closer than this
  float end = 420.0f;           // metres: full strength from here on
};

struct Sky {
  Color horizon = environment_defaults::Rgb(0xD8ECF8);  // rgb at the horizon (and below it)
  Color zenith = environment_defaults::Rgb(0x4F9BE8);    // rgb straight up
  float curve = 0.55f;                   // exponent on elevation: < 1 widens the zenith colour
  float sunGlow = 0.35f;                 // brightness of the halo around the sun, 0 = none
};

enum class ShadowTechnique {
  Auto,  // shadow map on GPUs; blobs on software rasterizers, where reading the map costs several ms a frame
  Map,   // the sun's shadow map over a box around the focus
  Blob,  // soft dark discs where content calls Renderer::DrawBlobShadow
};

struct ShadowSettings {
  bool enabled = true;                                // false: no shadows of any kind
  ShadowTechnique technique = ShadowTechnique::Auto;  // how shadows are made
  int mapSize = 1024;                                 // shadow map texels per side
  float halfExtent = 30.0f;                           // metres covered each side of the focus
  float depthRange = 160.0f;                          // metres along the sun's rays that can cast into the box
  float strength = 0.70f;    // 0 = no darkening, 1 = sun fully blocked in shadow (blob opacity too)
  float bias = 0.0015f;      // depth bias in shadow-map depth units (0..1)
  bool followCamera = true;  // focus on the first shadow-focus camera (see `lead`)
  float lead = 0.5f;         // when following: focus = camera + forward * lead * halfExtent
  Vec3 focus{0.0f};          // metres: box centre when not following a camera
};

struct Environment {
  SunLight sun;
  AmbientLight ambient;
  Fog fog;
  Sky sky;
  ShadowSettings shadows;
};

}  // namespace kv::render
