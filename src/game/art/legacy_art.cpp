/*
 * Computes small RGBA pictures pixel by pixel from colour functions and registers them with the
 * graphics service under fixed names. Shapes are distances that are negative inside; Cover turns a
 * distance into soft-edged coverage and Over lays a colour on with it, so the order of the Over
 * calls is the order of the layers. Pictures with a cut-out outline set their alpha last, from the
 * outer shape. RegisterLegacyArt wraps its colour functions in Paint, which puts the work off,
 * while RegisterLevelCovers calls PaintNow at once and adds a material for each picture. Both look
 * for textures already registered, so repeated calls do not paint again.
 */
#include "game/art/legacy_art.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <vector>

#include "platform/graphics/graphics.h"
#include "platform/render/render_types.h"

namespace kelvane {
namespace {

using Rgba = std::array<float, 4>;

// An image from a colour function of (x, y) in -1..1 (y up; x scaled by the aspect).
kv::render::Image PaintNow(int w, int h, const std::function<Rgba(float, float)>& f) {
  kv::render::Image img;
  img.width = w;
  img.height = h;
  img.rgba.resize(static_cast<size_t>(w) * h * 4);
  // Scaling x by the aspect keeps circles round: a 256 x 96 image spans about -2.67..2.67 in x and
  // -1..1 in y, so shapes on wide images may have half widths above 1.
  const float aspect = static_cast<float>(w) / static_cast<float>(h);
  for (int py = 0; py < h; ++py)
    for (int px = 0; px < w; ++px) {
      // Samples at pixel centres. Row 0 is the top of the image, so y is flipped: with h = 160 the
      // first row has y = 0.99375.
      const float x = ((px + 0.5f) / w * 2 - 1) * aspect, y = 1 - (py + 0.5f) / h * 2;
      const Rgba c = f(x, y);
      uint8_t* o = &img.rgba[(static_cast<size_t>(py) * w + px) * 4];
      // The clamp is needed because colours may leave 0..1 and casting an out-of-range float to a
      // byte is undefined; adding 0.5 rounds, so 0.5 becomes 128.
      for (int i = 0; i < 4; ++i) o[i] = static_cast<uint8_t>(std::clamp(c[i], 0.0f, 1.0f) * 255 + 0.5f);
    }
  return img;
}

// Painted when the texture is first looked up.
std::function<kv::render::Image()> Paint(int w, int h, std::function<Rgba(float, float)> f) {
  // The returned function owns f and runs after the registering call has ended, so colour
  // functions given to Paint must capture by value, not by reference to locals.
  return [w, h, f = std::move(f)] { return PaintNow(w, h, f); };
}

// `px` is the width of the soft edge in the shape's own units and must not be 0. Coverage is 1 at
// d = -px/2, 0.5 on the outline and 0 at d = px/2.
float Cover(float d, float px) { return std::clamp(0.5f - d / px, 0.0f, 1.0f); }  // d < 0 inside

// Signed distance to a rounded rectangle of half size (hx, hy) and corner radius r.
float RoundRect(float x, float y, float hx, float hy, float r) {
  // Moves the point into one quadrant and measures from the centre of the corner circle. For half
  // size 0.96 and r = 0.12, the point (0.96, 0) gives qx = 0.12 and qy = -0.84, so the result is
  // 0.12 + 0 - 0.12 = 0, on the edge.
  const float qx = std::abs(x) - hx + r, qy = std::abs(y) - hy + r;
  const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
  return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}

// Distance from (px, py) to the nearest point of the segment a-b; clamping t gives the strokes
// round ends. The 1e-9 keeps a segment of zero length from dividing 0 by 0, so such a segment
// works as a dot.
float Segment(float px, float py, float ax, float ay, float bx, float by) {
  const float dx = bx - ax, dy = by - ay;
  const float t = std::clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy + 1e-9f), 0.0f, 1.0f);
  const float ex = px - (ax + dx * t), ey = py - (ay + dy * t);
  return std::sqrt(ex * ex + ey * ey);
}

struct Seg {
  float x0, y0, x1, y1;
};
// Distance to the nearest stroke's centre line, not negative even on the line: callers subtract
// half the stroke thickness to get a shape. An empty list gives 1e9, which covers nothing.
float Strokes(float x, float y, const std::vector<Seg>& s) {
  float d = 1e9f;
  for (const Seg& g : s) d = std::min(d, Segment(x, y, g.x0, g.y0, g.x1, g.y1));
  return d;
}

// Seven-segment digits in a box of half width 0.5 and half height 1.
std::vector<Seg> Digit(int d, float ox, float oy, float s) {
  // Bit i of kSegs[d] switches on all[i], so the two tables must keep the same segment order. d is
  // used as an index unchecked and must be 0..9.
  static const int kSegs[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
  const Seg all[7] = {{-0.5f, 1, 0.5f, 1},   {0.5f, 1, 0.5f, 0},    {0.5f, 0, 0.5f, -1}, {-0.5f, -1, 0.5f, -1},
                      {-0.5f, -1, -0.5f, 0}, {-0.5f, 0, -0.5f, 1}, {-0.5f, 0, 0.5f, 0}};
  std::vector<Seg> out;
  for (int i = 0; i < 7; ++i)
    if (kSegs[d] & (1 << i))
      out.push_back({ox + all[i].x0 * s, oy + all[i].y0 * s, ox + all[i].x1 * s, oy + all[i].y1 * s});
  return out;
}

// t is not clamped, and the dim plate relies on that: it passes values up to about 1.6 to go
// darker than b.
Rgba Mix(const Rgba& a, const Rgba& b, float t) {
  return {a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t, a[3] + (b[3] - a[3]) * t};
}
Rgba Hex(uint32_t c, float a = 1) {
  return {((c >> 16) & 255) / 255.0f, ((c >> 8) & 255) / 255.0f, (c & 255) / 255.0f, a};
}
// The colour moves towards `top` by coverage alone; top's alpha enters only the resulting alpha,
// which never drops below that of `under`. Painting over an opaque colour therefore cannot make it
// transparent, and outlines have to be cut by writing c[3] afterwards.
Rgba Over(const Rgba& under, const Rgba& top, float coverage) {
  const Rgba t = Mix(under, top, coverage);
  return {t[0], t[1], t[2], std::max(under[3], coverage * top[3])};
}

// The cover palettes: sky and ground of a little race scene, by level.
struct CoverLook {
  uint32_t skyTop, skyBottom, ground, road;
};
// Levels take these rows in turn, so a row inserted or removed changes the look of the levels
// after it.
const CoverLook kLooks[] = {
    {0x3F8FE0, 0xCDEBFA, 0x5FA83C, 0x4A4A50},  // meadow noon
    {0xE0703A, 0xF8D28A, 0xC98B4A, 0x5A4638},  // canyon
    {0x6A8FC8, 0xE8F0F8, 0xEEF4FA, 0x5A6070},  // snow
    {0x3A2F6A, 0xF49A6A, 0x3F6E5A, 0x3A3A44},  // sunset coast
    {0x0E1430, 0x384070, 0x22303A, 0x2A2A34},  // night
    {0x2F9A9A, 0xC8F0E0, 0x7FB04A, 0x505058},  // lagoon
};

}  // namespace

std::string CoverName(int level) { return "cover_" + std::to_string(level); }

// Painting at once lets the colour function capture the locals of each pass by reference; with
// Paint they would be gone by the time it ran.
void RegisterLevelCovers(kv::Graphics& g, int count) {
  kv::render::TextureSettings s;
  s.wrap = kv::render::TextureWrap::Clamp;
  for (int level = 1; level <= count; ++level) {
    // Lets a later call with a larger count add just the new levels. The material is skipped along
    // with the texture.
    if (g.HasTexture(CoverName(level))) continue;
    // Levels start at 1: level 1 takes row 0, level 6 row 5, and level 7 row 0 again.
    const CoverLook& look = kLooks[(level - 1) % std::size(kLooks)];
    // Sideways shift of the road at the horizon, within -0.35..0.35 and fixed for each level:
    // about 0.35 for level 1 and -0.09 for level 2.
    const float bend = 0.35f * std::sin(level * 1.7f);
    std::vector<Seg> number;
    const std::string digits = std::to_string(level);
    const float size = 0.28f, gap = 0.72f;
    for (size_t i = 0; i < digits.size(); ++i) {
      // Centres the number: one digit sits at 0, two digits at -0.36 and 0.36.
      const float ox = (static_cast<float>(i) - (digits.size() - 1) * 0.5f) * gap;
      auto d = Digit(digits[i] - '0', ox, 0.28f, size);
      number.insert(number.end(), d.begin(), d.end());
    }
    kv::render::Image img = PaintNow(160, 160, [&](float x, float y) {
      const float frame = RoundRect(x, y, 0.96f, 0.96f, 0.12f);
      // Coverage is already 0 this far outside the frame, so the rest of the work can be skipped.
      if (frame > 0.02f) return Rgba{0, 0, 0, 0};
      Rgba c = y > -0.25f ? Mix(Hex(look.skyBottom), Hex(look.skyTop), (y + 0.25f) / 1.25f) : Hex(look.ground);
      // A road winding into the distance.
      const float t = std::clamp((-0.25f - y) / 0.75f, 0.0f, 1.0f);  // 0 at the horizon, 1 at the bottom
      // The shift fades with the square of the nearness, so the road starts at `bend` on the
      // horizon and meets the bottom edge in the middle.
      const float centre = bend * (1 - t) * (1 - t);
      const float half = 0.04f + 0.55f * t;
      if (y < -0.25f && std::abs(x - centre) < half) {
        c = Hex(look.road);
        // Six dashes along the road, painted in the first half of each step: t = 0.05 gives 0.3
        // and is painted, t = 0.1 gives 0.6 and is a gap.
        if (std::abs(x - centre) < 0.02f + 0.03f * t && std::fmod(t * 6 + 10, 1.0f) < 0.5f) c = Hex(0xF4F0E0);
      }
      // The level number, white with a dark outline.
      const float d = Strokes(x, y, number);
      // The dark strokes are wider and go down first; the white ones over them leave a border of
      // 0.055 on each side.
      c = Over(c, Hex(0x1A1A22), Cover(d - 0.13f, 0.02f));
      c = Over(c, Hex(0xFFFFFF), Cover(d - 0.075f, 0.02f));
      // A white rim.
      c = Over(c, Hex(0xFFFFFF), Cover(std::abs(frame + 0.02f) - 0.025f, 0.02f));
      // Must come after the Over calls, which would keep the alpha at 1, so that the rounded
      // corners fade out.
      c[3] = Cover(frame - 0.0f, 0.02f);
      return c;
    });
    // Registered before the material below, which looks the texture up by this name.
    g.RegisterTexture(CoverName(level), img, s);
    kv::render::Material m;
    m.texture = g.Texture(CoverName(level));
    m.lit = false;
    m.fog = false;
    m.receiveShadows = false;
    m.vertexColors = false;
    m.transparent = true;
    g.RegisterMaterial(CoverName(level), m);
  }
}

void RegisterLegacyArt(kv::Graphics& g) {
  // One name stands for the whole set, so it must stay a texture that this function registers.
  if (g.HasTexture("legacy_plate")) return;
  kv::render::TextureSettings s;
  s.wrap = kv::render::TextureWrap::Clamp;
  // Button plates: a rounded bar with a lighter top, in three strengths.
  auto plate = [&](const char* name, float rim, float light) {
    g.RegisterTexture(name, Paint(256, 96, [=](float x, float y) {
                        const float d = RoundRect(x, y, 2.56f, 0.9f, 0.45f);
                        // `light` sets how much of the shade reaches the bottom: 0 gives all of
                        // it, 0.7 leaves 30 percent, and -0.6 goes to 160 percent, where red falls
                        // to about 0.55 instead of 0.72.
                        Rgba c = Mix(Hex(0xFFFFFF), Hex(0xB8C4D0), (1 - y) * 0.5f * (1 - light));
                        // `rim` is half the width of the white line, whose middle lies 0.06 inside
                        // the edge. With rim = 0 a faint line remains, since Cover(0) is 0.5.
                        c = Over(c, Hex(0xFFFFFF), Cover(std::abs(d + 0.06f) - rim, 0.03f));
                        c[3] = Cover(d, 0.03f);
                        return c;
                      }),
                      s);
  };
  plate("legacy_plate", 0.02f, 0.0f);
  plate("legacy_plate_lit", 0.06f, 0.7f);
  plate("legacy_plate_dim", 0.0f, -0.6f);
  g.RegisterTexture("legacy_round", Paint(128, 128, [](float x, float y) {
                      const float r = std::sqrt(x * x + y * y);
                      Rgba c = Mix(Hex(0xFFFFFF), Hex(0xB8C4D0), (1 - y) * 0.5f);
                      c[3] = Cover(r - 0.94f, 0.02f);
                      return c;
                    }),
                    s);
  // Arrows, plus and minus: white glyphs on a round plate.
  // Each glyph also comes lit ("NAME_glow"), the pressed look.
  auto glyph = [&](const char* name, std::vector<Seg> segs) {
    // segs and lit are captured by value because both painters run after glyph has returned.
    for (const bool lit : {false, true})
      g.RegisterTexture(std::string(name) + (lit ? "_glow" : ""), Paint(128, 128, [segs, lit](float x, float y) {
                          const float r = std::sqrt(x * x + y * y);
                          Rgba c = lit ? Mix(Hex(0x4C9BFF), Hex(0x2C6FD8), (1 - y) * 0.5f)
                                       : Mix(Hex(0x2C6FD8), Hex(0x174A9C), (1 - y) * 0.5f);
                          // The lit ring is wider and reaches 0.86 + 0.08 = 0.94, exactly the
                          // radius at which the alpha cuts the plate.
                          c = Over(c, Hex(lit ? 0xFFD23A : 0xFFFFFF), Cover(std::abs(r - 0.86f) - (lit ? 0.08f : 0.05f), 0.02f));
                          c = Over(c, Hex(0xFFFFFF), Cover(Strokes(x, y, segs) - 0.11f, 0.02f));
                          c[3] = Cover(r - 0.94f, 0.02f);
                          return c;
                        }),
                        s);
  };
  glyph("arrow_left", {{0.15f, 0.45f, -0.3f, 0}, {-0.3f, 0, 0.15f, -0.45f}});
  glyph("arrow_right", {{-0.15f, 0.45f, 0.3f, 0}, {0.3f, 0, -0.15f, -0.45f}});
  glyph("legacy_plus", {{-0.42f, 0, 0.42f, 0}, {0, -0.42f, 0, 0.42f}});
  glyph("legacy_minus", {{-0.42f, 0, 0.42f, 0}});
  glyph("legacy_back", {{0.35f, 0, -0.35f, 0}, {-0.35f, 0, -0.05f, 0.3f}, {-0.35f, 0, -0.05f, -0.3f}});
  glyph("legacy_home", {{-0.45f, 0, 0, 0.42f}, {0, 0.42f, 0.45f, 0}, {-0.3f, 0, -0.3f, -0.4f}, {-0.3f, -0.4f, 0.3f, -0.4f},
                        {0.3f, -0.4f, 0.3f, 0}});
  glyph("legacy_retry", {{0.35f, 0.25f, 0.35f, -0.15f}, {0.35f, -0.15f, 0, -0.4f}, {0, -0.4f, -0.35f, -0.15f},
                         {-0.35f, -0.15f, -0.35f, 0.25f}, {-0.35f, 0.25f, -0.15f, 0.05f}, {-0.35f, 0.25f, -0.55f, 0.05f}});
  glyph("legacy_play", {{-0.2f, 0.4f, 0.35f, 0}, {0.35f, 0, -0.2f, -0.4f}, {-0.2f, -0.4f, -0.2f, 0.4f}});
  glyph("legacy_help", {{-0.22f, 0.3f, -0.1f, 0.44f}, {-0.1f, 0.44f, 0.12f, 0.44f}, {0.12f, 0.44f, 0.24f, 0.3f},
                        {0.24f, 0.3f, 0.24f, 0.16f}, {0.24f, 0.16f, 0, -0.02f}, {0, -0.02f, 0, -0.14f},
                        {0, -0.4f, 0, -0.42f}});
  // Four segments of zero length, drawn as round dots of radius 0.11.
  glyph("legacy_apps", {{-0.22f, 0.22f, -0.22f, 0.22f}, {0.22f, 0.22f, 0.22f, 0.22f}, {-0.22f, -0.22f, -0.22f, -0.22f},
                        {0.22f, -0.22f, 0.22f, -0.22f}});
  // The sound switch: a speaker with waves, or crossed out.
  auto speaker = [&](const char* name, bool on) {
    std::vector<Seg> body{{-0.5f, 0.18f, -0.5f, -0.18f}, {-0.5f, 0.18f, -0.25f, 0.18f}, {-0.5f, -0.18f, -0.25f, -0.18f},
                          {-0.25f, 0.18f, 0.02f, 0.42f}, {-0.25f, -0.18f, 0.02f, -0.42f}, {0.02f, 0.42f, 0.02f, -0.42f}};
    if (on) {
      body.push_back({0.22f, 0.2f, 0.3f, 0});
      body.push_back({0.3f, 0, 0.22f, -0.2f});
      body.push_back({0.38f, 0.36f, 0.52f, 0});
      body.push_back({0.52f, 0, 0.38f, -0.36f});
    } else {
      body.push_back({0.2f, 0.22f, 0.56f, -0.22f});
      body.push_back({0.2f, -0.22f, 0.56f, 0.22f});
    }
    // Going through glyph gives each switch picture its "_glow" twin as well.
    glyph(name, body);
  };
  speaker("sound_on", true);
  speaker("sound_off", false);
  // The picker's level tiles: open with 0 to 3 stars, pressed, locked.
  auto tile = [&](const std::string& name, int stars, bool locked, bool lit) {
    g.RegisterTexture(name, Paint(128, 128, [=](float x, float y) {
                        const float d = RoundRect(x, y, 0.92f, 0.92f, 0.2f);
                        Rgba c = locked ? Mix(Hex(0x6A7280), Hex(0x454B55), (1 - y) * 0.5f)
                                        : Mix(Hex(0xFFB347), Hex(0xE8731A), (1 - y) * 0.5f);
                        if (lit) c = Mix(c, Hex(0xFFFFFF), 0.3f);
                        c = Over(c, Hex(lit ? 0xFFD23A : 0xFFFFFF), Cover(std::abs(d + 0.05f) - (lit ? 0.05f : 0.025f), 0.02f));
                        if (locked) {
                          // The lock's body is a box centred on (0, -0.42); its top edge is at y =
                          // -0.2, where the shackle's half ring begins. Below that line the
                          // shackle counts as far outside, and the smaller of the two distances
                          // joins both parts.
                          const float body = std::max(std::abs(x) - 0.3f, std::abs(y + 0.42f) - 0.22f);
                          const float r = std::sqrt(x * x + (y + 0.2f) * (y + 0.2f));
                          const float shackle = y > -0.2f ? std::abs(r - 0.18f) - 0.05f : 1.0f;
                          c = Over(c, Hex(0xE8ECF2), Cover(std::min(body, shackle), 0.02f));
                        } else {
                          for (int i = 0; i < 3; ++i) {
                            const float sx = (i - 1) * 0.52f, sy = -0.6f;
                            // atan2 takes x first, so the angle is measured from straight up and
                            // one tip of the star points upwards.
                            const float a = std::atan2(x - sx, y - sy), rr = std::sqrt((x - sx) * (x - sx) + (y - sy) * (y - sy));
                            // Folds the angle into one of five equal sectors. Two full turns are
                            // added first because fmod keeps the sign of a negative angle.
                            float t = std::fmod(a + 6.2831853f * 2, 1.2566371f) / 1.2566371f;
                            t = std::abs(t - 0.5f) * 2;
                            // After the folding t is 1 at a tip and 0 midway between tips, so the
                            // outline's radius runs from 0.22 down to 0.09. The value is measured
                            // along the ray from the centre, which is close enough for a thin soft
                            // edge.
                            const float sd = rr - (0.09f + 0.13f * t * t);
                            c = Over(c, i < stars ? Hex(0xFFE14A) : Hex(0x8A4A10, 0.6f), Cover(sd, 0.02f));
                          }
                        }
                        c[3] = Cover(d, 0.02f);
                        return c;
                      }),
                      s);
  };
  for (int st = 0; st <= 3; ++st) tile("level_tile_" + std::to_string(st), st, false, false);
  tile("level_tile_glow", 0, false, true);
  // The star count has no effect on locked tiles, as the lock is drawn instead of the stars.
  tile("level_tile_locked", 0, true, false);
  tile("level_tile_locked_glow", 0, true, true);
  // The marker round the chosen flag: a glowing frame.
  g.RegisterTexture("legacy_marker", Paint(192, 128, [](float x, float y) {
                      const float d = RoundRect(x, y, 1.42f, 0.94f, 0.12f);
                      Rgba c = Hex(0xFFD23A);
                      // The colour is the same everywhere and only the alpha draws the frame, so
                      // the middle stays clear and the soft edges keep a pure yellow.
                      c[3] = Cover(std::abs(d + 0.06f) - 0.06f, 0.02f);
                      return c;
                    }),
                    s);
  // The backdrop of every classic screen: a dusk sky with speed streaks.
  g.RegisterTexture("legacy_backdrop", Paint(320, 180, [](float x, float y) {
                      Rgba c = Mix(Hex(0x0B1E3F), Hex(0x2D6CB5), (y + 1) * 0.5f);
                      // Slanted stripes, one every 0.55 and 0.05 wide. The 10 keeps the value
                      // positive over the whole picture, so the pattern does not mirror at zero.
                      const float streak = std::fmod(std::abs(x * 0.8f - y * 1.6f + 10), 0.55f);
                      if (streak < 0.05f) c = Mix(c, Hex(0x5FA0E8), 0.35f);
                      // Replaces the colour after the streaks, so none show on the ground. The
                      // blend runs from the bottom edge (0) up to y = -0.55 (1).
                      if (y < -0.55f) c = Mix(Hex(0x1A2230), Hex(0x0B1E3F), (y + 1) / 0.45f);
                      return c;
                    }),
                    s);
  // The splash: a sunset with a road running to the horizon.
  g.RegisterTexture("legacy_splash", Paint(320, 180, [](float x, float y) {
                      if (y > -0.1f) {
                        Rgba c = Mix(Hex(0xF7A35C), Hex(0x3B2A6E), (y + 0.1f) / 1.1f);
                        // The factor 4 flattens the sun to half its width. Its centre is just
                        // above the horizon at y = -0.1, and the lower part is cut off because
                        // this branch paints only above that line.
                        const float sun = std::sqrt(x * x + (y + 0.05f) * (y + 0.05f) * 4);
                        return Over(c, Hex(0xFFE28A), Cover(sun - 0.35f, 0.02f));
                      }
                      const float t = (-0.1f - y) / 0.9f;
                      Rgba c = Mix(Hex(0x4C3A2A), Hex(0x2A1E18), t);
                      // The half width grows from 0.05 at the horizon to 1.25 at the bottom; the
                      // centre line goes on afterwards so that it lies on top.
                      if (std::abs(x) < 0.05f + 1.2f * t) c = Hex(0x35353D);
                      if (std::abs(x) < 0.01f + 0.04f * t && std::fmod(t * 8, 1.0f) < 0.5f) c = Hex(0xF4E8C0);
                      return c;
                    }),
                    s);
  // Help pictures: a phone held in landscape, with the two steer buttons or tilted.
  auto phone = [&](const char* name, bool tilt) {
    g.RegisterTexture(name, Paint(320, 180, [tilt](float x, float y) mutable {
                        Rgba c = Mix(Hex(0x10243F), Hex(0x1E4A7E), (y + 1) * 0.5f);
                        // The phone sits in the upper part, leaving the lower third for the help lines.
                        x = x * 1.45f, y = (y - 0.32f) * 1.45f;
                        // A second pair of coordinates for the phone, so that it can turn while
                        // the arrow, drawn with x and y, stays put.
                        float px = x, py = y;
                        if (tilt) {  // the phone turned 15 degrees, with a curved arrow above it
                          const float a = 0.26f;
                          // Turning the sample point one way turns the picture the other way: the
                          // phone appears tilted clockwise.
                          px = x * std::cos(a) - y * std::sin(a);
                          py = x * std::sin(a) + y * std::cos(a);
                          const float r = std::sqrt(x * x + (y + 0.2f) * (y + 0.2f));
                          const float ang = std::atan2(y + 0.2f, x);
                          if (ang > 0.6f && ang < 2.5f) c = Over(c, Hex(0xFFD23A), Cover(std::abs(r - 0.95f) - 0.035f, 0.01f));
                          c = Over(c, Hex(0xFFD23A), Cover(Strokes(x, y, {{-0.66f, 0.38f, -0.78f, 0.5f}, {-0.66f, 0.38f, -0.5f, 0.42f}}) - 0.035f, 0.01f));
                        }
                        const float body = RoundRect(px, py, 1.05f, 0.55f, 0.12f);
                        c = Over(c, Hex(0x202228), Cover(body, 0.01f));
                        // The screen is painted over the body and is smaller, which leaves the
                        // dark border of the phone.
                        c = Over(c, Hex(0x6DB4F0), Cover(RoundRect(px, py, 0.92f, 0.46f, 0.04f), 0.01f));
                        if (!tilt) {
                          // Both buttons come from one formula mirrored by `side`: for -1 the
                          // arrow's tip is at x = -0.76 and its arms end at -0.65, so it points
                          // outwards to the left.
                          for (float side : {-1.0f, 1.0f}) {
                            const float r = std::sqrt((px - side * 0.7f) * (px - side * 0.7f) + (py + 0.22f) * (py + 0.22f));
                            c = Over(c, Hex(0xFFFFFF, 0.85f), Cover(r - 0.16f, 0.01f));
                            const float ax = side * 0.7f;
                            c = Over(c, Hex(0x174A9C), Cover(Strokes(px, py, {{ax + side * 0.06f, -0.22f, ax - side * 0.05f, -0.12f},
                                                                            {ax + side * 0.06f, -0.22f, ax - side * 0.05f, -0.32f}}) - 0.03f, 0.01f));
                          }
                        }
                        return c;
                      }),
                      s);
  };
  phone("help_touch", false);
  phone("help_tilt", true);
  // Pictures of the maker's other apps for the more-apps screen: a card in
  // the app's colour with its emblem.
  struct App {
    const char* name;
    uint32_t top, bottom;
    int emblem;  // 0 wheel, 1 wave, 2 star
  };
  for (const App& a : {App{"app_trials", 0xF2994A, 0xC0392B, 0}, App{"app_surf", 0x56CCF2, 0x2F80ED, 1},
                       App{"app_puzzle", 0xBB6BD9, 0x6C3483, 2}}) {
    // `a` is copied into the painter because the list it comes from is gone when the painter runs.
    g.RegisterTexture(a.name, Paint(160, 160, [a](float x, float y) {
                        const float d = RoundRect(x, y, 0.94f, 0.94f, 0.24f);
                        Rgba c = Mix(Hex(a.top), Hex(a.bottom), (1 - y) * 0.5f);
                        // Counts as outside the emblem, so a number without a branch below leaves
                        // a plain card.
                        float e = 1;
                        const float r = std::sqrt(x * x + y * y);
                        // The smaller distance joins the ring and its two crossed spokes into one
                        // shape.
                        if (a.emblem == 0) e = std::min(std::abs(r - 0.5f) - 0.08f, Strokes(x, y, {{-0.5f, 0, 0.5f, 0}, {0, -0.5f, 0, 0.5f}}) - 0.05f);
                        // Adding 1 beyond |x| = 0.62 pushes the distance out of reach and cuts the
                        // wave off before the card's edge.
                        if (a.emblem == 1) e = std::abs(y - 0.18f * std::sin(x * 5)) - 0.09f + (std::abs(x) > 0.62f ? 1.0f : 0.0f);
                        if (a.emblem == 2) {
                          // The same folding as for the stars on the level tiles, with the radius
                          // running from 0.26 to 0.6.
                          float t = std::fmod(std::atan2(x, y) + 6.2831853f * 2, 1.2566371f) / 1.2566371f;
                          t = std::abs(t - 0.5f) * 2;
                          e = r - (0.26f + 0.34f * t * t);
                        }
                        c = Over(c, Hex(0xFFFFFF), Cover(e, 0.02f));
                        c[3] = Cover(d, 0.02f);
                        return c;
                      }),
                      s);
  }
  // The more-apps card frame (the app's colour tints it).
  g.RegisterTexture("app_card", Paint(160, 160, [](float x, float y) {
                      const float d = RoundRect(x, y, 0.94f, 0.94f, 0.22f);
                      // Kept to white and light grey, so that a tint still shows clearly.
                      Rgba c = Mix(Hex(0xFFFFFF), Hex(0x9AA6B4), (1 - y) * 0.5f);
                      const float r = std::sqrt(x * x + (y - 0.1f) * (y - 0.1f));
                      c = Over(c, Hex(0xFFFFFF), Cover(std::abs(r - 0.45f) - 0.06f, 0.02f));
                      c[3] = Cover(d, 0.02f);
                      return c;
                    }),
                    s);
}

}  // namespace kelvane
