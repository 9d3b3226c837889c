// Template files: one object tree, read the way a scene's template is.
#include <string_view>

#include "fuzz/fuzz_target.h"
#include "fuzz/fuzz_world.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kv::World& world = kvfuzz::SharedWorld();
  world.scenes().ParseTemplateText(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz-template.json");
  kvfuzz::ForgetErrors(world);
  return 0;
}
