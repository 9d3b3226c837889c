// Track files (assets/tracks/NAME.json) read into plain data: a closed route
// of control points with its road width and banking, the ramps, the places
// along the route, the wall gaps and the scenery settings. The reader checks
// types and ranges; a broken file gives one message naming the file, the
// object ("point 3", "ramp 2", "place 4") and the field. Checks that need the
// route's geometry (distances past its end, corners tighter than the road)
// are left to the code that builds it, in the same message format.
//
// Units: metres, degrees. The route runs from control point 1 through every
// point in order and back to point 1; distances along it ("at") are metres
// from point 1 in that direction.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvane {

// One control point of the route (the road's centre line).
struct TrackPoint {
  float x = 0;      // metres, world x
  float y = 0;      // metres, height of the road surface
  float z = 0;      // metres, world z
  float width = 0;  // metres, road width here (asphalt, edge to edge)
  float bank = 0;   // degrees of banking here; positive tilts the road into the turn
};

// A jump ramp lying on the road.
struct TrackRamp {
  float at = 0;      // metres along the route where the ramp starts rising
  float length = 8;  // metres, along the route
  float height = 1;  // metres, at the lip
  float width = 0;   // metres across the road; 0 = the road's width minus a metre
};

// A named place along the route: pickups, knock-out stretches, the finish, hurdles.
struct TrackPlace {
  std::string kind;  // one of the game's place kinds
  float at = 0;      // metres along the route (the centre of the volume)
  float offset = 0;  // metres sideways from the centre line, positive to the right
  float length = 0;  // metres along the route; 0 = the kind's default
  float width = 0;   // metres across; 0 = the kind's default
  float height = 0;  // metres above the road of the volume's bottom; 0 = the kind's default
};

// A stretch of route where a side wall is left out.
struct TrackWallGap {
  bool left = true;   // gap in the left wall
  bool right = true;  // gap in the right wall
  float from = 0;     // metres along the route
  float to = 0;       // metres along the route (may wrap past the end)
};

struct TrackData {
  std::string file;                  // the file it was read from, for messages
  std::string name;                  // display name
  std::string theme = "meadow";      // one of the game's themes
  uint32_t seed = 1;                 // random seed of the scenery and terrain
  float width = 12;                  // metres, default road width for points without one
  float shoulder = 1.2f;             // metres of kerb or verge outside each road edge, before the walls
  float start = 0;                   // metres along the route of the start line
  float finish = 0;                  // metres along the route of the finish banner
  float waypointSpacing = 10;        // metres between waypoints
  float sceneryDensity = 1;          // multiplier on the theme's scenery (0 = none)
  float sceneryMargin = 4;           // metres of clear ground kept beyond the walls
  std::vector<TrackPoint> points;    // the closed route, at least 4 points
  std::vector<TrackRamp> ramps;
  std::vector<TrackPlace> places;
  std::vector<TrackWallGap> wallGaps;
};

// The names a track file may use, given by the game: its environment
// themes and its kinds of place.
struct TrackNames {
  std::vector<std::string> themes;
  std::vector<std::string> placeKinds;
};

struct TrackDataResult {
  std::optional<TrackData> data;  // set on success
  std::string error;              // one line naming file, object and field, on failure
};

// Bounds on what a track file may ask for, so that building it stays within
// a known memory budget (the ground grid grows with the area, the road and
// its waypoints with the length). Real tracks are a few kilometres long.
inline constexpr float kMaxTrackCoordinate = 5000;  // metres from the origin, x and z
inline constexpr float kMaxTrackSpan = 4000;        // metres, the route's extent along x and along z
inline constexpr float kMaxTrackLength = 20000;     // metres, once round the control points
inline constexpr size_t kMaxTrackPoints = 2000;     // control points
inline constexpr size_t kMaxTrackEntries = 500;     // ramps, places, wall gaps (each)
inline constexpr double kMaxSceneryMetres = 12000;  // scenery density x route length, metres (1 = a 12 km
                                                    // route at the theme's density; building stays under 1 GB)

// Reads and checks a track file.
TrackDataResult LoadTrackData(const std::string& path, const TrackNames& names);
// Checks track JSON text; `file` is used in messages.
TrackDataResult ParseTrackData(std::string_view json, const std::string& file, const TrackNames& names);
// Messages take the content reader's form (kv::ContentErrorLine):
// "FILE: OBJECT: field 'FIELD': WHAT".

}  // namespace kelvane
