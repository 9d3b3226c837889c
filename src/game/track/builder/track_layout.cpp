/*
 * Turns a track's data into a flat list of objects, meshes and colliders that point at each other
 * by index. BuildTrackLayout first checks the data against the route, then lays the road, ground,
 * walls, waypoints, grid, banners, ramps, places and scenery through one Assembler. Lists only
 * grow, so an index handed out early stays valid to the end. The terrain outlives the ground's own
 * meshes because the scenery is placed on it.
 */
#include "game/track/builder/track_layout.h"

#include <algorithm>
#include <cmath>

#include "game/track/builder/terrain.h"
#include "game/track/builder/track_checks.h"
#include "game/track/builder/track_props.h"
#include "game/track/builder/track_theme.h"
#include "platform/content/content_file.h"
#include "game/art/palette.h"

namespace kelvane {
namespace {

namespace pal = kelvane::palette;

// The race camera rides some 2.5 m above the road: a clock token hung lower
// than this would fill the screen as the camera passes through it.
constexpr float kAirClockClearance = 3.0f;  // metres above the road of an air clock's lowest point
using kv::Quat;
using kv::Vec3;

// Appends objects, meshes and colliders to a layout.
class Assembler {
 public:
  explicit Assembler(TrackLayout& l) : l_(l) {}

  // Returns an index, not a reference: the next push_back may move the whole vector. A parent has
  // to be made first, since its index is needed here.
  int Object(std::string name, std::string tag = "Untagged", int parent = -1) {
    TrackObjectDef o;
    o.name = std::move(name);
    o.tag = std::move(tag);
    o.parent = parent;
    l_.objects.push_back(std::move(o));
    return static_cast<int>(l_.objects.size()) - 1;
  }
  // The reference holds only until the next call of Object; adding meshes or colliders does not
  // disturb it.
  TrackObjectDef& operator[](int i) { return l_.objects[static_cast<size_t>(i)]; }
  // The mesh starts with no coarser levels; callers add them afterwards through the returned
  // index.
  int Mesh(std::string name, kv::render::MeshData data) {
    l_.meshes.push_back({std::move(name), std::move(data), {}});
    return static_cast<int>(l_.meshes.size()) - 1;
  }
  int Collider(CollisionMesh c) {
    l_.colliders.push_back(std::move(c));
    return static_cast<int>(l_.colliders.size()) - 1;
  }
  // An object with a drawn mesh and, if given, the same object's static collider.
  int Solid(std::string name, std::string tag, int parent, kv::render::MeshData mesh, CollisionMesh collider) {
    // The name is copied here because the mesh takes the original on the next line.
    const int o = Object(name, std::move(tag), parent);
    (*this)[o].mesh = Mesh(std::move(name), std::move(mesh));
    // An empty collider leaves the index at -1, for which AddTrackColliders adds no MeshCollider.
    if (!collider.empty()) (*this)[o].collider = Collider(std::move(collider));
    return o;
  }
  void Pose(int o, const RouteSample& s, bool upright = false) {
    (*this)[o].position = s.position;
    // Dropping the slope from the heading keeps an upright object vertical on a hill. The heading
    // must have some horizontal part, or there is nothing to normalise.
    const Vec3 flat = glm::normalize(Vec3(s.forward.x, 0, s.forward.z));
    (*this)[o].rotation = upright ? kv::math::LookRotation(flat, kv::math::kUp) : kv::math::LookRotation(s.forward, s.up);
  }

 private:
  TrackLayout& l_;
};

// "WP007": the prefix and at least three digits, so that names sort in route order.
std::string Numbered(const char* prefix, size_t i) {
  std::string digits = std::to_string(i);
  // 7 becomes "007"; numbers of three digits or more pass unchanged.
  if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
  return prefix + digits;
}

void AddWaypoints(Assembler& a, const Route& route, const kelvane::TrackData& data) {
  // The count is rounded first and the spacing then stretched to fit, so the last stretch closes
  // the lap evenly: 1010 m at a spacing of 50 gives 20 waypoints, 50.5 m apart.
  const size_t count = std::max<size_t>(4, static_cast<size_t>(std::lround(route.length() / data.waypointSpacing)));
  const float step = route.length() / static_cast<float>(count);
  const int points = a.Object("WayPoints");
  const int walls = a.Object("WayPointWalls");
  for (size_t i = 0; i < count; ++i) {
    // With a start beyond 0 the later distances run past the route's length, so this relies on At
    // accepting them.
    const RouteSample s = route.At(data.start + step * static_cast<float>(i));
    const int wp = a.Object(Numbered("WP", i), "Untagged", points);
    a.Pose(wp, s);
    // Each wall spans its waypoint's stretch and a margin into the next ones,
    // and the widest road it covers, so a rider on the road is always inside one.
    float widest = s.halfWidth;
    // Five samples across the stretch; quarters are exact in floating point, so the loop does
    // reach 0.5.
    for (float t = -0.5f; t <= 0.5f; t += 0.25f) widest = std::max(widest, route.At(s.distance + step * t).halfWidth);
    const int wall = a.Object(Numbered("WPW", i), "WayPointWall", walls);
    a.Pose(wall, s);
    a[wall].box = true;
    // One metre to spare beyond each shoulder and 1.5 m beyond each end: a step of 50.5 m gives a
    // box 53.5 m long.
    a[wall].boxSize = Vec3(2 * (widest + data.shoulder) + 2.0f, 8.0f, step + 3.0f);
    // Centred at 3 m, the 8 m high box reaches from 1 m below the road to 7 m above it.
    a[wall].boxCenter = Vec3(0, 3.0f, 0);
  }
}

void AddGrid(Assembler& a, const Route& route, const kelvane::TrackData& data) {
  const int grid = a.Object("StartGrid");
  const std::vector<RouteSample> slots = StartGridSlots(route, data.start);
  for (size_t i = 0; i < slots.size(); ++i) a.Pose(a.Object("Grid_" + std::to_string(i + 1), "Untagged", grid), slots[i]);
}

void AddBanner(Assembler& a, const Route& route, const kelvane::TrackData& data, const TrackTheme& theme,
               const std::string& name, float at, float wallReach) {
  const RouteSample s = route.At(at);
  // Reaches 0.8 m past the back of the wall on each side.
  const float span = 2 * (s.halfWidth + data.shoulder + wallReach) + 1.6f;
  const int o = a.Solid(name, "Untagged", -1, BannerMesh(span, theme), {});
  a.Pose(o, s, true);
}

void AddRamps(Assembler& a, const Route& route, const kelvane::TrackData& data) {
  if (data.ramps.empty()) return;
  const int group = a.Object("Ramps");
  for (size_t i = 0; i < data.ramps.size(); ++i) {
    RampMeshes r = BuildRamp(route, data.ramps[i]);
    const int o = a.Solid("Ramp_" + std::to_string(i + 1), "Stunt", group, std::move(r.mesh), std::move(r.collider));
    // Only the position is set. The rotation stays identity, so the ramp's mesh and collider must
    // already carry its heading and slope.
    a[o].position = r.origin;
  }
}

void AddPlaces(Assembler& a, const Route& route, const kelvane::TrackData& data) {
  if (data.places.empty()) return;
  const int group = a.Object("Places");
  std::vector<std::pair<std::string, int>> counts;
  for (const kelvane::TrackPlace& p : data.places) {
    auto it = std::find_if(counts.begin(), counts.end(), [&](auto& c) { return c.first == p.kind; });
    // The iterator is taken anew from insert, as growing the vector invalidates the old one.
    // Numbers run per kind: Speed, Time, Speed become Speed_1, Time_1, Speed_2.
    if (it == counts.end()) it = counts.insert(counts.end(), {p.kind, 0});
    const int number = ++it->second;
    RouteSample s = route.At(p.at);
    PlaceVolume v = DefaultPlaceVolume(p.kind, 2 * s.halfWidth, data.shoulder);
    // Zero or less in the data keeps the kind's default size. The data's height lifts the bottom
    // of the volume and does not make it taller.
    if (p.width > 0) v.width = p.width;
    if (p.length > 0) v.length = p.length;
    if (p.height > 0) v.bottom = p.height;
    // Only the position moves sideways; the heading and the road width still come from the centre
    // line.
    s.position = route.Point(p.at, p.offset);
    const std::string name = p.kind == "End" ? "End" : p.kind + "_" + std::to_string(number);
    const int o = a.Object(name, p.kind, group);
    a.Pose(o, s);
    a[o].box = true;
    a[o].boxSize = Vec3(v.width, v.height, v.length);
    // The box is placed by its centre, so half its height is added to the bottom: a default
    // SpeedJump sits at 2.5 + 1.75 = 4.25 m.
    a[o].boxCenter = Vec3(0, v.bottom + 0.5f * v.height, 0);

    kv::render::MeshData visual;
    Vec3 at(0);
    bool glow = true;
    if (p.kind == "Speed") {
      visual = SpeedPadMesh(v.width, v.length);
    } else if (p.kind == "SpeedJump") {
      visual = SpeedHoopMesh(std::min(v.width, v.height));
      at = Vec3(0, v.bottom + 0.5f * v.height, 0);
    } else if (p.kind == "Time" || p.kind == "TimeJump") {
      const bool high = p.kind == "TimeJump";
      const float radius = high ? 1.0f : 0.8f;
      visual = ClockMesh(radius);
      // With a bottom of 1 m the middle of the volume is at 2.75 m, so the clock is raised to 3 +
      // 1 = 4 m. Only the picture is raised; the trigger box stays where it was.
      at = Vec3(0, high ? std::max(v.bottom + 0.5f * v.height, kAirClockClearance + radius) : v.bottom + 1.3f, 0);
    } else if (p.kind == "CheckPoint" || p.kind == "CheckPointEnd") {
      visual = PylonPairMesh(v.width - 0.8f, p.kind == "CheckPoint" ? pal::kOrange : pal::kPurple);
      glow = false;
    } else if (p.kind == "JumpCollider") {
      visual = HurdleMesh(v.width);
      glow = false;
    }
    // A kind with no picture, such as End, is a trigger volume alone.
    if (visual.indices.empty()) continue;
    // A child object lets the picture be offset without shifting the trigger box.
    const int vis = a.Object("Visual", "Untagged", o);
    a[vis].mesh = a.Mesh(name + "_Visual", std::move(visual));
    a[vis].position = at;
    a[vis].glow = glow;
  }
}

}  // namespace

PlaceVolume DefaultPlaceVolume(std::string_view kind, float roadWidth, float shoulder) {
  if (kind == "Speed") return {3, 2.5f, 3, 0};
  if (kind == "Time") return {3, 3, 3, 0};
  if (kind == "SpeedJump" || kind == "TimeJump") return {4, 3.5f, 4, 2.5f};
  if (kind == "JumpCollider") return {roadWidth, 1.2f, 1.2f, 0};
  // Any kind not named above also ends up here.
  return {roadWidth + 2 * shoulder, 8, 4, -1};  // CheckPoint, CheckPointEnd, End: the whole road
}

const TrackObjectDef* TrackLayout::Find(std::string_view name) const {
  const int i = IndexOf(name);
  return i < 0 ? nullptr : &objects[static_cast<size_t>(i)];
}

// Linear search for the first match. Names can repeat, as "Visual" does under each drawn place,
// and then only the first is found.
int TrackLayout::IndexOf(std::string_view name) const {
  for (size_t i = 0; i < objects.size(); ++i)
    if (objects[i].name == name) return static_cast<int>(i);
  return -1;
}

TrackLayout BuildTrackLayout(const kelvane::TrackData& data, const LayoutOptions& options) {
  TrackLayout layout;
  if (data.points.size() < 4) {
    layout.error = kv::ContentErrorLine(data.file, "track", "points", "needs at least 4 control points");
    return layout;
  }
  auto route = std::make_shared<const Route>(data.points);
  const float wallReach = layout.road.wallThickness;
  layout.error = CheckTrackAgainstRoute(data, *route, wallReach);
  if (!layout.error.empty()) return layout;
  // Set only after the checks have passed, so a layout with an error has no route.
  layout.route = route;
  layout.clearBeyondEdge = data.shoulder + wallReach + data.sceneryMargin;

  const TrackTheme& theme = ThemeNamed(data.theme);
  Assembler a(layout);
  layout.road.visuals = options.visuals;
  RoadMeshes road = BuildRoad(*route, data, theme, layout.road);
  const int roadObject = a.Solid("Road", "Ground", -1, std::move(road.road), std::move(road.roadCollider));
  a[roadObject].castShadows = false;
  auto farLevel = [&](int object, kv::render::MeshData far) {
    // Without a far mesh no level is added, and the near mesh serves at every distance.
    if (!far.indices.empty())
      layout.meshes[static_cast<size_t>(a[object].mesh)].lods.push_back({std::move(far), layout.road.farFrom});
  };
  farLevel(roadObject, std::move(road.farRoad));
  const Terrain terrain(*route, data, theme);
  CollisionMesh groundCollider = terrain.BuildCollider();
  kv::render::MeshData groundMesh;
  std::vector<MeshLevel> groundLevels;
  if (options.visuals) {
    groundMesh = terrain.BuildMesh();
    groundLevels.push_back(terrain.BuildFarMesh());
  } else {
    kv::render::MeshData points;
    // Copied, not moved: the collider itself is still handed to Solid below.
    points.positions = groundCollider.positions;
    groundMesh = piece::StandIn(points.Bounds());
  }
  const int groundObject = a.Solid("Ground", "Ground", -1, std::move(groundMesh), std::move(groundCollider));
  a[groundObject].castShadows = false;
  layout.meshes[static_cast<size_t>(a[groundObject].mesh)].lods = std::move(groundLevels);
  farLevel(a.Solid("SideWalls", "SideWalls", -1, std::move(road.walls), std::move(road.wallCollider)),
           std::move(road.farWalls));

  AddWaypoints(a, *route, data);
  AddGrid(a, *route, data);
  AddBanner(a, *route, data, theme, "StartBanner", data.start, wallReach);
  // The gap is measured both ways round the loop: on 1000 m, a start at 5 and a finish at 4.5 wrap
  // to 999.5, whose other way is 0.5, so one banner serves both.
  const float finishGap = route->Wrap(data.finish - data.start);
  if (std::min(finishGap, route->length() - finishGap) > 1.0f)
    AddBanner(a, *route, data, theme, "FinishBanner", data.finish, wallReach);
  AddRamps(a, *route, data);
  AddPlaces(a, *route, data);

  const RouteIndex index(*route);
  SceneryStyle style;
  style.visuals = options.visuals;
  Scenery scenery = BuildScenery(*route, index, terrain, data, theme, layout.clearBeyondEdge, style);
  const int group = a.Object("Scenery");
  for (SceneryChunk& c : scenery.chunks) {
    const int o = a.Object(c.name, "Untagged", group);
    a[o].mesh = a.Mesh(c.name, std::move(c.mesh));
    // back() is the mesh added on the line before; nothing may add another in between.
    layout.meshes.back().lods = std::move(c.lods);
  }
  layout.scenery = std::move(scenery.items);
  layout.impostors = std::move(scenery.impostors);
  return layout;
}

}  // namespace kelvane
