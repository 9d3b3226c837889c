// A headless world with an Input service; events are injected between frames.
#pragma once

#include <gtest/gtest.h>

#include "platform/input/input.h"
#include "support/harness.h"

namespace kvtest {

class InputTest : public WorldTest {
 protected:
  InputTest() { world.AddSubsystem(&input); }
  ~InputTest() override { world.RemoveSubsystem(&input); }
  void Frame() { world.Frame(1.0 / 60.0); }
  kv::Input input;
};

}  // namespace kvtest
