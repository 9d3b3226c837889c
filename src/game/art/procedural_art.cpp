/*
 * Paints interface pictures from formulas instead of loading image files. Most shapes start as a
 * distance that is negative inside; Edge turns it into coverage, and Draw stores that as the alpha
 * of a white image, while Flag samples a colour function into an opaque one. Registration hands
 * over only a painting function, which may run after RegisterProceduralArt has returned, so each
 * lambda must own what it captures.
 */
#include "game/art/procedural_art.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <vector>

#include "platform/graphics/graphics.h"
#include "platform/render/render_types.h"

namespace kelvane {
namespace {

// Edge depends on this too: a pixel is 2 / 128 = 0.0156 units wide, so a distance of half a pixel,
// 0.0078 * 64 = 0.5, takes coverage from 0.5 to 0 or 1.
constexpr int kSize = 128;  // pixels per side

// Fills an image from a coverage function of (x, y) in -1..1, y up.
kv::render::Image DrawNow(const std::function<float(float, float)>& coverage) {
  kv::render::Image img;
  img.width = img.height = kSize;
  // Every byte starts at 255 and only alpha is written later, so even transparent pixels stay
  // white and filtering brings in no dark fringe.
  img.rgba.assign(static_cast<size_t>(kSize) * kSize * 4, 255);
  for (int py = 0; py < kSize; ++py)
    for (int px = 0; px < kSize; ++px) {
      // Samples at pixel centres: column 0 gives -0.992 and column 127 gives 0.992.
      const float x = (px + 0.5f) / kSize * 2 - 1;
      const float y = 1 - (py + 0.5f) / kSize * 2;
      // Edge runs far outside 0..1 away from an outline, and converting such a float to uint8_t
      // would be undefined.
      const float a = std::clamp(coverage(x, y), 0.0f, 1.0f);
      img.rgba[(static_cast<size_t>(py) * kSize + px) * 4 + 3] = static_cast<uint8_t>(a * 255 + 0.5f);
    }
  return img;
}

// Painted when the texture is first looked up.
std::function<kv::render::Image()> Draw(std::function<float(float, float)> coverage) {
  // The returned function owns the coverage function, and paints afresh on each call.
  return [coverage = std::move(coverage)] { return DrawNow(coverage); };
}

// Soft edge: 1 inside, 0 outside, over about one pixel, from a signed distance (<0 inside).
float Edge(float d) { return 0.5f - d * kSize * 0.5f; }

// Measures along the ray from the centre, not to the nearest point of the outline, so the value is
// exact in sign but only approximate as a distance.
float StarDistance(float x, float y) {
  // Five-pointed star as the intersection of half-planes, approximated by
  // the distance to a polygon with inner and outer radii.
  constexpr float kPi = 3.14159265f;
  // The swapped arguments measure the angle from straight up, which puts a point of the star at
  // the top.
  const float a = std::atan2(x, y);
  const float r = std::sqrt(x * x + y * y);
  const float seg = 2 * kPi / 5;
  // Adding ten whole segments (4 pi) keeps the fmod argument positive for any atan2 result.
  float t = std::fmod(a + seg * 10, seg) / seg;  // 0..1 across one point
  t = std::abs(t - 0.5f) * 2;                    // 1 at a point, 0 between points
  // Radius runs from 0.38 between points to 0.94 at a tip; squaring t narrows the points, so
  // halfway gives 0.52, not 0.66.
  const float radius = 0.38f + 0.56f * t * t;
  return r - radius;
}

// Distance from p to the segment ab.
float Segment(float px, float py, float ax, float ay, float bx, float by) {
  const float dx = bx - ax, dy = by - ay;
  // Clamping t measures to the nearer end beyond the segment, which rounds the stroke caps. The
  // tiny term avoids dividing by zero when both ends coincide.
  const float t = std::clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy + 1e-9f), 0.0f, 1.0f);
  const float ex = px - (ax + dx * t), ey = py - (ay + dy * t);
  return std::sqrt(ex * ex + ey * ey);
}

// A glyph of thick rounded strokes: each stroke is a segment (x0, y0, x1, y1) in -1..1.
struct Stroke {
  float x0, y0, x1, y1;
};
float Strokes(float x, float y, std::initializer_list<Stroke> strokes, float half) {
  float d = 1e9f;
  for (const Stroke& s : strokes) d = std::min(d, Segment(x, y, s.x0, s.y0, s.x1, s.y1));
  // Taking half off the nearest distance gives the strokes their thickness; callers pass 0 to
  // merge with other shapes first.
  return d - half;
}

// Distance to an arc of a circle (centre cx, cy, radius r) between two angles in radians.
float Arc(float x, float y, float cx, float cy, float r, float from, float to) {
  const float a = std::atan2(y - cy, x - cx);
  float best = 1e9f;
  // The longest arc used, 315 degrees at radius 0.38, gets chords of about 13 degrees that stray
  // some 0.0025 from the circle, well under a pixel.
  const int steps = 24;
  for (int i = 0; i < steps; ++i) {
    const float a0 = from + (to - from) * i / steps, a1 = from + (to - from) * (i + 1) / steps;
    best = std::min(best, Segment(x, y, cx + r * std::cos(a0), cy + r * std::sin(a0), cx + r * std::cos(a1),
                                  cy + r * std::sin(a1)));
  }
  (void)a;
  return best;
}

// A flag: horizontal (rows) or vertical (columns) bands, or a Nordic cross.
kv::render::Image FlagNow(const std::function<uint32_t(float, float)>& colourAt) {
  kv::render::Image img;
  img.width = kSize;
  img.height = kSize * 2 / 3;
  img.rgba.resize(static_cast<size_t>(img.width) * img.height * 4);
  for (int py = 0; py < img.height; ++py)
    for (int px = 0; px < img.width; ++px) {
      // Here v runs down from the top, unlike y in DrawNow.
      const uint32_t c = colourAt((px + 0.5f) / img.width, (py + 0.5f) / img.height);
      uint8_t* o = &img.rgba[(static_cast<size_t>(py) * img.width + px) * 4];
      o[0] = static_cast<uint8_t>(c >> 16), o[1] = static_cast<uint8_t>(c >> 8), o[2] = static_cast<uint8_t>(c), o[3] = 255;
    }
  return img;
}

std::function<kv::render::Image()> Flag(std::function<uint32_t(float, float)> colourAt) {
  return [colourAt = std::move(colourAt)] { return FlagNow(colourAt); };
}

}  // namespace

void RegisterProceduralArt(kv::Graphics& g) {
  kv::render::TextureSettings s;
  // Flags are opaque up to the border, so wrapping would let filtering blend in the opposite edge.
  s.wrap = kv::render::TextureWrap::Clamp;
  g.RegisterTexture("disc", Draw([](float x, float y) { return Edge(std::sqrt(x * x + y * y) - 0.96f); }), s);
  g.RegisterTexture("ring", Draw([](float x, float y) {
                      const float r = std::sqrt(x * x + y * y);
                      // The smaller coverage is the overlap: inside 0.96 and outside 0.78.
                      return std::min(Edge(r - 0.96f), Edge(0.78f - r));
                    }),
                    s);
  g.RegisterTexture("star", Draw([](float x, float y) { return Edge(StarDistance(x, y + 0.06f)); }), s);
  g.RegisterTexture("star_empty", Draw([](float x, float y) {
                      const float d = StarDistance(x, y + 0.06f);
                      // Keeps distances between -0.12 and 0, leaving just the star's rim.
                      return std::min(Edge(d), Edge(-d - 0.12f));
                    }),
                    s);
  g.RegisterTexture("lock", Draw([](float x, float y) {
                      const float body = std::max(std::abs(x) - 0.62f, std::abs(y + 0.28f) - 0.5f);
                      const float r = std::sqrt(x * x + (y - 0.22f) * (y - 0.22f));
                      // A half ring above y = 0.22, then straight legs that run down behind the
                      // body, so no seam shows where the two meet.
                      const float shackle = y > 0.22f   ? std::abs(r - 0.36f) - 0.1f
                                            : y > -0.1f ? std::abs(std::abs(x) - 0.36f) - 0.1f
                                                        : 1.0f;
                      return std::max(Edge(body), Edge(shackle));
                    }),
                    s);

  // The start countdown's pictures: 1, 2, 3 and GO, white, tinted by the HUD.
  constexpr float kPi = 3.14159265f;
  const float w = 0.11f;  // half stroke width
  g.RegisterTexture("count_1", Draw([=](float x, float y) {
                      return Edge(Strokes(x, y, {{0.05f, 0.75f, 0.05f, -0.75f}, {-0.25f, 0.5f, 0.05f, 0.75f},
                                                 {-0.25f, -0.75f, 0.35f, -0.75f}}, w));
                    }),
                    s);
  g.RegisterTexture("count_2", Draw([=](float x, float y) {
                      // The arc ends near (0.315, 0.187), almost where the diagonal stroke below
                      // begins.
                      const float top = Arc(x, y, 0, 0.38f, 0.37f, -0.55f, kPi);
                      const float rest = Strokes(x, y, {{0.3f, 0.17f, -0.4f, -0.75f}, {-0.4f, -0.75f, 0.42f, -0.75f}}, 0);
                      return Edge(std::min(top, rest) - w);
                    }),
                    s);
  g.RegisterTexture("count_3", Draw([=](float x, float y) {
                      const float up = Arc(x, y, 0, 0.38f, 0.35f, -kPi * 0.5f, kPi * 0.9f);
                      const float down = Arc(x, y, 0, -0.37f, 0.38f, -kPi * 0.9f, kPi * 0.5f);
                      return Edge(std::min(up, down) - w);
                    }),
                    s);
  g.RegisterTexture("count_go", Draw([=](float x, float y) {
                      const float gee = std::min(Arc(x, y, -0.45f, 0, 0.38f, kPi * 0.25f, kPi * 2.0f),
                                                 Strokes(x, y, {{-0.45f, 0, -0.08f, 0}}, 0));
                      const float oh = std::abs(std::sqrt((x - 0.48f) * (x - 0.48f) + y * y) - 0.36f);
                      // The thinner pen, 0.0935, keeps the letters from running together: G ends
                      // at about 0.024 and O starts at about 0.027, where the full width would
                      // overlap.
                      return Edge(std::min(gee, oh) - w * 0.85f);
                    }),
                    s);

  // The eight language flags, in the language order (English first).
  auto bands = [](bool vertical, std::initializer_list<uint32_t> colours) {
    // Copied because the initializer_list's array is gone by the time the flag is painted.
    std::vector<uint32_t> c(colours);
    return Flag([vertical, c](float u, float v) {
      const float t = vertical ? u : v;
      // With three bands, 0.5 gives 1.5 and so index 1. The list must not be empty, or size() - 1
      // wraps round.
      return c[std::min(c.size() - 1, static_cast<size_t>(t * static_cast<float>(c.size())))];
    });
  };
  auto cross = [](uint32_t field, uint32_t bar, uint32_t inner) {
    return Flag([=](float u, float v) {
      const float du = std::abs(u - 0.36f), dv = std::abs(v - 0.5f);
      // An inner colour of 0 means no inner cross, so black cannot be used for one.
      if (inner && (du < 0.045f || dv < 0.07f)) return inner;
      return du < 0.09f || dv < 0.14f ? bar : field;
    });
  };
  g.RegisterTexture("flag_en", Flag([](float u, float v) {
                      const float du = std::abs(u - 0.5f), dv = std::abs(v - 0.5f);
                      if (du < 0.06f || dv < 0.1f) return 0xC8102Eu;               // red cross
                      if (du < 0.1f || dv < 0.17f) return 0xFFFFFFu;               // white border
                      // The product is near zero close to either diagonal, so one test draws both.
                      const float diag = std::abs((u - 0.5f) * 0.667f - (v - 0.5f)) * std::abs((u - 0.5f) * 0.667f + (v - 0.5f));
                      if (diag < 0.004f) return 0xFFFFFFu;                          // saltire
                      return 0x012169u;                                             // blue field
                    }),
                    s);
  g.RegisterTexture("flag_fr", bands(true, {0x0055A4, 0xFFFFFF, 0xEF4135}), s);
  g.RegisterTexture("flag_de", bands(false, {0x000000, 0xDD0000, 0xFFCE00}), s);
  g.RegisterTexture("flag_da", cross(0xC8102E, 0xFFFFFF, 0), s);
  g.RegisterTexture("flag_nl", bands(false, {0xAE1C28, 0xFFFFFF, 0x21468B}), s);
  g.RegisterTexture("flag_it", bands(true, {0x009246, 0xFFFFFF, 0xCE2B37}), s);
  // The repeated yellow makes the middle band twice as tall as each red one.
  g.RegisterTexture("flag_es", bands(false, {0xAA151B, 0xF1BF00, 0xF1BF00, 0xAA151B}), s);
  g.RegisterTexture("flag_pt", Flag([](float u, float v) {
                      // Scaling v by the flag's 2:3 proportion keeps the circle round.
                      const float dx = u - 0.4f, dy = (v - 0.5f) * 0.667f;
                      if (dx * dx + dy * dy < 0.012f) return 0xFFE900u;  // the armillary sphere, simplified
                      return u < 0.4f ? 0x006600u : 0xFF0000u;
                    }),
                    s);
  RegisterMenuArt(g);
}

}  // namespace kelvane
