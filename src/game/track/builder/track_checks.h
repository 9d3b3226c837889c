// Checks of a track's data that need its route's geometry.
#pragma once

#include <string>

#include "game/track/builder/route.h"
#include "game/track/track_data.h"

namespace kelvane {

// Empty when the data fits the route; else one message naming file, object and field.
// `wallReach`: metres from the shoulder's outer edge to the back of the wall.
std::string CheckTrackAgainstRoute(const kelvane::TrackData& data, const Route& route, float wallReach);

}  // namespace kelvane
