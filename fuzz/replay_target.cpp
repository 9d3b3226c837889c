// Replay files (recorded rider input).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_target.h"
#include "platform/runtime/replay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<kv::InputSample> samples;
  std::string error;
  if (!kv::ParseReplay(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.replay", samples, error) &&
      std::getenv("KELVANE_FUZZ_LOG"))
    std::fprintf(stderr, "%s\n", error.c_str());
  return 0;
}
