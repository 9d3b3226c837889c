// The environment themes of tracks: what colours the ground, the road, the
// walls and the scenery take, and which kinds of tree grow there. Colours
// come from the art-direction palette (game/art/palette.h).
#pragma once

#include "game/track/track_data.h"

#include <string_view>

#include "platform/core/math.h"

namespace kelvane {

enum class TreeStyle {
  kRound,     // leafy blobs on trunks, with a few pines
  kPine,      // stacked cones
  kSnowPine,  // stacked cones with white tips
  kCactus,    // saguaro-like columns with arms
  kPalm,      // leaning trunks with a crown of fronds
};

struct TrackTheme {
  kv::Color ground;       // main ground colour
  kv::Color groundAlt;    // patches of the ground
  kv::Color verge;        // the strip beside the road where there is no kerb
  kv::Color low;          // ground below the water line (coast) or hollows
  kv::Color road;         // asphalt
  kv::Color roadAlt;      // asphalt patches, a shade off
  kv::Color line;         // painted lines
  kv::Color kerbA;        // kerb stripes
  kv::Color kerbB;        // kerb stripes
  kv::Color wallA;        // barrier blocks
  kv::Color wallB;        // barrier blocks
  kv::Color wallTop;      // barrier cap
  kv::Color foliage;      // leaves
  kv::Color foliageAlt;   // leaves, second shade
  kv::Color trunk;        // tree trunks, fence wood
  kv::Color rock;         // rocks
  TreeStyle trees = TreeStyle::kRound;  // which trees grow here
  float hills = 1;        // multiplier on the terrain's rolling height
  float rim = 13;         // metres the ground rises (falls, when negative) towards the edge of the map
  float waterLine = -1e9f;  // metres below the track's lowest point where the ground turns to water
};

// The theme of a name from TrackFileNames().themes; the meadow for any other name.
const TrackTheme& ThemeNamed(std::string_view name);

// The names a track file may use: the themes above and the kinds of place
// the race knows (pickups, checkpoints, the finish, hurdles).
const kelvane::TrackNames& TrackFileNames();

// A colour scaled towards black (f < 1) or white (f > 1), alpha kept.
kv::Color Shade(const kv::Color& c, float f);

}  // namespace kelvane
