// The store's cost: one durable write (commit + fsync of the WAL), one read,
// one write while another program holds the lock.
// The store lives in a fresh folder under $KELVANE_BENCH_DIR, else the temp
// dir: point it at real storage, since a tmpfs makes fsync free.
//   store_bench --benchmark_repetitions=10 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>
#include <sqlite3.h>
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

// A write while another program holds the file's write lock: it is queued
// for the writer thread, not waited for, so it costs a frame next to nothing.
void BM_StoreWriteWhileLocked(benchmark::State& state) {
  BenchDir dir;
  auto store = kv::OpenStore(dir.path());
  if (dir.path().empty() || !store->IsPersistent()) {
    state.SkipWithError("no SQLite store");
    return;
  }
  sqlite3* other = nullptr;
  if (sqlite3_open((dir.path() + "/kelvane.db").c_str(), &other) != SQLITE_OK ||
      sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
    sqlite3_close(other);
    state.SkipWithError("cannot take the lock");
    return;
  }
  int32_t i = 0;
  for (auto _ : state) store->SetInt("bench/coins", i++);
  state.SetItemsProcessed(state.iterations());
  sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  store->Flush(10);
}
BENCHMARK(BM_StoreWriteWhileLocked)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
