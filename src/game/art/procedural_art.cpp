#include "game/art/procedural_art.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/graphics/graphics.h"
#include "platform/render/render_types.h"

namespace kelvane {
namespace {

constexpr int kSize = 128;  // pixels per side

// Fills an image from a coverage function of (x, y) in -1..1, y up.
kv::render::Image Draw(const std::function<float(float, float)>& coverage) {
  kv::render::Image img;
  img.width = img.height = kSize;
  img.rgba.assign(static_cast<size_t>(kSize) * kSize * 4, 255);
  for (int py = 0; py < kSize; ++py)
    for (int px = 0; px < kSize; ++px) {
      const float x = (px + 0.5f) / kSize * 2 - 1;
      const float y = 1 - (py + 0.5f) / kSize * 2;
      const float a = std::clamp(coverage(x, y), 0.0f, 1.0f);
      img.rgba[(static_cast<size_t>(py) * kSize + px) * 4 + 3] = static_cast<uint8_t>(a * 255 + 0.5f);
    }
  return img;
}

// Soft edge: 1 inside, 0 outside, over about one pixel, from a signed distance (<0 inside).
float Edge(float d) { return 0.5f - d * kSize * 0.5f; }

float StarDistance(float x, float y) {
  // Five-pointed star as the intersection of half-planes, approximated by
  // the distance to a polygon with inner and outer radii.
  constexpr float kPi = 3.14159265f;
  const float a = std::atan2(x, y);
  const float r = std::sqrt(x * x + y * y);
  const float seg = 2 * kPi / 5;
  float t = std::fmod(a + seg * 10, seg) / seg;  // 0..1 across one point
  t = std::abs(t - 0.5f) * 2;                    // 1 at a point, 0 between points
  const float radius = 0.38f + 0.56f * t * t;
  return r - radius;
}

}  // namespace

void RegisterProceduralArt(kv::Graphics& g) {
  kv::render::TextureSettings s;
  s.wrap = kv::render::TextureWrap::Clamp;
  g.RegisterTexture("disc", Draw([](float x, float y) { return Edge(std::sqrt(x * x + y * y) - 0.96f); }), s);
  g.RegisterTexture("ring", Draw([](float x, float y) {
                      const float r = std::sqrt(x * x + y * y);
                      return std::min(Edge(r - 0.96f), Edge(0.78f - r));
                    }),
                    s);
  g.RegisterTexture("star", Draw([](float x, float y) { return Edge(StarDistance(x, y + 0.06f)); }), s);
  g.RegisterTexture("star_empty", Draw([](float x, float y) {
                      const float d = StarDistance(x, y + 0.06f);
                      return std::min(Edge(d), Edge(-d - 0.12f));
                    }),
                    s);
  g.RegisterTexture("lock", Draw([](float x, float y) {
                      const float body = std::max(std::abs(x) - 0.62f, std::abs(y + 0.28f) - 0.5f);
                      const float r = std::sqrt(x * x + (y - 0.22f) * (y - 0.22f));
                      const float shackle = y > 0.22f ? std::abs(r - 0.36f) - 0.1f : std::abs(std::abs(x) - 0.36f) - 0.1f;
                      return std::max(Edge(body), Edge(shackle));
                    }),
                    s);
}

}  // namespace kelvane
