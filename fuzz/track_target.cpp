// Track files: the reader, then (for a track it accepts) the whole layout
// the game builds from it: route, road and ground meshes, waypoints, scenery.
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "fuzz/fuzz_target.h"
#include "game/track/builder/track_layout.h"
#include "game/track/builder/track_theme.h"
#include "game/track/track_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const kelvane::TrackDataResult read = kelvane::ParseTrackData(std::string_view(reinterpret_cast<const char*>(data), size),
                                                      "fuzz-track.json", kelvane::TrackFileNames());
  if (!read.data) {
    if (std::getenv("KELVANE_FUZZ_LOG")) std::fprintf(stderr, "%s\n", read.error.c_str());
    return 0;
  }
  const kelvane::TrackLayout layout = kelvane::BuildTrackLayout(*read.data);
  if (!layout.error.empty() && std::getenv("KELVANE_FUZZ_LOG")) std::fprintf(stderr, "%s\n", layout.error.c_str());
  return 0;
}
