// Scene files: the whole scene reader, with the game's components
// registered and its templates read from the content folder.
#include <string_view>

#include "fuzz/fuzz_target.h"
#include "fuzz/fuzz_world.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kv::World& world = kvfuzz::SharedWorld();
  world.scenes().ParseSceneText(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz-scene.json");
  kvfuzz::ForgetErrors(world);
  return 0;
}
