// Animation clip sets, and sampling every clip of a set the reader accepts.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz/fuzz_target.h"
#include "platform/anim/clip_file.h"

// Parses the bytes as a clip set and, if that succeeds, samples its curves at the start, inside
// and end of each clip, so faults that show only in playback are reached too; refused input is a
// normal result.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  auto set = kv::ParseClipSet(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz-anim.json", "fuzz",
                              &error);
  if (!set) {
    if (std::getenv("KELVANE_FUZZ_LOG")) std::fprintf(stderr, "%s\n", error.c_str());
    return 0;
  }
  for (const auto& clip : set->clips)
    for (const kv::PartCurves& part : clip->parts())
      for (float t : {0.0f, clip->length() * 0.37f, clip->length()}) {
        // Empty curves are skipped, and the sampled values are dropped because only the evaluation
        // matters.
        if (!part.position.empty()) (void)part.position.Sample(t);
        if (!part.rotation.empty()) (void)part.rotation.Sample(t);
        if (!part.scale.empty()) (void)part.scale.Sample(t);
      }
  return 0;
}
