// The engine core: dispatching a frame and loading a large scene.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/core/world.h"

namespace {

struct Ticker : kv::Component {
  KV_COMPONENT(Ticker)
  float angle = 0;  // degrees
  void Update() override { angle += 90.0f * static_cast<float>(time().deltaTime); }
};
KV_REGISTER_COMPONENT(Ticker)

struct Idle : kv::Component {
  KV_COMPONENT(Idle)
};
KV_REGISTER_COMPONENT(Idle)

// One frame dispatching 10,000 components that take part in the frame
// phase, with as many idle ones that the phase lists never visit.
void BM_FrameTenThousandComponents(benchmark::State& state) {
  kv::World world;
  for (int i = 0; i < 10000; ++i) {
    kv::GameObject* o = world.CreateObject("o");
    o->AddComponent<Ticker>();
    o->AddComponent<Idle>();
  }
  world.Frame(1.0 / 60.0);
  for (auto _ : state) world.Frame(1.0 / 60.0);
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_FrameTenThousandComponents)->Unit(benchmark::kMicrosecond);

std::string WriteBigScene() {
  const auto dir = std::filesystem::temp_directory_path() / "kelvane-bench-scene";
  std::filesystem::create_directories(dir / "scenes");
  std::filesystem::create_directories(dir / "templates");
  std::ofstream(dir / "scenes" / "build.json") << R"({"scenes": ["big"]})";
  std::ofstream t(dir / "templates" / "tree.json");
  t << R"({"name": "Tree", "tag": "Terrain", "components": [{"type": "Ticker"}],
           "children": [{"name": "Leaves", "position": [0, 2, 0], "components": [{"type": "Idle"}]}]})";
  t.close();
  std::ofstream s(dir / "scenes" / "big.json");
  s << R"({"objects": [)";
  // 1,000 placed templates of 2 objects each = 2,000 objects.
  for (int i = 0; i < 1000; ++i) {
    s << (i ? "," : "") << R"({"name": "Tree)" << i << R"(", "template": "tree", "position": [)" << i % 40 * 3
      << ", 0, " << i / 40 * 3 << R"(], "rotation": [0, )" << i % 360 << ", 0]}";
  }
  s << "]}";
  return dir.string();
}

// Loading a 2,000-object scene from its file (parse, build, creation callbacks).
void BM_LoadTwoThousandObjectScene(benchmark::State& state) {
  const std::string root = WriteBigScene();
  kv::log::SetStderr(false);
  for (auto _ : state) {
    kv::World world;
    world.scenes().SetContentRoot(root);  // empties the caches: each load parses the file anew
    if (!world.scenes().Load("big")) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(world.objectCount());
  }
}
BENCHMARK(BM_LoadTwoThousandObjectScene)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
