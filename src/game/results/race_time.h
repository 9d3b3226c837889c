// Race times on screen: whole hundredths of a second as "mm:ss:hh", each
// part with a leading zero below 10 (2 min 5.07 s reads 02:05:07; 61 min
// reads 61:00:00). Negative times read as 0.
#pragma once

#include <cstdio>
#include <string>

namespace kelvane {

inline std::string FormatRaceTime(int t) {
  if (t < 0) t = 0;
  const int m = t / 6000, sec = t / 100 - 60 * m, h = t % 100;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", m, sec, h);
  return buf;
}

}  // namespace kelvane
