// Sound effects. Loops are built to wrap: every periodic part completes a
// whole number of cycles over the loop, and filters run over it twice.
#include <algorithm>
#include <cmath>
#include <vector>

#include "game/audio/synth/synth.h"
#include "platform/audio/dsp/dsp.h"
#include "platform/audio/dsp/instruments.h"

namespace kelvane::synth {
namespace {

namespace dsp = kv::audio::dsp;
using namespace kv::audio::dsp;

// The rate is kept both as an integer, for frame counts and for exact phase sums in double, and as
// a float, for seconds and filter settings.
constexpr int kSr = kSampleRate;
constexpr float kSrF = float(kSampleRate);

// Takes the buffer by value so that callers can move theirs in without copying the samples.
// CrowdCheer, the one stereo sound here, fills its Pcm by hand instead.
Pcm MonoPcm(std::vector<float> samples, bool loop) {
  Pcm pcm;
  pcm.samples = std::move(samples);
  pcm.channels = 1;
  pcm.loop = loop;
  return pcm;
}

// Truncates rather than rounds. ShapeOf works out its lengths by the same multiply and cast, so a
// change to the rounding here would have to be made there too.
int Frames(float seconds) { return int(seconds * kSrF); }

// Sine of a loop-periodic phase: `cycles` whole cycles over n samples.
float LoopSine(int i, int n, double cycles, double offset = 0.0) {
  // With whole `cycles`, i = n would give the same value as i = 0, so the wrap has no step. A
  // fractional count would click once per loop.
  return float(std::sin(dsp::kTwoPiD * cycles * double(i) / double(n) + offset));
}

// Draws n values from the caller's generator, so adding, removing or reordering calls changes all
// the random values drawn after them.
std::vector<float> WhiteNoise(dsp::Rng& rng, int n) {
  std::vector<float> x(static_cast<size_t>(n));
  for (float& v : x) v = rng.Bipolar();
  return x;
}

// An exponential sweep from a to b as t goes 0..1.
float Sweep(float a, float b, float t) { return a * std::pow(b / a, std::clamp(t, 0.0f, 1.0f)); }

}  // namespace

Pcm EngineLoop() {
  // Two seconds: 220 whole cycles of the 110 Hz firing note.
  const int n = 2 * kSr;
  // This must match the cycles that phi makes below, so the base pitch has to be a whole number:
  // at 110.5 Hz the cast would still give 220 strengths against 221 cycles of tone.
  const int cycles = int(kEngineBaseHz) * 2;
  dsp::Rng rng(0xB1CEu);

  // Each firing a little stronger or weaker than the last: the engine's lope.
  std::vector<float> strength(static_cast<size_t>(cycles));
  for (float& s : strength) s = rng.Range(0.75f, 1.2f);

  // Harmonics of a pulse-like exhaust note, with fixed random phases.
  constexpr int kHarmonics = 12;
  constexpr float kAmps[kHarmonics] = {1.0f, 0.7f, 0.55f, 0.5f, 0.32f, 0.26f, 0.16f, 0.12f, 0.08f, 0.06f, 0.04f, 0.03f};
  // Cosine and sine of each fixed phase p are stored so the sample loop can form sin(h * phi + p)
  // as sin(h * phi) * cos(p) + cos(h * phi) * sin(p), with no trigonometry per harmonic.
  float cosP[kHarmonics], sinP[kHarmonics];
  for (int h = 0; h < kHarmonics; ++h) {
    const float p = rng.Range(0.0f, dsp::kTwoPi);
    cosP[h] = std::cos(p);
    sinP[h] = std::sin(p);
  }

  // Exhaust rasp: band-limited noise, pulsed with each firing.
  std::vector<float> noise = WhiteNoise(rng, n);
  dsp::Biquad lp = dsp::Biquad::LowPass(1800.0f, 0.7f, kSrF);
  dsp::Biquad hp = dsp::Biquad::HighPass(150.0f, 0.7f, kSrF);
  dsp::FilterLoop(noise, lp);
  dsp::FilterLoop(noise, hp);
  // Brings the filtered noise to an RMS of 1, so the 0.45 in the mix below means the same level
  // whatever the filters removed. The floor avoids dividing by zero on silence.
  dsp::Scale(noise, 1.0f / std::max(1e-6f, dsp::Rms(noise)));

  const float cosShift = std::cos(0.6f), sinShift = std::sin(0.6f);
  std::vector<float> out(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    // A slow, loop-periodic drift of the phase keeps it from sounding like an organ.
    const double wobble = 0.35 * std::sin(dsp::kTwoPiD * 3.0 * i / n) + 0.2 * std::sin(dsp::kTwoPiD * 7.0 * i / n + 1.0);
    // The first term runs through 220 whole cycles in two seconds, and the wobble's 3 and 7 cycles
    // bring it back to its starting value, so phi wraps cleanly. It is summed in double because
    // the phase grows large.
    const double phi = dsp::kTwoPiD * kEngineBaseHz * i / kSr + wobble;
    const float c1 = float(std::cos(phi)), s1 = float(std::sin(phi));

    // u counts firings from 0 up to just under 220. Its whole part picks a strength and its
    // fraction eases towards the next: a quarter of the way through, u = 55 gives strength[55]
    // exactly. In the last firing, k = 219 blends into strength[0], where the loop starts again.
    const double u = double(i) * cycles / n;
    const int k = int(u);
    const float fr = dsp::SmoothStep(float(u - k));
    const float strong = strength[size_t(k % cycles)] * (1.0f - fr) + strength[size_t((k + 1) % cycles)] * fr;

    float tone = 0.0f;
    float ck = c1, sk = s1;  // cos, sin of h * phi
    for (int h = 0; h < kHarmonics; ++h) {
      tone += kAmps[h] * (sk * cosP[h] + ck * sinP[h]);
      // Steps from h * phi to (h + 1) * phi by the angle-sum formulas. The new cosine waits in
      // `next` because the sine on the following line still needs the old one.
      const float next = ck * c1 - sk * s1;
      sk = sk * c1 + ck * s1;
      ck = next;
    }
    // A raised cosine that peaks at phi = 0.6, just after the start of each cycle. The two
    // squarings below make it a fourth power, so a mid-height 0.5 drops to about 0.06 and the rasp
    // comes in short bursts.
    float pulse = 0.5f + 0.5f * (c1 * cosShift + s1 * sinShift);
    pulse *= pulse;
    pulse *= pulse;
    out[size_t(i)] = strong * (tone + 0.45f * noise[size_t(i)] * pulse);
  }
  // Scales the loudest sample to 1.6 before clipping, so the amount of saturation doesn't depend
  // on how the random phases happened to add up. Normalize comes after, since clipping changes the
  // peak.
  const float drive = 1.6f / dsp::Peak(out);
  for (float& v : out) v = SoftClip(drive * v);
  dsp::Normalize(out, 0.8f);
  return MonoPcm(std::move(out), true);
}

Pcm SkidLoop() {
  const int n = Frames(1.5f);
  dsp::Rng rng(0x5E1Du);
  std::vector<float> low = WhiteNoise(rng, n);
  // Both bands start from the same noise and differ only by filter, while the hiss gets a fresh
  // draw.
  std::vector<float> high = low;
  std::vector<float> hiss = WhiteNoise(rng, n);
  dsp::Biquad bandLow = dsp::Biquad::BandPass(1100.0f, 5.0f, kSrF);
  dsp::Biquad bandHigh = dsp::Biquad::BandPass(2300.0f, 7.0f, kSrF);
  dsp::Biquad hissHp = dsp::Biquad::HighPass(3000.0f, 0.7f, kSrF);
  dsp::FilterLoop(low, bandLow);
  dsp::FilterLoop(high, bandHigh);
  dsp::FilterLoop(hiss, hissHp);
  // Each layer is set by its RMS after filtering, because a narrow band keeps far less energy than
  // a wide one. The mix is then 1 : 0.5 : 0.15 whatever the filter widths.
  dsp::Scale(low, 1.0f / dsp::Rms(low));
  dsp::Scale(high, 0.5f / dsp::Rms(high));
  dsp::Scale(hiss, 0.15f / dsp::Rms(hiss));

  std::vector<float> out(static_cast<size_t>(n));
  // The squeal's phase uses i / kSr, so it wraps only while 900 times the loop length in seconds
  // is whole. Its 3-radian wobble, 5 cycles in 1.5 seconds, moves the pitch by about 10 Hz either
  // way.
  for (int i = 0; i < n; ++i) {
    // The rubber's squeal: a wavering 900 Hz tone (1350 cycles over the loop).
    const double phi = dsp::kTwoPiD * 900.0 * i / kSr + 3.0 * std::sin(dsp::kTwoPiD * 5.0 * i / n);
    const float squeal = float(std::sin(phi) + 0.3 * std::sin(2.0 * phi));
    // Two slow sines of different rates multiply into an uneven swell between 0.5 and 1. It shapes
    // only the noise; the squeal has its own faster chatter, between 0.7 and 1.
    const float grip = 0.75f + 0.25f * LoopSine(i, n, 4.0) * LoopSine(i, n, 9.0, 0.5);
    const float chatter = 0.85f + 0.15f * LoopSine(i, n, 23.0);
    out[size_t(i)] = grip * (low[size_t(i)] + high[size_t(i)] + hiss[size_t(i)]) + 0.35f * chatter * squeal;
  }
  dsp::Normalize(out, 0.7f);
  return MonoPcm(std::move(out), true);
}

Pcm UiClick() {
  const int n = Frames(0.045f);
  dsp::Rng rng(0xC11Cu);
  dsp::Biquad hp = dsp::Biquad::HighPass(4000.0f, 0.7f, kSrF);
  std::vector<float> out(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const float t = float(i) / kSrF;
    const float tone = std::sin(dsp::kTwoPi * 1600.0f * t) * std::exp(-t / 0.008f) +
                       0.3f * std::sin(dsp::kTwoPi * 3200.0f * t) * std::exp(-t / 0.004f);
    // The filter carries state from sample to sample, so it must run once per sample, in order.
    // The noise dies with a 1.5 ms time constant, well before the 8 ms tone.
    const float tick = 0.3f * hp.Process(rng.Bipolar()) * std::exp(-t / 0.0015f);
    out[size_t(i)] = tone + tick;
  }
  dsp::FadeIn(out, 1, Frames(0.0005f));
  // The decay alone never reaches zero, so the last 5 ms are faded to end without a step.
  dsp::FadeOut(out, 1, Frames(0.005f));
  dsp::Normalize(out, 0.5f);
  return MonoPcm(std::move(out), false);
}

Pcm Crash() {
  const float length = 1.6f;
  const int n = Frames(length);
  dsp::Rng rng(0xC2A5u);
  // Starts at zero because each layer below adds itself to the buffer.
  std::vector<float> out(size_t(n), 0.0f);

  // Low thump: a falling sine.
  float phase = 0.0f;
  for (int i = 0; i < n; ++i) {
    const float t = float(i) / kSrF;
    // The phase is accumulated because the frequency changes: it falls from 98 Hz towards 38 Hz
    // and is near 60 Hz after 80 ms. Computing sin(2 * pi * f * t) with a moving f would give the
    // wrong pitch.
    phase += dsp::kTwoPi * (38.0f + 60.0f * std::exp(-t / 0.08f)) / kSrF;
    out[size_t(i)] += std::sin(phase) * std::min(1.0f, t / 0.004f) * std::exp(-t / 0.22f);
  }

  // The blast: noise whose low-pass closes as it dies away, with a bounce.
  dsp::Biquad lp;
  for (int i = 0; i < n; ++i) {
    const float t = float(i) / kSrF;
    // Coefficients are refreshed every 16 samples to save work. The test also passes at i = 0, so
    // the filter is set before its first sample. The cutoff falls from 6000 Hz towards 300 Hz.
    if ((i & 15) == 0) lp.SetLowPass(300.0f + 5700.0f * std::exp(-t / 0.25f), 0.8f, kSrF);
    float env = std::min(1.0f, t / 0.003f) * std::exp(-t / 0.3f);
    if (t > 0.12f) env += 0.4f * std::min(1.0f, (t - 0.12f) / 0.004f) * std::exp(-(t - 0.12f) / 0.15f);
    out[size_t(i)] += 0.8f * lp.Process(rng.Bipolar()) * env * 2.0f;
  }

  // Metal: inharmonic partials, a hit and a smaller second one.
  constexpr float kPartials[] = {523.0f, 1327.0f, 2210.0f, 3170.0f};
  constexpr float kDecays[] = {0.35f, 0.25f, 0.18f, 0.12f};
  constexpr float kLevels[] = {0.5f, 0.35f, 0.25f, 0.15f};
  // The second hit is half as loud and 6% sharper, so 523 Hz becomes about 554 Hz and it doesn't
  // sound like an echo of the first.
  const struct { float at, level, detune; } hits[] = {{0.02f, 1.0f, 1.0f}, {0.38f, 0.5f, 1.06f}};
  for (const auto& hit : hits) {
    for (int p = 0; p < 4; ++p) {
      const int start = Frames(hit.at);
      // Six time constants take a partial down to about 0.25%, where stopping is inaudible. The
      // longest would need 2.1 seconds, more than the buffer holds, so the minimum keeps the
      // writes inside it.
      const int len = std::min(n - start, Frames(kDecays[p] * 6.0f));
      for (int i = 0; i < len; ++i) {
        const float t = float(i) / kSrF;
        out[size_t(start + i)] += 0.35f * hit.level * kLevels[p] * std::min(1.0f, t / 0.001f) *
                                  std::exp(-t / kDecays[p]) * std::sin(dsp::kTwoPi * kPartials[p] * hit.detune * t);
      }
    }
  }

  // Debris: short ticks, thinning out.
  std::vector<float> debris(size_t(n), 0.0f);
  for (int d = 0; d < 40; ++d) {
    const float u = rng.Uniform();
    // Squaring u crowds the ticks towards the start: u = 0.5 lands at 0.375 s, not at the window's
    // middle of 0.65 s.
    const int start = Frames(0.1f + 1.1f * u * u);
    const int len = Frames(rng.Range(0.004f, 0.012f));
    const float level = rng.Range(0.05f, 0.25f);
    for (int i = 0; i < len && start + i < n; ++i) {
      debris[size_t(start + i)] += level * rng.Bipolar() * std::exp(-float(i) / float(len) * 3.0f);
    }
  }
  dsp::Biquad bp = dsp::Biquad::BandPass(2500.0f, 1.5f, kSrF);
  // The ticks are gathered in their own buffer so that one filter shapes them all and can ring on
  // after each.
  for (int i = 0; i < n; ++i) out[size_t(i)] += 0.6f * 2.0f * bp.Process(debris[size_t(i)]);

  for (float& v : out) v = SoftClip(1.2f * v);
  dsp::FadeIn(out, 1, Frames(0.001f));
  dsp::FadeOut(out, 1, Frames(0.08f));
  dsp::Normalize(out, 0.9f);
  return MonoPcm(std::move(out), false);
}

namespace {

// A clean beep: a few harmonics, an attack, then decay.
std::vector<float> Beep(float hz, float length, float hold, float tau) {
  const int n = Frames(length);
  std::vector<float> out(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const float t = float(i) / kSrF;
    const float w = dsp::kTwoPi * hz * t;
    const float wave = std::sin(w) + 0.25f * std::sin(2.0f * w) + 0.1f * std::sin(3.0f * w);
    // A 2 ms attack, full level until `hold`, then an exponential fall. The two halves meet at 1,
    // so there is no jump at t = hold.
    const float env = std::min(1.0f, t / 0.002f) * (t < hold ? 1.0f : std::exp(-(t - hold) / tau));
    out[size_t(i)] = wave * env;
  }
  dsp::FadeOut(out, 1, Frames(0.01f));
  dsp::Normalize(out, 0.7f);
  return out;
}

}  // namespace

// After the 20 ms hold, 160 ms of decay at a 45 ms time constant leaves about 3%, which the fade
// in Beep takes to zero.
Pcm CountdownTick() { return MonoPcm(Beep(880.0f, 0.18f, 0.02f, 0.045f), false); }

Pcm CountdownGo() { return MonoPcm(Beep(1760.0f, 0.75f, 0.35f, 0.12f), false); }

Pcm Boost() {
  const float length = 0.9f;
  const int n = Frames(length);
  dsp::Rng rng(0xB005u);
  dsp::Biquad bp;
  std::vector<float> out(static_cast<size_t>(n));
  float phase = 0.0f;
  for (int i = 0; i < n; ++i) {
    // Here t is progress through the sound from 0 to 1, not seconds as in the other one-shots.
    const float t = float(i) / float(n);
    if ((i & 15) == 0) bp.SetBandPass(Sweep(300.0f, 5000.0f, t), 1.2f, kSrF);
    // The power pulls the peak forward: t to the 0.6 reaches one half at t of about 0.31, so the
    // whoosh is loudest some 0.28 s in, then has a longer tail.
    const float s = std::sin(dsp::kPi * std::pow(t, 0.6f));
    const float env = s * s;
    phase += dsp::kTwoPi * Sweep(300.0f, 1400.0f, t) / kSrF;
    // The noise follows s squared and the tone s cubed, so the tone enters later and leaves sooner
    // than the noise around it.
    out[size_t(i)] = 2.5f * bp.Process(rng.Bipolar()) * env + 0.25f * std::sin(phase) * env * std::sqrt(env);
  }
  dsp::FadeOut(out, 1, Frames(0.01f));
  dsp::Normalize(out, 0.8f);
  return MonoPcm(std::move(out), false);
}

Pcm CrowdCheer() {
  const float length = 3.5f;
  const int n = Frames(length);
  dsp::Rng rng(0xC4EEu);

  // Voices shouting "yeah": buzzing sources through vowel formants, three
  // vowel groups with their own formant filters, panned across the stands.
  struct Vowel { float f1, f2, f3; };
  constexpr Vowel kVowels[3] = {{800, 1200, 2500}, {500, 1800, 2500}, {550, 900, 2400}};
  // Voices are summed per vowel and side before filtering. That way 48 voices share 18 filters
  // instead of each needing its own set.
  std::vector<float> groups[3][2];
  for (auto& g : groups) {
    g[0].assign(size_t(n), 0.0f);
    g[1].assign(size_t(n), 0.0f);
  }
  for (int v = 0; v < 48; ++v) {
    const int group = v % 3;
    float gl, gr;
    dsp::PanGains(rng.Range(-0.9f, 0.9f), gl, gr);
    const float baseHz = rng.Range(140.0f, 330.0f);
    const float start = rng.Range(0.0f, 1.6f);
    const float dur = rng.Range(0.8f, 1.8f);
    const float level = rng.Range(0.5f, 1.0f);
    const float vibHz = rng.Range(4.0f, 7.0f);
    const int s0 = Frames(start);
    // The latest start plus the longest shout is 3.4 s, inside the 3.5 s buffer. The minimum keeps
    // writes in range if those numbers change.
    const int len = std::min(n - s0, Frames(dur));
    float phase = rng.Uniform();
    float dt = 0.0f;
    const float du = 1.0f / float(len);
    float u = 0.0f;  // 0..1 through the shout
    for (int i = 0; i < len; ++i, u += du) {
      // The test passes at i = 0, so dt has a value before the phase first uses it.
      if ((i & 31) == 0) {  // pitch moves slowly: worked out every 32 samples
        // Up at the start of the shout, down at the end.
        const float contour = 1.0f + 0.12f * std::sin(dsp::kPi * std::min(1.0f, u * 2.0f)) - 0.2f * u * u;
        // dt is in cycles per sample. The contour goes from 1 up to about 1.11 a quarter of the
        // way in and down to 0.8 at the end, with a 1% vibrato on top.
        dt = baseHz * contour * (1.0f + 0.01f * std::sin(dsp::kTwoPi * vibHz * float(i) / kSrF)) / kSrF;
      }
      phase += dt;
      if (phase >= 1.0f) phase -= 1.0f;
      // Rises over the first 8% of the shout and falls over its last quarter, so long and short
      // shouts keep the same shape.
      const float env = std::min(1.0f, u * 12.5f) * std::clamp((1.0f - u) * 4.0f, 0.0f, 1.0f);
      const float y = dsp::Saw(phase, dt) * env * level;
      groups[group][0][size_t(s0 + i)] += y * gl;
      groups[group][1][size_t(s0 + i)] += y * gr;
    }
  }
  std::vector<float> left(size_t(n), 0.0f), right(size_t(n), 0.0f);
  for (int g = 0; g < 3; ++g) {
    // Three formants on two channels: six filters side by side in one pass.
    const float formants[3] = {kVowels[g].f1, kVowels[g].f2, kVowels[g].f3};
    const float weights[3] = {1.0f, 0.6f, 0.25f};
    dsp::Biquad bank[6];
    // Filters 0 to 2 serve the left side and 3 to 5 the right, with f % 3 giving both the same
    // formants. Each needs its own state, so they can't be shared between sides.
    for (int f = 0; f < 6; ++f) bank[f].SetBandPass(formants[f % 3], 6.0f, kSrF);
    const std::vector<float>& srcL = groups[g][0];
    const std::vector<float>& srcR = groups[g][1];
    for (int i = 0; i < n; ++i) {
      const float l = srcL[size_t(i)], r = srcR[size_t(i)];
      left[size_t(i)] += weights[0] * bank[0].Process(l) + weights[1] * bank[1].Process(l) +
                         weights[2] * bank[2].Process(l);
      right[size_t(i)] += weights[0] * bank[3].Process(r) + weights[1] * bank[4].Process(r) +
                          weights[2] * bank[5].Process(r);
    }
  }

  // The roar under the voices and the clapping.
  dsp::Biquad roarL = dsp::Biquad::BandPass(900.0f, 0.6f, kSrF);
  dsp::Biquad roarR = dsp::Biquad::BandPass(900.0f, 0.6f, kSrF);
  // Taken before the roar and claps are mixed in, so both are set against the voices alone.
  // Measuring again later would make the claps louder.
  const float voicesRms = std::max(dsp::Rms(left), dsp::Rms(right));
  for (int i = 0; i < n; ++i) {
    const float t = float(i) / kSrF;
    const float swell = 0.8f + 0.2f * std::sin(dsp::kTwoPi * 0.7f * t);
    // Left and right draw separate noise, which makes the roar wide. Each clap below uses one
    // noise value for both sides, so it sits at a single point.
    left[size_t(i)] += voicesRms * 1.2f * swell * roarL.Process(rng.Bipolar());
    right[size_t(i)] += voicesRms * 1.2f * swell * roarR.Process(rng.Bipolar());
  }
  dsp::Biquad clapL = dsp::Biquad::BandPass(1500.0f, 1.0f, kSrF);
  dsp::Biquad clapR = dsp::Biquad::BandPass(1500.0f, 1.0f, kSrF);
  std::vector<float> clapsL(size_t(n), 0.0f), clapsR(size_t(n), 0.0f);
  for (int c = 0; c < 420; ++c) {
    const int s0 = Frames(rng.Range(0.05f, length - 0.05f));
    const int len = Frames(rng.Range(0.004f, 0.01f));
    float gl, gr;
    dsp::PanGains(rng.Range(-1.0f, 1.0f), gl, gr);
    const float level = rng.Range(0.4f, 1.0f);
    // The level falls to about 2% by the end of the clap, and the second test stops writes past
    // the buffer.
    for (int i = 0; i < len && s0 + i < n; ++i) {
      const float y = level * rng.Bipolar() * std::exp(-float(i) / float(len) * 4.0f);
      clapsL[size_t(s0 + i)] += y * gl;
      clapsR[size_t(s0 + i)] += y * gr;
    }
  }
  for (int i = 0; i < n; ++i) {
    left[size_t(i)] += voicesRms * 2.5f * clapL.Process(clapsL[size_t(i)]);
    right[size_t(i)] += voicesRms * 2.5f * clapR.Process(clapsR[size_t(i)]);
  }

  Pcm pcm;
  pcm.channels = 2;
  pcm.samples.resize(size_t(n) * 2);
  for (int i = 0; i < n; ++i) {
    const float t = float(i) / kSrF;
    // Rises over 0.3 s, holds, then falls in a straight line from 2.3 s to the end.
    const float env = std::min(1.0f, t / 0.3f) * std::clamp((length - t) / 1.2f, 0.0f, 1.0f);
    pcm.samples[size_t(i) * 2] = left[size_t(i)] * env;
    pcm.samples[size_t(i) * 2 + 1] = right[size_t(i)] * env;
  }
  // One call over the interleaved samples, rather than one per side, keeps the balance between
  // left and right.
  dsp::Normalize(pcm.samples, 0.85f);
  return pcm;
}

Pcm LoseJingle() {
  // "Wah wah wah waaah": a muted-horn saw stepping down by semitones.
  const float length = 2.6f;
  Canvas canvas(Frames(length), 1, false);
  Instrument horn;
  horn.wave = Wave::Saw;
  horn.attack = 0.02f;
  horn.decay = 0.15f;
  horn.sustain = 0.8f;
  horn.release = 0.06f;
  horn.cutoffHz = 450.0f;
  horn.wahHz = 1800.0f;
  horn.vibratoSemitones = 0.0f;
  // Notes start 0.4 s apart, and 0.34 s of hold plus the horn's 0.06 s release fills that gap
  // exactly. A longer release would overlap the next note.
  const struct { int midi; float at, hold; } notes[] = {{67, 0.0f, 0.34f}, {66, 0.4f, 0.34f}, {65, 0.8f, 0.34f}};
  for (const auto& nt : notes) {
    AddNote(canvas, horn, Frames(nt.at), Frames(nt.hold), dsp::MidiToHz(float(nt.midi)), 1.0f, 0.0f);
  }
  Instrument last = horn;
  last.release = 0.12f;
  last.vibratoSemitones = 0.45f;
  last.vibratoHz = 5.0f;
  last.vibratoDelay = 0.25f;
  // The long note goes one semitone lower, to 64, with vibrato. It starts at 1.2 s, and its hold
  // and release end at 2.32 s, inside the 2.6 s canvas.
  AddNote(canvas, last, Frames(1.2f), Frames(1.0f), dsp::MidiToHz(64.0f), 1.0f, 0.0f);
  Instrument bass;
  bass.wave = Wave::Triangle;
  bass.attack = 0.03f;
  bass.decay = 0.4f;
  bass.sustain = 0.6f;
  bass.release = 0.12f;
  // Note 52 is an octave below the horn's 64 and starts and holds with it, at half the level.
  AddNote(canvas, bass, Frames(1.2f), Frames(1.0f), dsp::MidiToHz(52.0f), 0.5f, 0.0f);

  dsp::FadeOut(canvas.samples, 1, Frames(0.05f));
  dsp::Normalize(canvas.samples, 0.8f);
  return MonoPcm(std::move(canvas.samples), false);
}

}  // namespace kelvane::synth
