// Broken track files are refused with one message naming the file, the
// object and the field; good ones read with their defaults.
#include <gtest/gtest.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "game/track/builder/track_layout.h"
#include "game/track/track_data.h"
#include "track_fixture.h"

namespace kvtest {
namespace {

using Json = nlohmann::json;

// A small valid track: an oval of about 310 m with two of each list.
const char* kBase = R"({
  "theme": "meadow", "seed": 5, "width": 10, "start": 0,
  "points": [
    {"x": 40, "z": 0}, {"x": 28, "z": 42}, {"x": 0, "z": 60, "y": 1}, {"x": -28, "z": 42},
    {"x": -40, "z": 0}, {"x": -28, "z": -42}, {"x": 0, "z": -60}, {"x": 28, "z": -42}
  ],
  "ramps": [{"at": 100, "length": 8, "height": 1}, {"at": 200, "length": 6, "height": 0.8}],
  "places": [{"kind": "Speed", "at": 20}, {"kind": "End", "at": 150}],
  "wallGaps": [{"side": "left", "from": 50, "to": 60}],
  "scenery": {"density": 0.2}
})";

// One edit to kBase and what the error must then say. Pointers count list entries from 0 and
// messages count from 1, so /points/2/x is expected as "point 3".
struct BrokenCase {
  const char* label;
  const char* pointer;  // JSON pointer of the value to change; empty: replace the whole text
  const char* value;    // JSON of the new value; null removes it
  const char* object;   // expected in the message
  const char* field;    // expected in the message (empty: none)
};

// Each of these must be refused by the reader itself. Some rest on what kBase already holds:
// turning place 1 into an End clashes with the End at place 2, and the second is the one named; a
// gap set to end at 50 also starts at 50, so it has no length; the moved second point lies about
// 0.7 m from the first at (40, 0).
const BrokenCase kReadCases[] = {
    {"bad json", "", "{\"theme\": ", "bad JSON", ""},
    {"unknown theme", "/theme", "\"lava\"", "track", "theme"},
    {"no theme", "/theme", nullptr, "track", "theme"},
    {"misspelt top field", "/heigth", "3", "track", "heigth"},
    {"too few points", "/points", "[{\"x\":0,\"z\":0},{\"x\":50,\"z\":0},{\"x\":0,\"z\":50}]", "track", "points"},
    {"point without x", "/points/2/x", nullptr, "point 3", "x"},
    {"bank out of range", "/points/0/bank", "45", "point 1", "bank"},
    {"width not a number", "/points/1/width", "\"wide\"", "point 2", "width"},
    {"points on top of each other", "/points/1", "{\"x\": 40.5, \"z\": 0.5}", "point 2", "x"},
    {"negative ramp height", "/ramps/1/height", "-1", "ramp 2", "height"},
    {"misspelt ramp field", "/ramps/0/lenght", "5", "ramp 1", "lenght"},
    {"unknown place kind", "/places/0/kind", "\"Nitro\"", "place 1", "kind"},
    {"place without distance", "/places/1/at", nullptr, "place 2", "at"},
    {"two finishes", "/places/0/kind", "\"End\"", "place 2", "kind"},
    {"wall gap side", "/wallGaps/0/side", "\"up\"", "wall gap 1", "side"},
    {"empty wall gap", "/wallGaps/0/to", "50", "wall gap 1", "to"},
    {"negative seed", "/seed", "-4", "track", "seed"},
    {"zero waypoint spacing", "/waypointSpacing", "0", "track", "waypointSpacing"},
    {"scenery density", "/scenery/density", "9", "scenery", "density"},
};

// Cases the reader accepts but that do not fit the route.
const BrokenCase kRouteCases[] = {
    {"start past the end", "/start", "5000", "track", "start"},
    {"ramp past the end", "/ramps/0/at", "5000", "ramp 1", "at"},
    {"ramp wider than the road", "/ramps/1/width", "14", "ramp 2", "width"},
    {"place past the end", "/places/1/at", "900", "place 2", "at"},
    {"wall gap past the end", "/wallGaps/0/to", "2000", "wall gap 1", "to"},
    {"spacing too wide", "/waypointSpacing", "150", "track", "waypointSpacing"},
    {"corner too tight", "/points",
     R"([{"x": 12, "z": 0}, {"x": 8.5, "z": 85}, {"x": 0, "z": 120}, {"x": -8.5, "z": 85},
         {"x": -12, "z": 0}, {"x": -8.5, "z": -85}, {"x": 0, "z": -120}, {"x": 8.5, "z": -85}])",
     "point ", "width"},
};

std::string Mutate(const BrokenCase& c) {
  // Returned as it stands, without parsing, since the text given this way is not valid JSON.
  if (!*c.pointer) return c.value;
  Json doc = Json::parse(kBase);
  const Json::json_pointer at(c.pointer);
  // Indexing by a pointer adds a missing key, which is how /heigth and /points/0/bank get in.
  // Removal goes through the parent: /points/2/x erases "x" from the object at /points/2. Erasing
  // by key throws on an array, so a null value must point at an object's member.
  if (c.value) doc[at] = Json::parse(c.value);
  else doc[at.parent_pointer()].erase(at.back());
  return doc.dump();
}

// Looks for parts of the message, so the wording around them is free. A case can leave the number
// open: "point " with its trailing space matches whichever point is blamed.
void ExpectNames(const std::string& error, const BrokenCase& c) {
  EXPECT_NE(error.find("broken.json: "), std::string::npos) << error;
  EXPECT_NE(error.find(c.object), std::string::npos) << error;
  if (*c.field) {
    EXPECT_NE(error.find("field '" + std::string(c.field) + "'"), std::string::npos) << error;
  }
}

TEST(TrackData, BrokenFilesNameFileObjectAndField) {
  for (const BrokenCase& c : kReadCases) {
    SCOPED_TRACE(c.label);
    const kelvane::TrackDataResult r = kelvane::ParseTrackData(Mutate(c), "broken.json", kelvane::TrackFileNames());
    ASSERT_FALSE(r.data);
    ExpectNames(r.error, c);
  }
}

TEST(TrackData, DataThatDoesNotFitTheRouteIsRefusedBeforeBuilding) {
  for (const BrokenCase& c : kRouteCases) {
    SCOPED_TRACE(c.label);
    const kelvane::TrackDataResult r = kelvane::ParseTrackData(Mutate(c), "broken.json", kelvane::TrackFileNames());
    // The reader has to accept the file first, so that the error checked below comes from the
    // layout. A start at 5000 m is only wrong once the route is known to be about 310 m long.
    ASSERT_TRUE(r.data) << r.error;
    const kelvane::TrackLayout layout = kelvane::BuildTrackLayout(*r.data);
    ExpectNames(layout.error, c);
    EXPECT_TRUE(layout.objects.empty());
  }
}

TEST(TrackData, DefaultsFillWhatAFileLeavesOut) {
  const kelvane::TrackDataResult r = kelvane::ParseTrackData(kBase, "base.json", kelvane::TrackFileNames());
  ASSERT_TRUE(r.data) << r.error;
  const kelvane::TrackData& d = *r.data;
  EXPECT_EQ(d.points[0].width, 10.0f);  // the track's width where a point names none
  EXPECT_EQ(d.points[0].y, 0.0f);
  EXPECT_EQ(d.finish, d.start);         // a finish defaults to the start line
  EXPECT_EQ(d.waypointSpacing, 10.0f);
  // The single "side" string of the file is read into two flags.
  EXPECT_TRUE(d.wallGaps[0].left);
  EXPECT_FALSE(d.wallGaps[0].right);
  EXPECT_TRUE(kelvane::BuildTrackLayout(d).error.empty());
}

TEST(TrackData, EveryTrackOfTheGameReadsAndFitsItsRoute) {
  int tracks = 0;
  for (const auto& entry : std::filesystem::directory_iterator(AssetDir() + "/tracks")) {
    if (entry.path().extension() != ".json") continue;
    const std::string name = entry.path().stem().string();
    SCOPED_TRACE(name);
    // LayoutOf puts a failed read and a failed layout into the same `error`, so one check covers
    // both. Its cache means the second call builds nothing.
    EXPECT_TRUE(LayoutOf(name).error.empty()) << LayoutOf(name).error;
    ++tracks;
  }
  // Keeps a folder without track files from passing because the loop had nothing to check.
  EXPECT_GE(tracks, 2);
  const kelvane::TrackDataResult missing = kelvane::LoadTrackData(AssetDir() + "/tracks/no_such_track.json", kelvane::TrackFileNames());
  EXPECT_NE(missing.error.find("no_such_track.json: cannot be read"), std::string::npos) << missing.error;
}

}  // namespace
}  // namespace kvtest
