// One fuzz target: a reader fed arbitrary bytes. It must refuse bad input
// with its one-line error and never crash, hang or run out of memory.
// Built with the plain mutation driver (driver.cpp) under any compiler, or
// linked against libFuzzer where clang builds.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
