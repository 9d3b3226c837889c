// Shared helpers of the track tests: the game's track files read and laid
// out once per test binary, and a point-in-box check for trigger volumes.
#pragma once

#include <map>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "game/track/builder/track_layout.h"
#include "game/track/builder/track_theme.h"
#include "game/track/track_data.h"
#include "support/harness.h"

namespace kvtest {

inline kelvane::TrackData ReadTrack(const std::string& name) {
  const kelvane::TrackDataResult r = kelvane::LoadTrackData(AssetDir() + "/tracks/" + name + ".json", kelvane::TrackFileNames());
  EXPECT_TRUE(r.data) << r.error;
  return r.data ? *r.data : kelvane::TrackData{};
}

// The layout of a track of the game's content, built once (only `error` set when the file is broken).
inline const kelvane::TrackLayout& LayoutOf(const std::string& name) {
  static std::map<std::string, std::unique_ptr<kelvane::TrackLayout>> cache;
  auto& slot = cache[name];
  if (!slot) {
    const kelvane::TrackDataResult r = kelvane::LoadTrackData(AssetDir() + "/tracks/" + name + ".json", kelvane::TrackFileNames());
    slot = std::make_unique<kelvane::TrackLayout>();
    if (r.data) *slot = kelvane::BuildTrackLayout(*r.data);
    else slot->error = r.error;
  }
  return *slot;
}

// Whether a point of the track's space lies inside an object's box (objects
// directly under the builder, or one level down: their parents sit at the origin).
inline bool InsideBox(const kelvane::TrackLayout& layout, const kelvane::TrackObjectDef& o, const kv::Vec3& p,
                      float slack = 0.0f) {
  kv::Vec3 pos = o.position;
  kv::Quat rot = o.rotation;
  if (o.parent >= 0) {
    const kelvane::TrackObjectDef& parent = layout.objects[static_cast<size_t>(o.parent)];
    pos = parent.position + parent.rotation * pos;
    rot = parent.rotation * rot;
  }
  const kv::Vec3 local = glm::inverse(rot) * (p - pos) - o.boxCenter;
  const kv::Vec3 half = o.boxSize * 0.5f + kv::Vec3(slack);
  return std::abs(local.x) <= half.x && std::abs(local.y) <= half.y && std::abs(local.z) <= half.z;
}

}  // namespace kvtest
