// The two music loops, written out as a tiny tracker: a chord per bar drives
// the bass and arpeggio patterns, the lead melody is spelled note by note in
// sixteenths, drums are 16-step grids. Everything is drawn on a wrapping
// canvas, so notes ringing past the last bar carry on into the first and the
// loop has no seam.
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <map>
#include <string_view>
#include <vector>

#include "game/audio/synth/synth.h"
#include "platform/audio/dsp/dsp.h"
#include "platform/audio/dsp/instruments.h"

namespace kelvane::synth {
namespace {

namespace dsp = kv::audio::dsp;
using namespace kv::audio::dsp;

constexpr int kStepsPerBar = 16;

struct Chord {
  int root = 0;  // pitch class, C = 0
  bool minor = false;
  bool seventh = false;  // dominant seventh
};

struct MelodyNote {
  int step = 0;    // sixteenths from the start of the song
  int length = 0;  // sixteenths
  int midi = 0;
};

// Drum grid for one bar: '.' nothing, 'x' hit, 'o' soft hit, 'O' open hat.
struct DrumBar {
  std::string_view kick, snare, hat;
};

struct Song {
  int bpm = 120;
  std::string_view chords;  // one per bar: "C Am F G7"
  std::string_view melody;  // "e5:2 g5:2 r:4 c#6:8", lengths in sixteenths
  Instrument lead, bass, arp;
  float leadGain = 0.3f, bassGain = 0.4f, arpGain = 0.1f;
  float kickGain = 0.55f, snareGain = 0.3f, hatGain = 0.1f, cymbalGain = 0.12f;
  std::array<int, 8> bassLine{};       // semitones over the root, one per eighth
  std::array<int, 16> arpLine{};       // chord tone per sixteenth: 0 root, 1 third, 2 fifth, 3 top
  DrumBar groove, fill;                // fill on every eighth bar
  std::array<int, 2> cymbalBars{0, 8};  // bars that open with a cymbal
  std::uint64_t seed = 1;
};

int PitchClass(char letter) {
  constexpr int kClasses[7] = {9, 11, 0, 2, 4, 5, 7};  // a b c d e f g
  return kClasses[std::tolower(static_cast<unsigned char>(letter)) - 'a'];
}

std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') ++i;
    size_t j = i;
    while (j < text.size() && text[j] != ' ') ++j;
    if (j > i) words.push_back(text.substr(i, j - i));
    i = j;
  }
  return words;
}

std::vector<Chord> ParseChords(std::string_view text) {
  std::vector<Chord> chords;
  for (std::string_view w : Words(text)) {
    Chord c;
    c.root = PitchClass(w[0]);
    size_t i = 1;
    if (i < w.size() && w[i] == '#') { c.root = (c.root + 1) % 12; ++i; }
    if (i < w.size() && w[i] == 'b') { c.root = (c.root + 11) % 12; ++i; }
    if (i < w.size() && w[i] == 'm') { c.minor = true; ++i; }
    if (i < w.size() && w[i] == '7') c.seventh = true;
    chords.push_back(c);
  }
  return chords;
}

std::vector<MelodyNote> ParseMelody(std::string_view text) {
  std::vector<MelodyNote> notes;
  int step = 0;
  for (std::string_view w : Words(text)) {
    const size_t colon = w.find(':');
    const std::string_view pitch = w.substr(0, colon);
    int length = 0;
    for (char ch : w.substr(colon + 1)) length = length * 10 + (ch - '0');
    if (pitch != "r") {
      int pc = PitchClass(pitch[0]);
      size_t i = 1;
      if (pitch[i] == '#') { ++pc; ++i; }
      else if (pitch[i] == 'b') { --pc; ++i; }
      const int octave = pitch[i] - '0';
      notes.push_back({step, length, 12 * (octave + 1) + pc});
    }
    step += length;
  }
  return notes;
}

// MIDI note of pitch class pc in [lo, lo + 12).
int InRange(int pc, int lo) {
  int m = lo - (lo % 12) + pc;
  if (m < lo) m += 12;
  return m;
}

int ChordTone(const Chord& c, int index, int root) {
  switch (index) {
    case 1: return root + (c.minor ? 3 : 4);
    case 2: return root + 7;
    case 3: return root + (c.seventh ? 10 : 12);
    default: return root;
  }
}

// Ping-pong echo of a mono line, computed round the loop: the second pass
// starts with the echoes of the first pass's end.
void AddEcho(const std::vector<float>& dry, std::vector<float>& stereo, int delay, float send, float feedback) {
  const int n = int(dry.size());
  std::vector<float> l(static_cast<size_t>(n), 0.0f), r(static_cast<size_t>(n), 0.0f);
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = 0; i < n; ++i) {
      const int j = i >= delay ? i - delay : i - delay + n;
      l[size_t(i)] = send * dry[size_t(j)] + feedback * r[size_t(j)];
      r[size_t(i)] = l[size_t(j)];
    }
  }
  for (int i = 0; i < n; ++i) {
    stereo[size_t(i) * 2] += l[size_t(i)];
    stereo[size_t(i) * 2 + 1] += r[size_t(i)];
  }
}

// Songs repeat the same notes and hits over and over: each is rendered once.
class NoteCache {
 public:
  const std::vector<float>& Get(const Instrument& ins, int part, int holdFrames, int midi) {
    const std::uint64_t key = (std::uint64_t(part) << 56) | (std::uint64_t(midi) << 32) | std::uint32_t(holdFrames);
    auto it = notes_.find(key);
    if (it == notes_.end()) it = notes_.emplace(key, RenderNote(ins, holdFrames, dsp::MidiToHz(float(midi)))).first;
    return it->second;
  }

 private:
  std::map<std::uint64_t, std::vector<float>> notes_;
};

struct DrumKit {
  explicit DrumKit(dsp::Rng& rng) : kick(RenderKick()), cymbal(RenderCymbal(rng)) {
    for (auto& s : snares) s = RenderSnare(rng);
    for (auto& h : hats) h = RenderHat(rng, false);
    for (auto& h : openHats) h = RenderHat(rng, true);
  }
  std::vector<float> kick, cymbal;
  std::array<std::vector<float>, 4> snares, openHats;
  std::array<std::vector<float>, 8> hats;
};

Pcm Render(const Song& song) {
  const std::vector<Chord> chords = ParseChords(song.chords);
  const std::vector<MelodyNote> melody = ParseMelody(song.melody);
  const int bars = int(chords.size());
  const int stepFrames = kSampleRate * 15 / song.bpm;  // a sixteenth; whole for the tempos used here
  const int frames = bars * kStepsPerBar * stepFrames;
  dsp::Rng rng(song.seed);
  const DrumKit kit(rng);
  NoteCache notes;

  Canvas mix(frames, 2, true);
  Canvas lead(frames, 1, true);

  for (const MelodyNote& m : melody) {
    lead.Mix(notes.Get(song.lead, 0, m.length * stepFrames * 9 / 10, m.midi), m.step * stepFrames, song.leadGain, 0.0f);
  }

  for (int bar = 0; bar < bars; ++bar) {
    const Chord& chord = chords[size_t(bar)];
    const int barStart = bar * kStepsPerBar * stepFrames;
    const int bassRoot = InRange(chord.root, 40);
    for (int e = 0; e < 8; ++e) {
      const float accent = e % 2 == 0 ? 1.0f : 0.8f;
      mix.Mix(notes.Get(song.bass, 1, stepFrames * 3 / 2, bassRoot + song.bassLine[size_t(e)]),
              barStart + e * 2 * stepFrames, song.bassGain * accent, 0.0f);
    }
    const int arpRoot = InRange(chord.root, 60);
    for (int s = 0; s < kStepsPerBar; ++s) {
      const int midi = ChordTone(chord, song.arpLine[size_t(s)], arpRoot);
      mix.Mix(notes.Get(song.arp, 2, stepFrames / 2, midi), barStart + s * stepFrames, song.arpGain,
              s % 2 == 0 ? -0.5f : 0.5f);
    }

    const DrumBar& drums = bar % 8 == 7 ? song.fill : song.groove;
    const auto level = [](char ch) { return ch == 'x' || ch == 'O' ? 1.0f : ch == 'o' ? 0.55f : 0.0f; };
    for (int s = 0; s < kStepsPerBar; ++s) {
      const int at = barStart + s * stepFrames;
      if (const float k = level(drums.kick[size_t(s)]); k > 0.0f) mix.Mix(kit.kick, at, song.kickGain * k, 0.0f);
      if (const float sn = level(drums.snare[size_t(s)]); sn > 0.0f) {
        mix.Mix(kit.snares[rng.Next() % kit.snares.size()], at, song.snareGain * sn, 0.1f);
      }
      const char h = drums.hat[size_t(s)];
      if (const float hv = level(h); hv > 0.0f) {
        const auto& hit = h == 'O' ? kit.openHats[rng.Next() % kit.openHats.size()] : kit.hats[rng.Next() % kit.hats.size()];
        mix.Mix(hit, at, song.hatGain * hv, 0.35f);
      }
    }
    if (bar == song.cymbalBars[0] || bar == song.cymbalBars[1]) mix.Mix(kit.cymbal, barStart, song.cymbalGain, -0.4f);
  }

  float gl, gr;
  dsp::PanGains(0.0f, gl, gr);
  for (int i = 0; i < frames; ++i) {
    mix.samples[size_t(i) * 2] += lead.samples[size_t(i)] * gl;
    mix.samples[size_t(i) * 2 + 1] += lead.samples[size_t(i)] * gr;
  }
  AddEcho(lead.samples, mix.samples, 3 * stepFrames, 0.3f, 0.35f);

  // Gentle saturation glues the mix and tames the drum peaks.
  dsp::Normalize(mix.samples, 1.5f);
  for (float& v : mix.samples) v = SoftClip(v);
  dsp::Normalize(mix.samples, 0.89f);

  Pcm pcm;
  pcm.samples = std::move(mix.samples);
  pcm.channels = 2;
  pcm.loop = true;
  return pcm;
}


Song MenuSong() {
  // C major, 140 bpm, 16 bars: bouncy and bright.
  Song song;
  song.bpm = 140;
  song.chords = "C Am F G C Am Dm G F G Em Am F G C G";
  song.melody =
      "e5:2 g5:2 c6:4 b5:2 g5:2 e5:4 "
      "a5:4 g5:2 e5:2 c5:4 e5:4 "
      "f5:2 a5:2 c6:4 a5:2 f5:2 g5:4 "
      "d5:4 g5:2 b5:2 a5:4 g5:4 "
      "e5:2 g5:2 c6:4 d6:2 c6:2 g5:4 "
      "a5:2 c6:2 e6:4 d6:2 c6:2 a5:4 "
      "f5:2 a5:2 d6:4 c6:2 a5:2 f5:4 "
      "g5:4 b5:4 d6:4 r:4 "
      "c6:6 a5:2 f5:4 a5:4 "
      "b5:6 g5:2 d5:4 g5:4 "
      "e5:2 g5:2 b5:4 g5:2 b5:2 e6:4 "
      "c6:6 b5:2 a5:4 e5:4 "
      "f5:2 g5:2 a5:2 c6:2 f6:4 e6:2 d6:2 "
      "d6:4 b5:4 g5:2 a5:2 b5:4 "
      "c6:8 g5:4 e5:4 "
      "d5:2 e5:2 f5:2 g5:2 b5:4 r:4";
  song.lead = {.wave = Wave::Square, .attack = 0.005f, .decay = 0.12f, .sustain = 0.6f, .release = 0.08f,
               .cutoffHz = 3800.0f, .vibratoSemitones = 0.25f, .vibratoHz = 5.5f, .vibratoDelay = 0.18f};
  song.bass = {.wave = Wave::Triangle, .attack = 0.003f, .decay = 0.1f, .sustain = 0.8f, .release = 0.04f,
               .cutoffHz = 8000.0f};
  song.arp = {.wave = Wave::Pulse25, .attack = 0.002f, .decay = 0.06f, .sustain = 0.2f, .release = 0.03f,
              .cutoffHz = 2500.0f};
  song.leadGain = 0.32f;
  song.bassGain = 0.5f;
  song.arpGain = 0.1f;
  song.bassLine = {0, 12, 7, 12, 0, 12, 7, 12};
  song.arpLine = {0, 1, 2, 3, 2, 1, 0, 1, 2, 3, 2, 1, 0, 1, 2, 1};
  song.groove = {"x.......x.....x.", "....x.......x...", "x.x.x.x.x.x.x.O."};
  song.fill = {"x.......x.x.....", "....x.......xoxx", "x.x.x.x.x.x....."};
  song.seed = 0x3E7Au;
  return song;
}

Song RaceSong() {
  // A minor, 150 bpm, 16 bars: four on the floor, pulse lead, galloping arp.
  Song song;
  song.bpm = 150;
  song.chords = "Am F C G Am F C E F G Am Em F G7 E7 E";
  song.melody =
      "a4:2 c5:2 e5:2 a5:2 g5:2 e5:2 c5:2 e5:2 "
      "f5:3 e5:1 c5:2 a4:2 c5:4 f5:4 "
      "e5:2 g5:2 c6:2 g5:2 e5:2 g5:2 c6:4 "
      "b5:4 a5:2 g5:2 d5:4 g5:4 "
      "a5:2 e5:2 a5:2 c6:2 b5:2 a5:2 e5:4 "
      "f5:2 a5:2 c6:4 a5:2 f5:2 c5:4 "
      "g5:2 e5:2 c5:2 e5:2 g5:4 c6:4 "
      "b5:4 g#5:4 e5:4 b4:4 "
      "c6:6 a5:2 f5:4 a5:4 "
      "d6:6 b5:2 g5:4 b5:4 "
      "e6:6 c6:2 a5:4 c6:4 "
      "b5:6 g5:2 e5:4 g5:4 "
      "a5:2 c6:2 f6:4 e6:2 c6:2 a5:4 "
      "b5:2 d6:2 g6:4 f6:2 d6:2 b5:4 "
      "g#5:4 b5:4 e6:4 d6:2 b5:2 "
      "g#5:2 a5:2 b5:2 c6:2 d6:2 c6:2 b5:2 g#5:2";
  song.lead = {.wave = Wave::Pulse25, .attack = 0.004f, .decay = 0.1f, .sustain = 0.65f, .release = 0.06f,
               .cutoffHz = 4500.0f, .vibratoSemitones = 0.3f, .vibratoHz = 6.0f, .vibratoDelay = 0.15f};
  song.bass = {.wave = Wave::Square, .attack = 0.002f, .decay = 0.08f, .sustain = 0.7f, .release = 0.03f,
               .cutoffHz = 800.0f};
  song.arp = {.wave = Wave::Pulse12, .attack = 0.002f, .decay = 0.05f, .sustain = 0.15f, .release = 0.03f,
              .cutoffHz = 3000.0f};
  song.leadGain = 0.3f;
  song.bassGain = 0.42f;
  song.arpGain = 0.09f;
  song.bassLine = {0, 0, 12, 0, 0, 12, 0, 12};
  song.arpLine = {0, 2, 3, 2, 1, 2, 3, 2, 0, 2, 3, 2, 1, 2, 3, 2};
  song.groove = {"x...x...x...x...", "....x.......x...", "xoOoxoOoxoOoxoOo"};
  song.fill = {"x...x...x...x.x.", "....x.......xxxx", "xoOoxoOoxoOo...."};
  song.seed = 0x7ACEu;
  return song;
}

}  // namespace

// Frames of a song: its bars of sixteen sixteenths.
std::int64_t SongFrames(const Song& song) {
  return std::int64_t(ParseChords(song.chords).size()) * kStepsPerBar * (kSampleRate * 15 / song.bpm);
}

Pcm MenuMusic() { return Render(MenuSong()); }
Pcm RaceMusic() { return Render(RaceSong()); }

Shape MenuMusicShape() { return {SongFrames(MenuSong()), 2, true}; }
Shape RaceMusicShape() { return {SongFrames(RaceSong()), 2, true}; }

}  // namespace kelvane::synth
