/*
 * Turns encoded bytes, raw samples or a bare length into immutable clips. Each way in checks the
 * layout, fills a new ClipData with its own id and wraps it as shared const data, so copies of a
 * clip share one buffer. A file is first read whole into memory and then decoded through the same
 * callbacks as bytes handed over directly. Input that can't be used gives a null clip, and the
 * accessors answer for that with zero or empty values.
 */
#include "platform/audio/clip.h"

#include <sndfile.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/audio/clip_data.h"
#include "platform/core/log.h"

namespace kv::audio {
namespace {

// Ids start at 1, so the 0 a fresh ClipData holds is never handed out. Clips are made on several
// threads; relaxed order is enough because only uniqueness matters.
std::uint64_t NextClipId() {
  static std::atomic<std::uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

// Name() returns a reference, so a null clip needs a string that outlives the call.
const std::string& EmptyName() {
  static const std::string empty;
  return empty;
}

// libsndfile reads from memory through these callbacks.
struct MemoryFile {
  const std::uint8_t* data = nullptr;
  sf_count_t size = 0;
  sf_count_t pos = 0;
};

sf_count_t MemLength(void* user) { return static_cast<MemoryFile*>(user)->size; }

// Keeps pos within 0..size, the end itself included; a seek outside returns -1 and leaves pos
// alone. With size 100, SEEK_END and -20 land on 80, and SEEK_CUR and 30 from there would be 110,
// which is refused.
sf_count_t MemSeek(sf_count_t offset, int whence, void* user) {
  auto* m = static_cast<MemoryFile*>(user);
  sf_count_t base = 0;
  if (whence == SEEK_CUR) base = m->pos;
  if (whence == SEEK_END) base = m->size;
  const sf_count_t to = base + offset;
  if (to < 0 || to > m->size) return -1;
  m->pos = to;
  return m->pos;
}

sf_count_t MemRead(void* ptr, sf_count_t count, void* user) {
  auto* m = static_cast<MemoryFile*>(user);
  // A read near the end is cut short: with size 100 and pos 90, asking for 25 gives 10, and the
  // next read gives 0, which tells the decoder the data is over.
  const sf_count_t n = std::clamp<sf_count_t>(m->size - m->pos, 0, count);
  if (n > 0) std::memcpy(ptr, m->data + m->pos, size_t(n));
  m->pos += n;
  return n;
}

// Only fills the write slot of SF_VIRTUAL_IO; the file is opened with SFM_READ.
sf_count_t MemWrite(const void*, sf_count_t, void*) { return 0; }

sf_count_t MemTell(void* user) { return static_cast<MemoryFile*>(user)->pos; }

bool IsShortOrNarrowerPcm(int format) {
  // The mask drops the container and byte order bits. The encodings listed fit in 16 bits and can
  // be read as shorts without loss; all others go through float and FloatToPcm16.
  const int sub = format & SF_FORMAT_SUBMASK;
  return sub == SF_FORMAT_PCM_S8 || sub == SF_FORMAT_PCM_U8 || sub == SF_FORMAT_PCM_16;
}

std::int16_t FloatToPcm16(float x) {
  // NaN is unequal to itself. It would pass through clamp, and lrint has no defined result for it.
  if (!(x == x)) return 0;  // NaN
  // One scale for both signs keeps the range symmetric: 1.0 gives 32767 and -1.0 gives -32767, so
  // -32768 is never produced here.
  return std::int16_t(std::lrint(std::clamp(x, -1.0f, 1.0f) * 32767.0f));
}

// The channel count is tested first, so the remainder below never divides by zero. Seven samples
// in stereo are refused, since the last frame would be half a frame.
bool CheckLayout(std::size_t sampleCount, int channels, int sampleRate, const std::string& name) {
  std::string why;
  if (channels != 1 && channels != 2) {
    why = std::to_string(channels) + " channels (only mono and stereo play)";
  } else if (sampleRate <= 0 || sampleRate > 384000) {
    why = "sample rate " + std::to_string(sampleRate);
  } else if (sampleCount == 0) {
    why = "no samples";
  } else if (sampleCount % std::size_t(channels) != 0) {
    why = std::to_string(sampleCount) + " samples do not split into " + std::to_string(channels) +
          " channels";
  }
  if (why.empty()) return true;
  Log("audio: cannot make clip '" + name + "': " + why);
  return false;
}

}  // namespace

Clip Clip::FromFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    Log("audio: cannot open clip '" + path + "'");
    return {};
  }
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  return FromEncoded(bytes, path);
}

Clip Clip::FromEncoded(std::span<const std::uint8_t> bytes, const std::string& name) {
  // libsndfile keeps the pointer to mem and reads through it until sf_close, so mem has to stay in
  // scope as long as the file is open.
  MemoryFile mem{bytes.data(), sf_count_t(bytes.size()), 0};
  SF_VIRTUAL_IO io{MemLength, MemSeek, MemRead, MemWrite, MemTell};
  SF_INFO info{};
  SNDFILE* file = sf_open_virtual(&io, SFM_READ, &info, &mem);
  if (!file) {
    Log("audio: cannot decode clip '" + name + "': " + sf_strerror(nullptr));
    return {};
  }
  // Refused before the count sizes any buffer. The handle has no owner to close it, so each return
  // after a successful open needs its own sf_close.
  if (info.channels != 1 && info.channels != 2) {
    sf_close(file);
    Log("audio: cannot use clip '" + name + "': " + std::to_string(info.channels) +
        " channels (only mono and stereo play)");
    return {};
  }

  auto data = std::make_shared<detail::ClipData>();
  data->id = NextClipId();
  data->name = name;
  data->channels = info.channels;
  data->sampleRate = info.samplerate;
  if (info.frames > 0) data->samples.reserve(size_t(info.frames) * size_t(info.channels));

  // Read until the decoder runs dry: the frame count of compressed files is a hint.
  constexpr sf_count_t kChunkFrames = 4096;
  if (IsShortOrNarrowerPcm(info.format)) {
    std::vector<short> chunk(size_t(kChunkFrames) * size_t(info.channels));
    for (sf_count_t got; (got = sf_readf_short(file, chunk.data(), kChunkFrames)) > 0;) {
      // got counts frames, not samples: 4096 stereo frames are 8192 values. The last chunk is
      // usually shorter, and only its filled part is copied.
      data->samples.insert(data->samples.end(), chunk.begin(), chunk.begin() + got * info.channels);
    }
  } else {
    std::vector<float> chunk(size_t(kChunkFrames) * size_t(info.channels));
    for (sf_count_t got; (got = sf_readf_float(file, chunk.data(), kChunkFrames)) > 0;) {
      for (sf_count_t i = 0; i < got * info.channels; ++i) data->samples.push_back(FloatToPcm16(chunk[size_t(i)]));
    }
  }
  sf_close(file);

  // Catches a file that opened well but decoded to nothing.
  if (!CheckLayout(data->samples.size(), data->channels, data->sampleRate, name)) return {};
  return Clip(std::move(data));
}

Clip Clip::FromSamples(std::span<const float> interleaved, int channels, int sampleRate, const std::string& name) {
  if (!CheckLayout(interleaved.size(), channels, sampleRate, name)) return {};
  auto data = std::make_shared<detail::ClipData>();
  data->id = NextClipId();
  data->name = name;
  data->channels = channels;
  data->sampleRate = sampleRate;
  // Sized up front because transform writes over existing elements and doesn't append.
  data->samples.resize(interleaved.size());
  std::transform(interleaved.begin(), interleaved.end(), data->samples.begin(), FloatToPcm16);
  return Clip(std::move(data));
}

Clip Clip::FromSamples(std::span<const std::int16_t> interleaved, int channels, int sampleRate,
                       const std::string& name) {
  if (!CheckLayout(interleaved.size(), channels, sampleRate, name)) return {};
  auto data = std::make_shared<detail::ClipData>();
  data->id = NextClipId();
  data->name = name;
  data->channels = channels;
  data->sampleRate = sampleRate;
  data->samples.assign(interleaved.begin(), interleaved.end());
  return Clip(std::move(data));
}

Clip Clip::Silent(std::int64_t frames, int channels, int sampleRate, const std::string& name) {
  // The length is tested before the cast, which would turn a negative one into a huge count; that
  // case returns null without a log line. Raising channels to at least 1 keeps the product
  // sensible, and CheckLayout still gets the real count and refuses it. 48000 stereo frames are
  // checked as 96000 samples, though none are stored.
  if (frames <= 0 || !CheckLayout(static_cast<size_t>(frames) * static_cast<size_t>(std::max(channels, 1)), channels,
                                  sampleRate, name))
    return {};
  auto data = std::make_shared<detail::ClipData>();
  data->id = NextClipId();
  data->name = name;
  data->channels = channels;
  data->sampleRate = sampleRate;
  data->silentFrames = frames;
  return Clip(std::move(data));
}

const std::string& Clip::Name() const { return data_ ? data_->name : EmptyName(); }
int Clip::Channels() const { return data_ ? data_->channels : 0; }
int Clip::SampleRate() const { return data_ ? data_->sampleRate : 0; }
std::int64_t Clip::Frames() const { return data_ ? data_->Frames() : 0; }
float Clip::Length() const { return data_ ? data_->Length() : 0.0f; }
// The span doesn't own the samples, so it is good only while some Clip holds the data. It is empty
// for a silent clip even though Frames() isn't zero.
std::span<const std::int16_t> Clip::Samples() const {
  return data_ ? std::span<const std::int16_t>(data_->samples) : std::span<const std::int16_t>();
}

}  // namespace kv::audio
