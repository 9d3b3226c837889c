// The farthest props of a race, alone: a wood of 1,500 trees, bushes and
// rocks from 230 m to the fog's end at 700 m in front of the camera, drawn
// as their handful of faces or as impostor cards, over a ground plane, at
// 1280x720 offscreen (llvmpipe when there is no GPU). What the cards save
// or cost is the difference of the two rows, each against the bare ground.
// Pin it to two cores:  taskset -c 0,1 ./impostor_bench
#include <benchmark/benchmark.h>

#include <time.h>

#include <glm/gtc/matrix_transform.hpp>
#include <memory>
#include <vector>

#include "game/track/builder/mesh_builder.h"
#include "game/track/builder/scenery.h"
#include "game/track/builder/track_theme.h"
#include "platform/core/log.h"
#include "platform/render/impostor.h"
#include "platform/render/renderer.h"

namespace {

using namespace kv;
using namespace kv::render;

double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

enum Mode { kGroundOnly = 0, kFaces = 1, kCards = 2 };

// Arg 0: what the props are drawn as (Mode); arg 1: the theme (0 meadow, 1 coast: palms).
void BM_FarProps(benchmark::State& state) {
  log::SetStderr(false);
  DeviceSettings s;
  s.offscreen = true;
  s.vsync = false;
  auto r = Renderer::Create(s);
  if (!r) {
    state.SkipWithError("offscreen GL unavailable");
    return;
  }
  const auto mode = static_cast<Mode>(state.range(0));
  const kelvane::TrackTheme& theme = kelvane::ThemeNamed(state.range(1) ? "coast" : "meadow");
  Environment env;
  env.fog.start = 80;
  env.fog.end = 700;
  r->SetEnvironment(env);

  // The props' shapes, as the scenery stamps them.
  std::vector<MeshData> near, farthest;
  for (int v = 0; v < 4; ++v) {
    near.push_back(kelvane::scenery_pieces::Tree(theme.trees, theme, v));
    farthest.push_back(kelvane::scenery_pieces::TreeFarthest(theme.trees, theme, v));
  }
  near.push_back(kelvane::scenery_pieces::Bush(theme));
  farthest.push_back(kelvane::scenery_pieces::BushFarthest(theme));
  near.push_back(kelvane::scenery_pieces::Rock(theme));
  farthest.push_back(kelvane::scenery_pieces::RockFarthest(theme));
  ImpostorAtlas atlas;
  for (const MeshData& m : near) atlas.Add(m);

  MeshData wood;
  kelvane::MeshBuilder b(wood);
  uint32_t seed = 7;
  auto rnd = [&] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(seed >> 8) / 16777216.0f;
  };
  for (int i = 0; i < 1500; ++i) {
    const Vec3 at(rnd() * 900.0f - 450.0f, 0.0f, 230.0f + rnd() * 470.0f);
    const int model = static_cast<int>(rnd() * 6.0f) % 6;
    const Mat4 pose = kelvane::Pose(at, Vec3(0, rnd() * 360.0f, 0), Vec3(0.8f + 0.5f * rnd()));
    wood.pieces.push_back({static_cast<uint32_t>(wood.indices.size()), at});
    if (mode == kFaces) b.Add(farthest[static_cast<size_t>(model)], pose);
    if (mode == kCards) atlas.Append(wood, model, pose);
  }
  const MeshId ground = r->CreateMesh(primitives::Plane(2000, 2000));
  Material grass;
  grass.baseColor = theme.ground;
  const MaterialId grassMat = r->CreateMaterial(grass);
  const MeshId props = mode == kGroundOnly ? MeshId{} : r->CreateMesh(wood);
  const MaterialId propsMat =
      r->CreateMaterial(mode == kCards ? ImpostorMaterial(r->CreateTexture(atlas.Paint(env), ImpostorAtlas::kTexture))
                                       : Material{});

  Camera cam;
  cam.fieldOfView = 55;
  cam.farClip = env.fog.end + 30.0f;
  int frame = 0;
  const double cpuStart = ProcessCpuSeconds();
  for (auto _ : state) {
    // A slow sweep, so that the cards are seen from changing angles.
    cam.position = Vec3(static_cast<float>(frame % 200) * 0.5f - 50.0f, 3.0f, 0.0f);
    cam.rotation = math::LookRotation(Vec3(0, -0.02f, 1));
    r->BeginFrame();
    r->AddCamera(cam);
    r->DrawMesh(ground, Mat4(1.0f), grassMat, DrawOptions{false, 1});
    if (props) r->DrawMesh(props, Mat4(1.0f), propsMat, DrawOptions{false, 1});
    r->EndFrame();
    ++frame;
  }
  state.counters["process_cpu_ms"] = 1000.0 * (ProcessCpuSeconds() - cpuStart) / static_cast<double>(state.iterations());
  state.counters["triangles"] = static_cast<double>(r->Stats().triangles);
  state.SetLabel(mode == kGroundOnly ? "ground only" : mode == kFaces ? "faces" : "cards");
}
BENCHMARK(BM_FarProps)
    ->ArgsProduct({{kGroundOnly, kFaces, kCards}, {0, 1}})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
