// The store's cost: one durable write (commit + fsync of the WAL), one read.
// The store lives in a fresh folder under $KELVANE_BENCH_DIR, else the temp
// dir: point it at real storage, since a tmpfs makes fsync free.
//   store_bench --benchmark_repetitions=10 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "platform/core/log.h"
#include "platform/core/store.h"

namespace {

namespace fs = std::filesystem;

class BenchDir {
 public:
  BenchDir() {
    const char* base = getenv("KELVANE_BENCH_DIR");
    std::string templ = ((base && *base) ? fs::path(base) : fs::temp_directory_path()) / "kelvane-bench-XXXXXX";
    if (mkdtemp(templ.data())) path_ = templ;
  }
  ~BenchDir() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

void BM_StoreDurableWrite(benchmark::State& state) {
  BenchDir dir;
  auto store = kv::OpenStore(dir.path());
  if (dir.path().empty() || !store->IsPersistent()) {
    state.SkipWithError("no SQLite store");
    return;
  }
  int32_t i = 0;
  for (auto _ : state) store->SetInt("bench/coins", i++);
  state.SetItemsProcessed(state.iterations());
}
// Real time: the cost is waiting for the disk, not CPU.
BENCHMARK(BM_StoreDurableWrite)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_StoreRead(benchmark::State& state) {
  BenchDir dir;
  auto store = kv::OpenStore(dir.path());
  if (dir.path().empty() || !store->IsPersistent()) {
    state.SkipWithError("no SQLite store");
    return;
  }
  for (int k = 0; k < 200; ++k) store->SetInt("bench/key" + std::to_string(k), k);
  int64_t sum = 0;
  for (auto _ : state) {
    sum += store->GetInt("bench/key100", -1);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StoreRead)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
