// Reading replay files: two axis values from -1 to 1 a line, nothing else.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/runtime/replay.h"

namespace {

TEST(ReplayFile, AcceptsWhatTheRecorderWritesAndRefusesTheRestWithTheLine) {
  struct Case {
    std::string text;
    size_t samples;    // when accepted
    const char* says;  // when refused
  } cases[] = {
      {"kelvane-replay 1\n0 1\n-0.25 0.5\n", 2, nullptr},
      {"kelvane-replay 1\r\n1 -1\r\n", 1, nullptr},
      {"kelvane-replay 1\n", 0, nullptr},
      {"", 0, "is not a replay file"},
      {"kelvane-replay 2\n0 0\n", 0, "is not a replay file"},
      {"kelvane-replay 1\n0\n", 0, "line 2 is not two numbers from -1 to 1"},
      {"kelvane-replay 1\n0 0 0\n", 0, "line 2 is not two numbers"},
      {"kelvane-replay 1\n0 0\nnan 0\n", 0, "line 3 is not two numbers"},
      {"kelvane-replay 1\ninf 0\n", 0, "line 2 is not two numbers"},
      {"kelvane-replay 1\n1.5 0\n", 0, "line 2 is not two numbers"},
      {"kelvane-replay 1\n" + std::string(65, '0') + "\n", 0, "line 2 is longer than 64 characters"},
      {std::string(100, 'x'), 0, "line 1 is longer than 64 characters"},
  };
  for (const Case& c : cases) {
    std::vector<kv::InputSample> samples;
    std::string error;
    const bool ok = kv::ParseReplay(c.text, "r.replay", samples, error);
    EXPECT_EQ(ok, c.says == nullptr) << c.text << error;
    if (ok) {
      EXPECT_EQ(samples.size(), c.samples) << c.text;
    } else {
      EXPECT_NE(error.find(c.says), std::string::npos) << error;
      EXPECT_NE(error.find("r.replay"), std::string::npos) << error;
    }
  }
}

}  // namespace
