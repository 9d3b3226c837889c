/*
 * Turns a track's JSON text into a TrackData whose types, ranges and size bounds have been
 * checked. LoadTrackData fetches the text and hands it to ParseTrackData, which parses it and lets
 * Read walk the root object, with ReadPoints and ReadPlace for the nested entries. The order in
 * Read matters: the default road width must be known before the points, and the points before the
 * scenery budget. A broken bound throws TrackFileError, which ParseTrackData catches and turns
 * into the result's error text.
 */
#include "game/track/track_data.h"

#include <algorithm>
#include <cmath>

#include "platform/content/content_file.h"
#include "platform/content/content_reader.h"

namespace kelvane {
namespace {

using kv::ContentErrorLine;
using kv::ContentExceptionText;
using kv::ReadContentFile;

using Json = kv::ContentValue;
using Reader = kv::ContentObject;
using TrackFileError = kv::ContentFailure;

// Five times kMaxTrackLength, so a distance on a permitted route is not refused here, while one
// past the route's end still gets through.
constexpr float kBig = 100000.0f;  // metres: no distance along a route comes near this

// Needs a non-empty list, because the bounds start from points[0]; Read checks the count first. A
// point without a width takes defaultWidth.
std::vector<TrackPoint> ReadPoints(const std::string& file, const Json& list, float defaultWidth) {
  std::vector<TrackPoint> points;
  for (size_t i = 0; i < list.Size(); ++i) {
    Reader r(file, "point " + std::to_string(i + 1), list[i]);
    r.OnlyKeys({"x", "y", "z", "width", "bank"});
    TrackPoint p;
    p.x = r.Number("x", 0, -kMaxTrackCoordinate, kMaxTrackCoordinate, true);
    p.y = r.Number("y", 0, -1000, 1000);
    p.z = r.Number("z", 0, -kMaxTrackCoordinate, kMaxTrackCoordinate, true);
    p.width = r.Number("width", defaultWidth, 4, 40);
    p.bank = r.Number("bank", 0, -30, 30);
    points.push_back(p);
  }
  // The ground and the scenery grow with the area the route spans and the road with its length.
  float minX = points[0].x, maxX = minX, minZ = points[0].z, maxZ = minZ;
  // Summed in double over up to 2000 edges to keep rounding small. Only x and z count, so climbs
  // add nothing to the length.
  double length = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    const TrackPoint& a = points[i];
    // The modulo closes the loop: with 4 points, i = 3 pairs point 4 with point 1.
    const TrackPoint& b = points[(i + 1) % points.size()];
    minX = std::min(minX, a.x), maxX = std::max(maxX, a.x), minZ = std::min(minZ, a.z), maxZ = std::max(maxZ, a.z);
    length += std::hypot(static_cast<double>(b.x - a.x), static_cast<double>(b.z - a.z));
  }
  // The coordinate range alone would let a route reach from -5000 to 5000, a span of 10000 m. An
  // extent of exactly 4000 m passes.
  if (maxX - minX > kMaxTrackSpan || maxZ - minZ > kMaxTrackSpan) {
    throw TrackFileError{ContentErrorLine(file, "track", "points", "the route spans " + Reader::Num(std::round(maxX - minX)) + " m by " +
                         Reader::Num(std::round(maxZ - minZ)) + " m; a track fits in " + Reader::Num(kMaxTrackSpan) +
                         " m by " + Reader::Num(kMaxTrackSpan) + " m")};
  }
  if (length > kMaxTrackLength) {
    throw TrackFileError{ContentErrorLine(file, "track", "points", "the route is " + Reader::Num(std::round(length)) + " m long; a track is at most " +
                         Reader::Num(kMaxTrackLength) + " m")};
  }
  for (size_t i = 0; i < points.size(); ++i) {
    const TrackPoint& a = points[i];
    const TrackPoint& b = points[(i + 1) % points.size()];
    // Measured on the ground plane, so points stacked at different heights count as too close. The
    // message names the second point of the pair: with 4 points, a short closing edge is reported
    // on point 1 as lying near point 4.
    if (std::hypot(b.x - a.x, b.z - a.z) < 2.0f) {
      Reader r(file, "point " + std::to_string((i + 1) % points.size() + 1), list[(i + 1) % points.size()]);
      r.Fail("x", "lies within 2 m of point " + std::to_string(i + 1));
    }
  }
  return points;
}

TrackPlace ReadPlace(const std::string& file, size_t index, const Json& j, const TrackNames& names) {
  Reader r(file, "place " + std::to_string(index + 1), j);
  r.OnlyKeys({"kind", "at", "offset", "length", "width", "height"});
  TrackPlace p;
  p.kind = r.String("kind", "", true);
  // The kinds come from the game, so the message lists the names it passed in, joined by commas.
  if (std::find(names.placeKinds.begin(), names.placeKinds.end(), p.kind) == names.placeKinds.end()) {
    std::string all;
    for (const std::string& k : names.placeKinds) all += (all.empty() ? "" : ", ") + k;
    r.Fail("kind", "'" + p.kind + "' is not one of " + all);
  }
  p.at = r.Number("at", 0, 0, kBig, true);
  p.offset = r.Number("offset", 0, -20, 20);
  p.length = r.Positive("length", 0, 100);
  p.width = r.Positive("width", 0, 60);
  p.height = r.Number("height", 0, 0, 30);
  return p;
}

TrackData Read(const std::string& file, const Json& j, const TrackNames& names) {
  Reader top(file, "track", j);
  top.OnlyKeys({"name", "theme", "seed", "width", "shoulder", "start", "finish", "waypointSpacing", "scenery",
                "points", "ramps", "places", "wallGaps"});
  TrackData d;
  d.file = file;
  d.name = top.String("name", "");
  d.theme = top.String("theme", "", true);
  if (std::find(names.themes.begin(), names.themes.end(), d.theme) == names.themes.end()) {
    std::string all;
    for (const std::string& t : names.themes) all += (all.empty() ? "" : ", ") + t;
    top.Fail("theme", "'" + d.theme + "' is not one of " + all);
  }
  d.seed = top.Uint32("seed", 1);
  d.width = top.Number("width", 12, 4, 40);
  d.shoulder = top.Number("shoulder", 1.2f, 0, 10);
  d.start = top.Number("start", 0, 0, kBig);
  // Without a finish the banner stands at the start line: a start of 50 and no finish gives 50 for
  // both.
  d.finish = top.Number("finish", d.start, 0, kBig);
  d.waypointSpacing = top.Number("waypointSpacing", 10, 2, 200);
  // Without a scenery object the defaults in TrackData stand, density 1 and margin 4, the same
  // values used when a single key is left out.
  if (const std::optional<Json> s = top.Object("scenery")) {
    Reader r(file, "scenery", *s);
    r.OnlyKeys({"density", "margin"});
    d.sceneryDensity = r.Number("density", 1, 0, 5);
    d.sceneryMargin = r.Number("margin", 4, 0, 100);
  }

  const std::optional<Json> points = top.List("points", true);
  // Checked before ReadPoints, which relies on there being a first point.
  if (points->Size() < 4) top.Fail("points", "needs at least 4 control points, has " + std::to_string(points->Size()));
  if (points->Size() > kMaxTrackPoints)
    top.Fail("points", "has " + std::to_string(points->Size()) + " control points; a track has at most " +
                           std::to_string(kMaxTrackPoints));
  d.points = ReadPoints(file, *points, d.width);
  // The scenery grows with its density along the route's length: one budget for both.
  double length = 0;
  // The same closed ground-plane sum as in ReadPoints, taken again because that function returns
  // only the points.
  for (size_t i = 0; i < d.points.size(); ++i) {
    const TrackPoint& a = d.points[i];
    const TrackPoint& b = d.points[(i + 1) % d.points.size()];
    length += std::hypot(static_cast<double>(b.x - a.x), static_cast<double>(b.z - a.z));
  }
  // Density 2 along 7000 m makes 14000 and is refused; density 0.5 along 20000 m makes 10000 and
  // passes.
  if (d.sceneryDensity * length > kMaxSceneryMetres)
    throw TrackFileError{ContentErrorLine(file, "scenery", "density",
                                    "a density of " + Reader::Num(d.sceneryDensity) + " along " +
                                        Reader::Num(std::round(length)) + " m of route is too much scenery: density x "
                                        "route length may be at most " + Reader::Num(kMaxSceneryMetres) + " m")};

  // An absent list passes, and so does one with exactly the allowed number of entries. All three
  // lists are measured before an entry of any of them is read.
  auto limit = [&](const char* key, const std::optional<Json>& list, size_t most) {
    if (list && list->Size() > most)
      top.Fail(key, "has " + std::to_string(list->Size()) + " entries; a track has at most " + std::to_string(most));
  };
  limit("ramps", top.List("ramps"), kMaxTrackEntries);
  limit("places", top.List("places"), kMaxTrackEntries);
  limit("wallGaps", top.List("wallGaps"), kMaxTrackEntries);
  if (const std::optional<Json> ramps = top.List("ramps")) {
    for (size_t i = 0; i < ramps->Size(); ++i) {
      Reader r(file, "ramp " + std::to_string(i + 1), (*ramps)[i]);
      r.OnlyKeys({"at", "length", "height", "width"});
      TrackRamp ramp;
      ramp.at = r.Number("at", 0, 0, kBig, true);
      ramp.length = r.Number("length", 8, 2, 60);
      ramp.height = r.Number("height", 1, 0.1f, 10);
      ramp.width = r.Number("width", 0, 0, 40);
      // Zero stands for the road's width minus a metre, so leaving the key out keeps 0. A width
      // that is written must be 2 to 40; the range above alone would accept 0 or 1.
      if (r.Has("width") && ramp.width < 2) r.Fail("width", "must be at least 2");
      d.ramps.push_back(ramp);
    }
  }

  if (const std::optional<Json> places = top.List("places")) {
    bool haveEnd = false;
    for (size_t i = 0; i < places->Size(); ++i) {
      d.places.push_back(ReadPlace(file, i, (*places)[i], names));
      // Only End is limited to one, and a second is reported under its own place number. A track
      // with no End passes this check.
      if (d.places.back().kind == "End") {
        if (haveEnd) Reader(file, "place " + std::to_string(i + 1), (*places)[i]).Fail("kind", "a track has one End");
        haveEnd = true;
      }
    }
  }

  if (const std::optional<Json> gaps = top.List("wallGaps")) {
    for (size_t i = 0; i < gaps->Size(); ++i) {
      Reader r(file, "wall gap " + std::to_string(i + 1), (*gaps)[i]);
      r.OnlyKeys({"side", "from", "to"});
      TrackWallGap g;
      const std::string side = r.String("side", "both");
      if (side != "left" && side != "right" && side != "both") r.Fail("side", "must be left, right or both");
      // Each wall is open unless the other one was named: "left" gives left true and right false,
      // "both" gives true for both.
      g.left = side != "right";
      g.right = side != "left";
      g.from = r.Number("from", 0, 0, kBig, true);
      g.to = r.Number("to", 0, 0, kBig, true);
      // A from greater than to is accepted as a gap wrapping past the end: 900 to 50 on a 1000 m
      // route covers 150 m. Equal values could mean nothing or a whole lap, so they are refused.
      if (g.from == g.to) r.Fail("to", "must differ from 'from'");
      d.wallGaps.push_back(g);
    }
  }
  return d;
}

}  // namespace

// Data is assigned only after Read returns, so a parse error or an exception leaves it unset and
// callers can test it for success.
TrackDataResult ParseTrackData(std::string_view text, const std::string& file, const TrackNames& names) {
  TrackDataResult out;
  kv::ContentDocument doc;
  if (!doc.Parse(text, file, out.error)) return out;
  try {
    out.data = Read(file, doc.Root(), names);
  } catch (const TrackFileError& e) {
    // Exceptions of other standard kinds are caught next, so they too become an error text and do
    // not reach the caller.
    out.error = e.message;
  } catch (const std::exception& e) {
    out.error = ContentExceptionText(file, e);
  }
  return out;
}

// The path also serves as the file name in messages and in TrackData::file.
TrackDataResult LoadTrackData(const std::string& path, const TrackNames& names) {
  TrackDataResult out;
  std::string text;
  if (!ReadContentFile(path, text, out.error)) return out;
  return ParseTrackData(text, path, names);
}

}  // namespace kelvane
