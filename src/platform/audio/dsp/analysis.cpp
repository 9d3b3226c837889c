/*
 * Measures sound held as interleaved float samples: its loudness, how well its end joins its start
 * when looped, and its pitch. The three functions are independent, keep no state and leave the Pcm
 * unchanged. Input too short to measure gives a default result or 0 instead of an error.
 */
#include "platform/audio/dsp/analysis.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kv::audio::dsp {

Levels MeasureLevels(const Pcm& pcm) {
  Levels l;
  double sum = 0.0;
  // Takes the samples of all channels together: 0.5 and -0.5 give a peak and an rms of 0.5.
  for (float v : pcm.samples) {
    l.peak = std::max(l.peak, std::fabs(v));
    sum += double(v) * v;
  }
  if (!pcm.samples.empty()) l.rms = float(std::sqrt(sum / double(pcm.samples.size())));
  return l;
}

Seam MeasureSeam(const Pcm& pcm) {
  Seam seam;
  const std::int64_t frames = pcm.Frames();
  if (frames < 2) return seam;
  const auto at = [&](std::int64_t frame, int ch) { return pcm.samples[size_t(frame * pcm.channels + ch)]; };
  // Channels are measured apart and the worst value of each figure is kept, so a click in one
  // channel is not hidden by the other.
  for (int ch = 0; ch < pcm.channels; ++ch) {
    std::vector<float> steps(size_t(frames - 1));
    for (std::int64_t i = 0; i + 1 < frames; ++i) steps[size_t(i)] = std::fabs(at(i + 1, ch) - at(i, ch));
    const float largest = *std::max_element(steps.begin(), steps.end());
    const auto near = std::ptrdiff_t(std::min<std::int64_t>(kSeamNeighbourhood, frames - 1));
    // Must be read before nth_element below, which reorders the steps and loses which were near
    // the ends.
    seam.nearbyStep = std::max({seam.nearbyStep, *std::max_element(steps.begin(), steps.begin() + near),
                                *std::max_element(steps.end() - near, steps.end())});
    // The 99.9th percentile: of 1001 steps it takes index 999, so one lone spike does not count as
    // typical.
    const auto nth = steps.begin() + std::ptrdiff_t(double(steps.size() - 1) * 0.999);
    std::nth_element(steps.begin(), nth, steps.end());
    seam.jump = std::max(seam.jump, std::fabs(at(0, ch) - at(frames - 1, ch)));
    seam.typicalStep = std::max(seam.typicalStep, *nth);
    seam.largestStep = std::max(seam.largestStep, largest);
  }
  return seam;
}

float FundamentalHz(const Pcm& pcm, float minHz, float maxHz, int window) {
  if (pcm.channels < 1 || minHz <= 0.0f || maxHz <= minHz) return 0.0f;
  const int minLag = std::max(2, int(float(pcm.sampleRate) / maxHz));
  const int maxLag = int(float(pcm.sampleRate) / minHz) + 1;
  // The window shrinks to fit short input, so that x[i + lag] stays inside the samples at the
  // longest lag.
  const int n = int(std::min<std::int64_t>(window, pcm.Frames() - maxLag - 1));
  if (n <= maxLag) return 0.0f;
  std::vector<float> x(size_t(n + maxLag + 1));
  for (size_t i = 0; i < x.size(); ++i) x[i] = pcm.samples[i * size_t(pcm.channels)];

  std::vector<double> r(size_t(maxLag + 2), 0.0);
  double best = 0.0;
  // Goes one lag past both ends, because the peak test below compares with both neighbours. At
  // 44100 Hz, 50 to 1000 Hz means lags 44 to 883.
  for (int lag = minLag - 1; lag <= maxLag + 1; ++lag) {
    double xy = 0.0, xx = 0.0, yy = 0.0;
    for (int i = 0; i < n; ++i) {
      xy += double(x[size_t(i)]) * x[size_t(i + lag)];
      xx += double(x[size_t(i)]) * x[size_t(i)];
      yy += double(x[size_t(i + lag)]) * x[size_t(i + lag)];
    }
    r[size_t(lag)] = xx > 0.0 && yy > 0.0 ? xy / std::sqrt(xx * yy) : 0.0;
    if (lag >= minLag && lag <= maxLag) best = std::max(best, r[size_t(lag)]);
  }
  // Too little likeness at any lag, as in noise or silence: no pitch is reported.
  if (best < 0.3) return 0.0f;
  // The shortest lag that is a local peak nearly as strong as the best: the
  // period itself rather than one of its multiples.
  for (int lag = minLag; lag <= maxLag; ++lag) {
    const double c = r[size_t(lag)];
    if (c < 0.9 * best || c < r[size_t(lag - 1)] || c < r[size_t(lag + 1)]) continue;
    const double a = r[size_t(lag - 1)], b = r[size_t(lag + 1)];
    const double denom = a - 2.0 * c + b;
    // The top of a parabola through the three points gives a fraction of a lag. With 0.8, 1.0 and
    // 0.9 around lag 100 the shift is 0.167, so 44100 Hz gives about 440.3 Hz.
    const double shift = denom != 0.0 ? 0.5 * (a - b) / denom : 0.0;
    return float(double(pcm.sampleRate) / (lag + shift));
  }
  return 0.0f;
}

}  // namespace kv::audio::dsp
