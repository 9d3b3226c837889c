/*
 * Holds the four looks a track can have and the list of names a track file may use. Each builder
 * function fills a TrackTheme from palette colours, mostly through Shade, and leaves the struct's
 * defaults where it sets nothing. ThemeNamed builds all four on its first call and then hands out
 * references to them.
 */
#include "game/track/builder/track_theme.h"

#include <algorithm>

#include "game/art/palette.h"

namespace kelvane {

namespace pal = kelvane::palette;

kv::Color Shade(const kv::Color& c, float f) {
  if (f <= 1) return {c.r * f, c.g * f, c.b * f, c.a};
  const float t = std::min(f - 1, 1.0f);
  return {c.r + (1 - c.r) * t, c.g + (1 - c.g) * t, c.b + (1 - c.b) * t, c.a};
}

namespace {

// Hills, rim and waterLine stay at their defaults. Coast starts from this theme, so a change here
// reaches it too.
TrackTheme Meadow() {
  TrackTheme t;
  t.ground = pal::kGrass;
  t.groundAlt = pal::kGrassDark;
  t.verge = pal::kSand;
  t.low = pal::kGrassDark;
  t.road = pal::kAsphalt;
  t.roadAlt = Shade(pal::kAsphalt, 1.06f);
  t.line = pal::kLaneWhite;
  t.kerbA = pal::kKerbRed;
  t.kerbB = pal::kLaneWhite;
  t.wallA = pal::kLaneWhite;
  t.wallB = pal::kRed;
  t.wallTop = pal::kCharcoal;
  t.foliage = Shade(pal::kGrassDark, 0.82f);
  t.foliageAlt = Shade(pal::kGrass, 0.9f);
  t.trunk = pal::kWood;
  t.rock = pal::kRock;
  t.trees = TreeStyle::kRound;
  return t;
}

TrackTheme Desert() {
  TrackTheme t;
  t.ground = pal::kSand;
  t.groundAlt = Shade(pal::kSand, 0.9f);
  t.verge = Shade(pal::kOrange, 1.35f);
  t.low = Shade(pal::kSand, 0.85f);
  t.road = pal::kAsphalt;
  t.roadAlt = Shade(pal::kAsphalt, 1.06f);
  t.line = pal::kLaneWhite;
  t.kerbA = pal::kOrange;
  t.kerbB = pal::kLaneWhite;
  t.wallA = pal::kYellow;
  t.wallB = pal::kCharcoal;
  t.wallTop = pal::kLaneWhite;
  t.foliage = pal::kGrassDark;
  t.foliageAlt = pal::kGrass;
  t.trunk = pal::kWood;
  t.rock = Shade(pal::kOrange, 0.8f);
  t.trees = TreeStyle::kCactus;
  t.hills = 1.6f;
  t.rim = 20;
  return t;
}

TrackTheme Snow() {
  TrackTheme t;
  t.ground = pal::kSnow;
  t.groundAlt = Shade(pal::kSnow, 0.93f);
  t.verge = Shade(pal::kBlue, 1.6f);
  t.low = Shade(pal::kSnow, 0.88f);
  // The road is the darkened shade here and the patches are plain asphalt, the reverse of the
  // meadow and the desert.
  t.road = Shade(pal::kAsphalt, 0.9f);
  t.roadAlt = pal::kAsphalt;
  t.line = pal::kYellow;
  t.kerbA = pal::kBlue;
  t.kerbB = pal::kLaneWhite;
  t.wallA = pal::kBlue;
  t.wallB = pal::kLaneWhite;
  t.wallTop = pal::kCharcoal;
  t.foliage = Shade(pal::kGrassDark, 0.6f);
  t.foliageAlt = Shade(pal::kTeal, 0.55f);
  t.trunk = Shade(pal::kWood, 0.7f);
  t.rock = Shade(pal::kRock, 0.85f);
  t.trees = TreeStyle::kSnowPine;
  t.hills = 2.0f;
  t.rim = 26;
  return t;
}

TrackTheme Coast() {
  TrackTheme t = Meadow();
  t.groundAlt = pal::kSand;
  t.verge = pal::kSand;
  t.low = pal::kWater;
  t.kerbA = pal::kTeal;
  t.wallA = pal::kLaneWhite;
  t.wallB = pal::kTeal;
  t.trees = TreeStyle::kPalm;
  // A negative rim makes the ground fall towards the edge of the map, down to the water.
  t.rim = -9;
  t.waterLine = -2.5f;
  return t;
}

}  // namespace

const TrackTheme& ThemeNamed(std::string_view name) {
  // Statics live until the program ends, so callers may keep the reference.
  static const TrackTheme meadow = Meadow(), desert = Desert(), snow = Snow(), coast = Coast();
  if (name == "desert") return desert;
  if (name == "snow") return snow;
  if (name == "coast") return coast;
  return meadow;
}

const kelvane::TrackNames& TrackFileNames() {
  // A theme name added here also needs its own test in ThemeNamed, or it yields the meadow.
  static const kelvane::TrackNames names{{"meadow", "desert", "snow", "coast"},
                                    {"Speed", "SpeedJump", "Time", "TimeJump", "CheckPoint", "CheckPointEnd", "End",
                                     "JumpCollider", "EnemyJump"}};
  return names;
}

}  // namespace kelvane
