// Replay files (a header and the rider's controls of every input step).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz/fuzz_target.h"
#include "platform/runtime/replay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kv::ReplayData replay;
  std::string error;
  if (!kv::DecodeReplay(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.replay", replay, error) &&
      std::getenv("KELVANE_FUZZ_LOG"))
    std::fprintf(stderr, "%s\n", error.c_str());
  return 0;
}
