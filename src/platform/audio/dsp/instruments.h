// Notes and drum hits, rendered once and mixed into a buffer: the
// instruments of the DSP toolkit.
#pragma once

#include <vector>

#include "platform/audio/dsp/dsp.h"

namespace kv::audio::dsp {

enum class Wave { Square, Pulse25, Pulse12, Triangle, Saw };

struct Instrument {
  Wave wave = Wave::Square;
  float attack = 0.005f;           // seconds, linear rise
  float decay = 0.1f;              // seconds, time constant towards the sustain level
  float sustain = 0.7f;            // level while held, 0..1
  float release = 0.05f;           // seconds, time constant after the note ends
  float cutoffHz = 6000.0f;        // hertz, low-pass on the oscillator
  float wahHz = 0.0f;              // hertz added to the cutoff at full envelope
  float vibratoSemitones = 0.0f;   // semitones, depth
  float vibratoHz = 5.5f;          // hertz, rate
  float vibratoDelay = 0.2f;       // seconds into the note before vibrato fades in
};

// What sounds are mixed into. With wrap, sound running past the end comes
// back in at the start, so a loop's last notes ring into its first bar.
struct Canvas {
  Canvas(int frameCount, int channelCount, bool wrapAround)
      : samples(size_t(frameCount) * size_t(channelCount)), channels(channelCount), frames(frameCount),
        wrap(wrapAround) {}

  // Adds a mono sound at startFrame, panned (-1 left .. 1 right) on stereo.
  void Mix(const std::vector<float>& sound, int startFrame, float gain, float pan);

  std::vector<float> samples;
  int channels;
  int frames;
  bool wrap;
};

// One note at full gain, mono: held for holdFrames, then released.
std::vector<float> RenderNote(const Instrument& ins, int holdFrames, float hz);

inline void AddNote(Canvas& c, const Instrument& ins, int startFrame, int holdFrames, float hz, float gain,
                    float pan) {
  c.Mix(RenderNote(ins, holdFrames, hz), startFrame, gain, pan);
}

// Drum hits at full gain, mono.
std::vector<float> RenderKick();
std::vector<float> RenderSnare(dsp::Rng& rng);
std::vector<float> RenderHat(dsp::Rng& rng, bool open);
std::vector<float> RenderCymbal(dsp::Rng& rng);

// tanh-like soft clip, exact enough for |x| <= 3 and cheap.
inline float SoftClip(float x) {
  x = std::clamp(x, -3.0f, 3.0f);
  const float x2 = x * x;
  return x * (27.0f + x2) / (27.0f + 9.0f * x2);
}

}  // namespace kv::audio::dsp
