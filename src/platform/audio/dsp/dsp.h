// The engine's DSP toolkit for sounds made by code: a fixed-seed random
// generator, band-limited oscillators, filters and buffer helpers.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace kv::audio::dsp {

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kTwoPi = 2.0f * kPi;
inline constexpr double kTwoPiD = 6.28318530717958647692;

// PCG32: small, fast, the same sequence on every platform for a seed.
class Rng {
 public:
  explicit Rng(std::uint64_t seed) {
    Next();
    state_ += seed;
    Next();
  }
  std::uint32_t Next() {
    const std::uint64_t old = state_;
    state_ = old * 6364136223846793005ULL + kIncrement;
    const auto x = std::uint32_t(((old >> 18u) ^ old) >> 27u);
    const auto rot = std::uint32_t(old >> 59u);
    return (x >> rot) | (x << ((32u - rot) & 31u));
  }
  float Uniform() { return float(Next() >> 8) * (1.0f / 16777216.0f); }  // [0, 1)
  float Bipolar() { return 2.0f * Uniform() - 1.0f; }                   // [-1, 1)
  float Range(float lo, float hi) { return lo + (hi - lo) * Uniform(); }
  int Int(int lo, int hi) { return lo + int(Next() % std::uint32_t(hi - lo + 1)); }  // [lo, hi]

 private:
  static constexpr std::uint64_t kIncrement = 1442695040888963407ULL;
  std::uint64_t state_ = 0;
};

// Two-pole filter from the well-known audio-EQ cookbook formulas.
class Biquad {
 public:
  void SetLowPass(float hz, float q, float sampleRate) { Set(hz, q, sampleRate, Kind::Low); }
  void SetHighPass(float hz, float q, float sampleRate) { Set(hz, q, sampleRate, Kind::High); }
  // Band-pass with 0 dB at the centre.
  void SetBandPass(float hz, float q, float sampleRate) { Set(hz, q, sampleRate, Kind::Band); }

  static Biquad LowPass(float hz, float q, float sr) { Biquad b; b.SetLowPass(hz, q, sr); return b; }
  static Biquad HighPass(float hz, float q, float sr) { Biquad b; b.SetHighPass(hz, q, sr); return b; }
  static Biquad BandPass(float hz, float q, float sr) { Biquad b; b.SetBandPass(hz, q, sr); return b; }

  float Process(float x) {
    const float y = b0_ * x + z1_;
    z1_ = b1_ * x - a1_ * y + z2_;
    z2_ = b2_ * x - a2_ * y;
    return y;
  }

 private:
  enum class Kind { Low, High, Band };
  void Set(float hz, float q, float sampleRate, Kind kind) {
    const float w = kTwoPi * std::clamp(hz, 10.0f, 0.45f * sampleRate) / sampleRate;
    const float cw = std::cos(w);
    const float alpha = std::sin(w) / (2.0f * q);
    const float a0 = 1.0f + alpha;
    float b0 = 0, b1 = 0, b2 = 0;
    switch (kind) {
      case Kind::Low: b0 = (1 - cw) / 2; b1 = 1 - cw; b2 = b0; break;
      case Kind::High: b0 = (1 + cw) / 2; b1 = -(1 + cw); b2 = b0; break;
      case Kind::Band: b0 = alpha; b1 = 0; b2 = -alpha; break;
    }
    b0_ = b0 / a0;
    b1_ = b1 / a0;
    b2_ = b2 / a0;
    a1_ = -2.0f * cw / a0;
    a2_ = (1.0f - alpha) / a0;
  }
  float b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
  float z1_ = 0, z2_ = 0;
};

class OnePoleLowPass {
 public:
  void Set(float hz, float sampleRate) { a_ = 1.0f - std::exp(-kTwoPi * hz / sampleRate); }
  float Process(float x) { return y_ += a_ * (x - y_); }

 private:
  float a_ = 1.0f;
  float y_ = 0.0f;
};

// Correction that removes most of the aliasing of a hard edge (polyBLEP).
inline float PolyBlep(float t, float dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0f;
  }
  if (t > 1.0f - dt) {
    t = (t - 1.0f) / dt;
    return t * t + t + t + 1.0f;
  }
  return 0.0f;
}

// Oscillators over a phase in [0, 1); dt is the phase step per sample.
inline float Saw(float phase, float dt) { return 2.0f * phase - 1.0f - PolyBlep(phase, dt); }
inline float Pulse(float phase, float dt, float duty) {
  float v = phase < duty ? 1.0f : -1.0f;
  v += PolyBlep(phase, dt);
  float down = phase - duty;
  if (down < 0.0f) down += 1.0f;
  v -= PolyBlep(down, dt);
  return v;
}
inline float Triangle(float phase) { return 4.0f * std::fabs(phase - 0.5f) - 1.0f; }

inline float MidiToHz(float midi) { return 440.0f * std::exp2((midi - 69.0f) / 12.0f); }

inline float SmoothStep(float t) { return t * t * (3.0f - 2.0f * t); }

// Filters a loop so that it still loops: the first pass only warms the
// filter up with the end of the sound, the second is kept.
template <typename Filter>
void FilterLoop(std::vector<float>& x, Filter& f) {
  for (float v : x) f.Process(v);
  for (float& v : x) v = f.Process(v);
}

inline float Peak(const std::vector<float>& x) {
  // Four independent maxima keep the pipeline full.
  float a = 0.0f, b = 0.0f, c = 0.0f, d = 0.0f;
  const float* p = x.data();
  const size_t blocks = x.size() / 4;
  for (size_t k = 0; k < blocks; ++k, p += 4) {
    a = std::max(a, std::fabs(p[0]));
    b = std::max(b, std::fabs(p[1]));
    c = std::max(c, std::fabs(p[2]));
    d = std::max(d, std::fabs(p[3]));
  }
  for (size_t i = blocks * 4; i < x.size(); ++i) a = std::max(a, std::fabs(x[i]));
  return std::max(std::max(a, b), std::max(c, d));
}

inline float Rms(const std::vector<float>& x) {
  double sum = 0.0;
  for (float v : x) sum += double(v) * v;
  return x.empty() ? 0.0f : float(std::sqrt(sum / double(x.size())));
}

inline void Scale(std::vector<float>& x, float gain) {
  for (float& v : x) v *= gain;
}

// Scales so that the loudest sample is at `peak`.
inline void Normalize(std::vector<float>& x, float peak) {
  const float p = Peak(x);
  if (p > 0.0f) Scale(x, peak / p);
}

// Linear fades over the first / last `frames` frames of an interleaved buffer.
inline void FadeIn(std::vector<float>& x, int channels, int frames) {
  const int total = int(x.size()) / channels;
  frames = std::min(frames, total);
  for (int i = 0; i < frames; ++i) {
    for (int c = 0; c < channels; ++c) x[size_t(i * channels + c)] *= float(i) / float(frames);
  }
}
inline void FadeOut(std::vector<float>& x, int channels, int frames) {
  const int total = int(x.size()) / channels;
  frames = std::min(frames, total);
  for (int i = 0; i < frames; ++i) {
    const int at = total - 1 - i;
    for (int c = 0; c < channels; ++c) x[size_t(at * channels + c)] *= float(i) / float(frames);
  }
}

// Equal-power gains for a pan in [-1 (left), 1 (right)].
inline void PanGains(float pan, float& left, float& right) {
  const float a = (std::clamp(pan, -1.0f, 1.0f) + 1.0f) * kPi / 4.0f;
  left = std::cos(a);
  right = std::sin(a);
}

}  // namespace kv::audio::dsp
