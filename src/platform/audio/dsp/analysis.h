// Measurements of generated sound, for the tests and for checking new
// sounds by numbers: levels, loop seams, pitch.
#pragma once

#include "platform/audio/dsp/pcm.h"

namespace kv::audio::dsp {

struct Levels {
  float peak = 0.0f;  // largest |sample|, full scale 1
  float rms = 0.0f;   // root mean square over all samples, full scale 1
};
Levels MeasureLevels(const Pcm& pcm);

// How a loop wraps: the jump from the last frame back to the first, next to
// the sample-to-sample steps |x[i + 1] - x[i]| inside the sound (worst
// channel). A seamless loop's jump is just one more step like those near it.
struct Seam {
  float jump = 0.0f;         // |first - last|, full scale 1
  float nearbyStep = 0.0f;   // largest step within kSeamNeighbourhood frames of either end
  float typicalStep = 0.0f;  // 99.9th percentile of the steps
  float largestStep = 0.0f;  // largest step
};
inline constexpr int kSeamNeighbourhood = 1024;  // frames
Seam MeasureSeam(const Pcm& pcm);

// Fundamental of the first channel by autocorrelation over its first
// `window` frames, searched between minHz and maxHz. 0 if nothing periodic.
float FundamentalHz(const Pcm& pcm, float minHz, float maxHz, int window = 16384);

}  // namespace kv::audio::dsp
