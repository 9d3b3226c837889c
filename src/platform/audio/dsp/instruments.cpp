/*
 * Renders single notes and drum hits as mono buffers at kSampleRate and adds them into a mono or
 * stereo Canvas. A note is an oscillator run through two low-passes and an envelope; the kick is a
 * sine with falling pitch, and the other drums are built on high-passed noise, with Decay shaping
 * their levels. The noise drums draw one number per frame from the caller's Rng, so the order of
 * calls on a shared Rng decides the samples each hit gets. Mix sums without clipping, which leaves
 * the final level to the caller.
 */
#include "platform/audio/dsp/instruments.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/dsp/pcm.h"

namespace kv::audio::dsp {
namespace {

constexpr float kSr = float(kSampleRate);

// Triangle takes no dt because its wave has corners but no jumps, so there is no hard edge to
// correct.
float Oscillate(Wave wave, float phase, float dt) {
  switch (wave) {
    case Wave::Square: return dsp::Pulse(phase, dt, 0.5f);
    case Wave::Pulse25: return dsp::Pulse(phase, dt, 0.25f);
    case Wave::Pulse12: return dsp::Pulse(phase, dt, 0.125f);
    case Wave::Triangle: return dsp::Triangle(phase);
    case Wave::Saw: return dsp::Saw(phase, dt);
  }
  return 0.0f;
}

// Exponential decay with time constant tau, reaching exactly 0 at `length`
// through a linear fade over its last `fade` seconds.
class Decay {
 public:
  Decay(float tau, float length, float fade)
      : k_(std::exp(-1.0f / (tau * kSr))), fadeStart_(int((length - fade) * kSr)), fadeLen_(fade * kSr) {}
  // Call once per frame with i rising from 0: the exponential advances per call, while the fade is
  // worked out from i, and the two must stay in step.
  float Next(int i) {
    const float v = level_;
    level_ *= k_;
    return i < fadeStart_ ? v : v * std::max(0.0f, 1.0f - float(i - fadeStart_) / fadeLen_);
  }

 private:
  float level_ = 1.0f;
  float k_;
  int fadeStart_;
  float fadeLen_;
};

}  // namespace

// startFrame must not be negative, and a wrapping canvas needs at least one frame for the modulo.
// On a mono canvas pan has no effect.
void Canvas::Mix(const std::vector<float>& sound, int startFrame, float gain, float pan) {
  float gl = gain, gr = 0.0f;
  if (channels == 2) {
    dsp::PanGains(pan, gl, gr);
    gl *= gain;
    gr *= gain;
  }
  int from = 0;
  int at = startFrame;
  const int total = int(sound.size());
  // Adds the sound in runs that stop at the canvas end. With 100 frames, a start of 90 and a sound
  // of 250, wrapping gives runs of 10, 100, 100 and 40; without wrap the first 10 are added and
  // the rest is dropped.
  while (from < total) {
    if (at >= frames) {
      if (!wrap) return;
      at %= frames;
    }
    const int run = std::min(total - from, frames - at);
    if (channels == 1) {
      for (int i = 0; i < run; ++i) samples[size_t(at + i)] += sound[size_t(from + i)] * gl;
    } else {
      for (int i = 0; i < run; ++i) {
        const float v = sound[size_t(from + i)];
        samples[size_t(at + i) * 2] += v * gl;
        samples[size_t(at + i) * 2 + 1] += v * gr;
      }
    }
    from += run;
    at += run;
  }
}

std::vector<float> RenderNote(const Instrument& ins, int holdFrames, float hz) {
  // At least one frame, so the attack's division holds even for an attack of 0.
  const int attackN = std::max(1, int(ins.attack * kSr));
  const float decayK = std::exp(-1.0f / (ins.decay * kSr));
  const float releaseK = std::exp(-1.0f / (ins.release * kSr));
  // Three time constants bring the release down to about 5%; the linear fade in the loop takes
  // away the remainder, so the tail ends without a click.
  const int releaseN = int(ins.release * kSr * 3.0f) + 1;
  const int total = holdFrames + releaseN;

  const float dt = hz / kSr;
  const bool vibrato = ins.vibratoSemitones > 0.0f;
  const int vibStart = int(ins.vibratoDelay * kSr);
  const float vibRamp = 1.0f / (0.15f * kSr);
  const float vibDepth = ins.vibratoSemitones * 0.0577623f;  // ln(2) / 12: semitones to a rate
  const float vw = dsp::kTwoPi * ins.vibratoHz / kSr;
  const float vcw = std::cos(vw), vsw = std::sin(vw);
  float vs = 0.0f, vc = 1.0f;  // vibrato sine, turned by rotation

  dsp::OnePoleLowPass f1, f2;
  f1.Set(ins.cutoffHz, kSr);
  f2.Set(ins.cutoffHz, kSr);

  std::vector<float> out(static_cast<size_t>(total));
  float phase = 0.0f;
  float level = 0.0f;
  for (int i = 0; i < total; ++i) {
    float fade = 1.0f;
    if (i >= holdFrames) {
      // Release starts from whatever level was reached, so a note shorter than its attack dies
      // away without a jump.
      level *= releaseK;
      fade = 1.0f - float(i - holdFrames) / float(releaseN);
    } else if (i < attackN) {
      level = float(i + 1) / float(attackN);
    } else {
      level = ins.sustain + (level - ins.sustain) * decayK;
    }

    float step = dt;
    if (vibrato && i >= vibStart) {
      // Angle addition turns the sine and cosine pair by one step, saving a sin call per sample.
      const float s = vs * vcw + vc * vsw;
      vc = vc * vcw - vs * vsw;
      vs = s;
      step *= 1.0f + vibDepth * std::min(1.0f, float(i - vibStart) * vibRamp) * vs;
    }
    phase += step;
    // One subtraction is enough while step stays below 1, that is, while the pitch is under the
    // sample rate.
    if (phase >= 1.0f) phase -= 1.0f;

    // Each Set costs an exp, so the cutoff follows the envelope once every 32 samples; Set leaves
    // the filter's memory alone.
    if (ins.wahHz > 0.0f && (i & 31) == 0) {
      f1.Set(ins.cutoffHz + ins.wahHz * level, kSr);
      f2.Set(ins.cutoffHz + ins.wahHz * level, kSr);
    }
    // The oscillator gets step, not dt, so its edge correction matches the pitch with vibrato
    // applied.
    out[size_t(i)] = f2.Process(f1.Process(Oscillate(ins.wave, phase, step))) * level * fade;
  }
  return out;
}

std::vector<float> RenderKick() {
  const float length = 0.35f;
  const int n = int(length * kSr);
  std::vector<float> out(static_cast<size_t>(n));
  Decay amp(0.16f, length, 0.06f);
  float sweep = 1.0f;  // the pitch drop, exp(-t / 35 ms)
  const float sweepK = std::exp(-1.0f / (0.035f * kSr));
  float phase = 0.0f;
  for (int i = 0; i < n; ++i) {
    // The pitch falls from 150 Hz towards 45 Hz, passing about 84 Hz after 35 ms. Phase is
    // accumulated because the frequency changes every frame.
    phase += dsp::kTwoPi * (45.0f + 105.0f * sweep) / kSr;
    sweep *= sweepK;
    out[size_t(i)] = std::sin(phase) * std::min(1.0f, float(i) / (0.001f * kSr)) * amp.Next(i);
  }
  return out;
}

std::vector<float> RenderSnare(dsp::Rng& rng) {
  const float length = 0.22f;
  const int n = int(length * kSr);
  std::vector<float> out(static_cast<size_t>(n));
  dsp::Biquad hp = dsp::Biquad::HighPass(1200.0f, 0.7f, kSr);
  Decay rattle(0.06f, length, 0.04f);
  // The tone dies in half the time constant of the noise, leaving the rattle as the tail.
  Decay body(0.03f, length, 0.04f);
  const float w = dsp::kTwoPi * 185.0f / kSr;
  for (int i = 0; i < n; ++i) {
    const float y = hp.Process(rng.Bipolar()) * 0.9f * rattle.Next(i) + std::sin(w * float(i)) * 0.6f * body.Next(i);
    out[size_t(i)] = y * std::min(1.0f, float(i) / (0.0008f * kSr));
  }
  return out;
}

std::vector<float> RenderHat(dsp::Rng& rng, bool open) {
  const float length = open ? 0.35f : 0.05f;
  const int n = int(length * kSr);
  std::vector<float> out(static_cast<size_t>(n));
  dsp::Biquad hp = dsp::Biquad::HighPass(7000.0f, 0.7f, kSr);
  Decay amp(open ? 0.09f : 0.012f, length, 0.02f);
  for (int i = 0; i < n; ++i) out[size_t(i)] = hp.Process(rng.Bipolar()) * amp.Next(i);
  return out;
}

std::vector<float> RenderCymbal(dsp::Rng& rng) {
  const float length = 1.6f;
  const int n = int(length * kSr);
  std::vector<float> out(static_cast<size_t>(n));
  dsp::Biquad hp = dsp::Biquad::HighPass(4500.0f, 0.6f, kSr);
  Decay amp(0.45f, length, 0.2f);
  for (int i = 0; i < n; ++i) out[size_t(i)] = hp.Process(rng.Bipolar()) * amp.Next(i);
  return out;
}

}  // namespace kv::audio::dsp
