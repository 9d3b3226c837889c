// The menus' artwork, drawn by code: the backdrop, the level cards and their
// overlays (stars, lock, grey-out) and the on / off switch.
#include <algorithm>
#include <cmath>
#include <functional>

#include "game/art/procedural_art.h"
#include "platform/graphics/graphics.h"
#include "platform/render/render_types.h"

namespace kelvane {
namespace {

struct Rgba {
  float r, g, b, a;
};

Rgba Hex(uint32_t c, float a = 1) {
  return {((c >> 16) & 255) / 255.0f, ((c >> 8) & 255) / 255.0f, (c & 255) / 255.0f, a};
}
Rgba Mix(const Rgba& a, const Rgba& b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
// `top` painted over `under` with coverage t.
Rgba Over(const Rgba& under, const Rgba& top, float t) {
  t = std::clamp(t, 0.0f, 1.0f) * top.a;
  const float a = t + under.a * (1 - t);
  if (a <= 0) return {0, 0, 0, 0};
  auto ch = [&](float u, float o) { return (o * t + u * under.a * (1 - t)) / a; };
  return {ch(under.r, top.r), ch(under.g, top.g), ch(under.b, top.b), a};
}

// An image from a colour function of (u, v) in 0..1, v up; `px` is one pixel in u.
kv::render::Image PaintNow(int w, int h, const std::function<Rgba(float, float, float)>& at) {
  kv::render::Image img;
  img.width = w;
  img.height = h;
  img.rgba.resize(static_cast<size_t>(w) * h * 4);
  const float px = 1.0f / static_cast<float>(w);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const Rgba c = at((x + 0.5f) / w, 1 - (y + 0.5f) / h, px);
      uint8_t* o = &img.rgba[(static_cast<size_t>(y) * w + x) * 4];
      o[0] = static_cast<uint8_t>(std::clamp(c.r, 0.0f, 1.0f) * 255 + 0.5f);
      o[1] = static_cast<uint8_t>(std::clamp(c.g, 0.0f, 1.0f) * 255 + 0.5f);
      o[2] = static_cast<uint8_t>(std::clamp(c.b, 0.0f, 1.0f) * 255 + 0.5f);
      o[3] = static_cast<uint8_t>(std::clamp(c.a, 0.0f, 1.0f) * 255 + 0.5f);
    }
  return img;
}

// Painted when the texture is first looked up.
std::function<kv::render::Image()> Paint(int w, int h, std::function<Rgba(float, float, float)> f) {
  return [w, h, f = std::move(f)] { return PaintNow(w, h, f); };
}

// Coverage of a signed distance (< 0 inside), soft over `px`.
float Cover(float d, float px) { return std::clamp(0.5f - d / px, 0.0f, 1.0f); }

float StarD(float x, float y) {
  constexpr float kPi = 3.14159265f;
  const float a = std::atan2(x, y);
  const float r = std::sqrt(x * x + y * y);
  const float seg = 2 * kPi / 5;
  float t = std::fmod(a + seg * 10, seg) / seg;
  t = std::abs(t - 0.5f) * 2;
  return r - (0.38f + 0.56f * t * t);
}

// A rounded box's signed distance: centre (cx, cy), half size (hx, hy), radius r.
float BoxD(float x, float y, float cx, float cy, float hx, float hy, float r) {
  const float qx = std::abs(x - cx) - hx + r, qy = std::abs(y - cy) - hy + r;
  return std::sqrt(std::max(qx, 0.0f) * std::max(qx, 0.0f) + std::max(qy, 0.0f) * std::max(qy, 0.0f)) +
         std::min(std::max(qx, qy), 0.0f) - r;
}

const Rgba kGold = Hex(0xffcb2e), kNavy = Hex(0x16203a), kOrange = Hex(0xff7a1a);

}  // namespace

void RegisterMenuArt(kv::Graphics& g) {
  kv::render::TextureSettings s;
  s.wrap = kv::render::TextureWrap::Clamp;

  // Backdrop: a sky over green hills and a road running into the distance.
  g.RegisterTexture("menu_backdrop", Paint(480, 270, [](float u, float v, float px) {
    const float horizon = 0.52f;
    Rgba c = Mix(Hex(0x9fd3f5), Hex(0x3d8fd9), (v - horizon) / (1 - horizon));
    const float hill1 = horizon + 0.07f * std::sin(u * 7.0f + 1.0f) + 0.04f * std::sin(u * 17.0f);
    const float hill2 = horizon - 0.01f + 0.05f * std::sin(u * 4.0f + 3.0f);
    c = Over(c, Hex(0x7fc96b), Cover((v - hill1) * 2, px));
    c = Over(c, Hex(0x5fb24f), Cover((v - hill2) * 2, px));
    if (v < horizon) {
      Rgba grass = Mix(Hex(0x4f9e3f), Hex(0x6cc255), v / horizon);
      c = Over(c, grass, Cover((v - horizon + 0.02f) * 2, px));
      // The road: from the bottom's width to a point on the horizon.
      const float depth = (horizon - v) / horizon;  // 0 at the horizon, 1 at the bottom
      const float half = 0.03f + 0.5f * depth;
      const float dx = std::abs(u - 0.5f);
      c = Over(c, Hex(0x5b6070), Cover(dx - half, px));
      c = Over(c, Hex(0xffffff), Cover(std::abs(dx - half * 0.93f) - 0.012f * depth, px));
      const float dash = std::fmod(std::pow(depth, 0.5f) * 14.0f, 1.0f);
      if (dash < 0.5f) c = Over(c, kGold, Cover(dx - 0.012f * depth, px));
      // Red and white kerbs along the road.
      const float kerb = std::fmod(std::pow(depth, 0.5f) * 28.0f, 1.0f);
      c = Over(c, kerb < 0.5f ? Hex(0xe84040) : Hex(0xf2f2f2), Cover(std::abs(dx - half - 0.02f * depth) - 0.02f * depth, px));
    }
    return c;
  }), s);

  // A level's card: a bend of track seen from above, framed.
  g.RegisterTexture("level_card", Paint(320, 180, [](float u, float v, float px) {
    const float x = u * 16.0f / 9.0f;
    Rgba c = Mix(Hex(0x3f8f3a), Hex(0x6cc255), v);
    const float road = v - (0.45f + 0.22f * std::sin(x * 2.2f + 0.6f));
    c = Over(c, Hex(0xe84040), Cover(std::abs(road) - 0.16f, px));
    c = Over(c, Hex(0x5b6070), Cover(std::abs(road) - 0.13f, px));
    if (std::fmod(x * 6.0f, 1.0f) < 0.5f) c = Over(c, Hex(0xffffff), Cover(std::abs(road) - 0.008f, px));
    // Darker towards the bottom, where the texts sit.
    c = Over(c, Hex(0x0b1222), 0.55f * std::clamp(1 - v * 2.2f, 0.0f, 1.0f));
    const float frame = BoxD(u, v, 0.5f, 0.5f, 0.5f, 0.5f, 0.06f);
    c = Over(c, Hex(0xffffff), Cover(std::abs(frame + 0.012f) - 0.008f, px));
    c.a = Cover(frame, px);
    return c;
  }), s);

  // Stars earned: three places, lit gold or dark.
  for (int lit = 0; lit <= 3; ++lit)
    g.RegisterTexture("stars_" + std::to_string(lit), Paint(320, 180, [lit](float u, float v, float px) {
      Rgba c{0, 0, 0, 0};
      for (int i = 0; i < 3; ++i) {
        const float cx = 0.5f + (static_cast<float>(i) - 1) * 0.16f, cy = i == 1 ? 0.52f : 0.48f;
        const float r = i == 1 ? 0.095f : 0.08f;  // in u; v is 9/16 of it
        const float x = (u - cx) / r, y = (v - cy) / (r * 16.0f / 9.0f);
        const float d = StarD(x, y) * r;
        c = Over(c, Hex(0x0b1222, 0.7f), Cover(d - 0.01f, px));
        c = Over(c, i < lit ? kGold : Hex(0x3a4258), Cover(d, px));
      }
      return c;
    }), s);

  // A locked level: the card dimmed under a lock.
  g.RegisterTexture("level_lock", Paint(320, 180, [](float u, float v, float px) {
    Rgba c = Hex(0x0b1222, 0.55f);
    const float x = (u - 0.5f) * 16.0f / 9.0f, y = v - 0.55f;
    const float body = BoxD(x, y, 0, -0.06f, 0.11f, 0.09f, 0.02f);
    const float r = std::sqrt(x * x + (y - 0.03f) * (y - 0.03f));
    const float shackle = y > 0.03f    ? std::abs(r - 0.07f) - 0.02f
                          : y > -0.03f ? std::abs(std::abs(x) - 0.07f) - 0.02f
                                       : 1.0f;
    c = Over(c, Hex(0xffffff), Cover(std::min(body, shackle), px * 1.7f));
    return c;
  }), s);

  // An unrevealed level: greyed out, no hint of its track.
  g.RegisterTexture("level_greyout", Paint(320, 180, [](float u, float v, float px) {
    (void)px;
    return Mix(Hex(0x4a5060, 0.93f), Hex(0x2b2f3a, 0.93f), 1 - v);
  }), s);

  // The on / off switch: a pill with its knob at the right (on) or left (off).
  for (int on = 0; on <= 1; ++on)
    g.RegisterTexture(on ? "toggle_on" : "toggle_off", Paint(128, 64, [on](float u, float v, float px) {
      const float x = u * 2.0f, y = v;  // 2 : 1
      const float pill = BoxD(x, y, 1.0f, 0.5f, 0.96f, 0.46f, 0.46f);
      Rgba c{0, 0, 0, 0};
      c = Over(c, on ? Hex(0x21c7b0) : Hex(0x5a6272), Cover(pill, px * 2));
      c = Over(c, Hex(0xffffff, 0.9f), Cover(std::abs(pill + 0.02f) - 0.02f, px * 2));
      const float kx = on ? 1.5f : 0.5f;
      const float knob = std::sqrt((x - kx) * (x - kx) + (y - 0.5f) * (y - 0.5f)) - 0.36f;
      c = Over(c, Hex(0x0b1222, 0.35f), Cover(knob - 0.03f, px * 2));
      c = Over(c, Hex(0xffffff), Cover(knob, px * 2));
      return c;
    }), s);
  (void)kNavy;
  (void)kOrange;
}

}  // namespace kelvane
