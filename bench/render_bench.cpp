// Frames per second of the GL renderer at 1280x720 on the offscreen
// driver (llvmpipe when there is no GPU). Run pinned to two cores, as a
// low-end phone would be:  taskset -c 0,1 ./render_bench
// The race budget is 60 fps for the 3D scene.
#include <benchmark/benchmark.h>

#include <time.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <glm/gtc/matrix_transform.hpp>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "game/art/palette.h"
#include "platform/render/image_io.h"
#include "platform/render/renderer.h"

namespace {

using namespace kv;
using namespace kv::render;
namespace palette = kelvane::palette;

std::unique_ptr<Renderer> OpenRenderer() {
  DeviceSettings s;
  s.width = 1280;
  s.height = 720;
  s.offscreen = true;
  s.vsync = false;
  return Renderer::Create(s);
}

// CPU seconds of the whole process, the rasterizer's threads included: on
// a shared machine a steadier figure than the wall clock.
double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// CPU seconds of the calling thread: the game thread's share of a frame
// (llvmpipe's own threads rasterize beside it).
double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Frames drawn before the counters start: programs are compiled in the
// first, pictures of what stays still made once it has stayed a while.
constexpr int kWarmUpFrames = kUiFramesBeforePicture + 1;

struct FrameCounters {
  double cpuStart = ProcessCpuSeconds();
  double threadStart = ThreadCpuSeconds();
};

void ReportFps(benchmark::State& state, const Renderer& r, const FrameCounters& c) {
  const double frames = static_cast<double>(state.iterations());
  state.counters["fps"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
  state.counters["draws"] = r.Stats().drawCalls;
  state.counters["process_cpu_ms"] = 1000.0 * (ProcessCpuSeconds() - c.cpuStart) / frames;
  state.counters["game_thread_ms"] = 1000.0 * (ThreadCpuSeconds() - c.threadStart) / frames;
}

// With KELVANE_SHOT_DIR naming a folder, the frame last drawn is kept there
// as a PNG (to compare a change's screens with the build before).
void KeepShot(const Renderer& r, const char* name) {
  const char* dir = std::getenv("KELVANE_SHOT_DIR");
  Image frame;
  if (!dir || !*dir || !r.Capture(frame)) return;
  if (!WritePng(std::string(dir) + "/" + name, frame)) std::fprintf(stderr, "could not write %s in %s\n", name, dir);
}

// The timed frames of a case, out of line so that a profiler can take them
// alone, without the set-up and the warm-up frames: `valgrind
// --tool=callgrind --collect-atstart=no --toggle-collect='*TimedFrames*'`,
// with LP_NUM_THREADS=0 so that llvmpipe rasterizes on this thread, gives
// the instructions of a frame (the steadiest figure on a shared machine).
template <class Frame>
[[gnu::noinline]] void TimedFrames(benchmark::State& state, Frame&& frame) {
  for (auto _ : state) frame();
}

Camera UiCamera() {
  Camera cam;
  cam.clear = ClearMode::Color;
  cam.background = palette::kSkyHorizon;
  return cam;
}

// Next to nothing (clear, one pixel of UI so the rasterizer runs, present):
// what the overlay's figure is read against.
void EmptyFrame(Renderer& r) {
  r.BeginFrame();
  r.AddCamera(UiCamera());
  r.DrawRect(Rect{0, 0, 1, 1}, palette::kUiAccent);
  r.EndFrame();
}

// A race HUD: 20 panels with soft shadows, 20 spinning squares, 15 texts
// with shadows, one of them a clock that changes every frame.
void OverlayFrame(Renderer& r, int frame) {
  PanelStyle panel;
  TextStyle text;
  text.size = 26;
  text.shadow = palette::kUiTextShadow;
  r.BeginFrame();
  r.AddCamera(UiCamera());
  for (int i = 0; i < 10; ++i) r.DrawPanel(Rect{20.0f + i * 124.0f, 620, 110, 80}, panel);
  for (int i = 0; i < 20; ++i) {
    UiQuad q;
    q.rect = Rect{40.0f + i * 60.0f, 300, 40, 40};
    q.tint = palette::kUiAccent;
    q.rotation = static_cast<float>(frame * 2 + i * 10);
    r.DrawQuad(q);
  }
  for (int i = 0; i < 10; ++i) r.DrawPanel(Rect{20.0f + i * 124.0f, 20, 110, 60}, panel);
  for (int i = 0; i < 14; ++i) {
    static const char* kLabels[] = {"LAP 2/3", "1st",   "km/h", "Boost",  "Ærø",    "Best", "Coins",
                                    "Pause",   "Søren", "Zoë",  "Müller", "Garçon", "Niño", "Straße"};
    r.DrawText(kLabels[i], Rect{20.0f + (i % 10) * 124.0f, i < 10 ? 620.0f : 20.0f, 110, 80}, text);
  }
  char clock[32];
  std::snprintf(clock, sizeof(clock), "0:%05.2f", frame / 60.0f);
  r.DrawText(clock, Rect{540, 500, 200, 60}, text);
  r.EndFrame();
}

void BM_EmptyFrame(benchmark::State& state) {
  auto r = OpenRenderer();
  if (!r) {
    state.SkipWithError("offscreen GL unavailable");
    return;
  }
  for (int i = 0; i < kWarmUpFrames; ++i) EmptyFrame(*r);
  const FrameCounters counters;
  TimedFrames(state, [&] { EmptyFrame(*r); });
  ReportFps(state, *r, counters);
}
BENCHMARK(BM_EmptyFrame)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_UiOverlay(benchmark::State& state) {
  auto r = OpenRenderer();
  if (!r) {
    state.SkipWithError("offscreen GL unavailable");
    return;
  }
  int frame = 0;
  for (; frame < kWarmUpFrames; ++frame) OverlayFrame(*r, frame);
  KeepShot(*r, "ui_overlay.png");
  const FrameCounters counters;
  TimedFrames(state, [&] { OverlayFrame(*r, frame++); });
  ReportFps(state, *r, counters);
}
BENCHMARK(BM_UiOverlay)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);

// 2,000 lit, fogged, shadowed props of mixed low-poly primitives and
// materials around a road, seen by a chase camera that moves each frame.
// Arg 0: the device's shadow technique (blobs on llvmpipe); arg 1: the sun's
// shadow map forced on.
void BM_Scene2000(benchmark::State& state) {
  auto r = OpenRenderer();
  if (!r) {
    state.SkipWithError("offscreen GL unavailable");
    return;
  }
  const std::vector<MeshId> meshes = {
      r->CreateMesh(primitives::Box(Vec3(1.0f))),     r->CreateMesh(primitives::Cylinder(0.5f, 1.0f, 8)),
      r->CreateMesh(primitives::Sphere(0.6f, 8, 5)),  r->CreateMesh(primitives::Capsule(0.4f, 1.4f, 8, 2)),
      r->CreateMesh(primitives::Cone(0.6f, 1.4f, 8)),
  };
  const Color colors[] = {palette::kOrange, palette::kYellow, palette::kRed,  palette::kBlue,
                          palette::kTeal,   palette::kPurple, palette::kPink, palette::kRock};
  std::vector<MaterialId> materials;
  for (const Color& c : colors) {
    Material m;
    m.baseColor = c;
    materials.push_back(r->CreateMaterial(m));
  }
  const MeshId ground = r->CreateMesh(primitives::Plane(2000, 2000));
  Material grass;
  grass.baseColor = palette::kGrass;
  const MaterialId grassMat = r->CreateMaterial(grass);
  const MeshId road = r->CreateMesh(primitives::Plane(9, 1200));
  Material asphalt;
  asphalt.baseColor = palette::kAsphalt;
  const MaterialId roadMat = r->CreateMaterial(asphalt);

  struct Prop {
    MeshId mesh;
    MaterialId material;
    Mat4 transform;
    Vec3 ground;
    float blob;
  };
  std::vector<Prop> props;
  uint32_t seed = 7;
  auto rnd = [&] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(seed >> 8) / 16777216.0f;
  };
  for (int i = 0; i < 2000; ++i) {
    const float side = rnd() < 0.5f ? -1.0f : 1.0f;
    const Vec3 at(side * (6.0f + rnd() * 60.0f), 0.0f, rnd() * 600.0f - 100.0f);
    const float s = 0.8f + rnd() * 1.6f;
    const Mat4 m = glm::translate(Mat4(1.0f), at + Vec3(0, 0.7f * s, 0)) *
                   glm::mat4_cast(math::FromEuler(Vec3(0, rnd() * 360.0f, 0))) * glm::scale(Mat4(1.0f), Vec3(s));
    props.push_back({meshes[i % meshes.size()], materials[(i / 5) % materials.size()], m, at, 0.7f * s});
  }

  // Race cameras clip where the fog is complete: nothing past it shows.
  Camera cam;
  cam.fieldOfView = 62;
  cam.farClip = Environment{}.fog.end + 30.0f;
  Environment env;
  if (state.range(0) == 1) env.shadows.technique = ShadowTechnique::Map;
  r->SetEnvironment(env);
  state.SetLabel(r->ActiveShadowTechnique() == ShadowTechnique::Map ? "shadow map" : "blob shadows");
  int frame = 0;
  const FrameCounters counters;
  for (auto _ : state) {
    const float z = std::fmod(frame * 0.4f, 300.0f);
    cam.position = Vec3(0.0f, 2.6f, z - 6.0f);
    cam.rotation = math::LookRotation(Vec3(0, -0.25f, 1));
    r->BeginFrame();
    r->AddCamera(cam);
    r->DrawMesh(ground, Mat4(1.0f), grassMat, DrawOptions{false, 1});
    r->DrawMesh(road, glm::translate(Mat4(1.0f), Vec3(0, 0.02f, 300)), roadMat, DrawOptions{false, 1});
    for (const Prop& p : props) {
      r->DrawMesh(p.mesh, p.transform, p.material);
      r->DrawBlobShadow(p.ground, p.blob);
    }
    r->EndFrame();
    ++frame;
  }
  ReportFps(state, *r, counters);
  state.counters["visible"] = r->Stats().meshesVisible;
  state.counters["casters"] = r->Stats().shadowCasters;
}
BENCHMARK(BM_Scene2000)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
