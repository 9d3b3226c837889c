// Checks of a track's data against its route's geometry: distances must lie
// on the route and corners must leave room for the road and its walls.
#include "game/track/builder/track_checks.h"

#include <cmath>
#include <sstream>

#include "platform/content/content_file.h"

namespace kelvane {
namespace {

std::string Metres(float v) {
  std::ostringstream s;
  s.precision(1);
  s << std::fixed << v << " m";
  return s.str();
}

}  // namespace

std::string CheckTrackAgainstRoute(const kelvane::TrackData& data, const Route& route, float wallReach) {
  const float length = route.length();
  auto past = [&](float d) { return d >= length; };
  auto tooFar = [&](const std::string& object, const std::string& field, float d) {
    return kv::ContentErrorLine(data.file, object, field,
                          Metres(d) + " is past the end of the route (" + Metres(length) + " long)");
  };
  if (past(data.start)) return tooFar("track", "start", data.start);
  if (past(data.finish)) return tooFar("track", "finish", data.finish);
  if (data.waypointSpacing > length / 4)
    return kv::ContentErrorLine(data.file, "track", "waypointSpacing",
                          "must be at most a quarter of the route (" + Metres(length / 4) + ")");
  for (size_t i = 0; i < data.ramps.size(); ++i) {
    const std::string object = "ramp " + std::to_string(i + 1);
    if (past(data.ramps[i].at)) return tooFar(object, "at", data.ramps[i].at);
    const float width = 2 * route.At(data.ramps[i].at).halfWidth;
    if (data.ramps[i].width > width)
      return kv::ContentErrorLine(data.file, object, "width", "is wider than the road there (" + Metres(width) + ")");
  }
  for (size_t i = 0; i < data.places.size(); ++i)
    if (past(data.places[i].at)) return tooFar("place " + std::to_string(i + 1), "at", data.places[i].at);
  for (size_t i = 0; i < data.wallGaps.size(); ++i) {
    const std::string object = "wall gap " + std::to_string(i + 1);
    if (past(data.wallGaps[i].from)) return tooFar(object, "from", data.wallGaps[i].from);
    if (past(data.wallGaps[i].to)) return tooFar(object, "to", data.wallGaps[i].to);
  }
  // The walls on the inside of a bend fold over themselves when the bend is
  // tighter than the distance from the centre line to the wall's back.
  for (const RouteSample& s : route.samples()) {
    const float reach = s.halfWidth + data.shoulder + wallReach;
    if (std::abs(s.curvature) * reach < 0.9f) continue;
    const float radius = 1.0f / std::abs(s.curvature);
    return kv::ContentErrorLine(data.file, "point " + std::to_string(route.NearestPoint(s.distance) + 1), "width",
                          "the route turns tighter here (radius " + Metres(radius) +
                              ") than the road and its walls allow (at least " + Metres(reach / 0.9f) +
                              "): move the points apart or narrow the road");
  }
  return {};
}

}  // namespace kelvane
