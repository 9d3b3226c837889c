// A sound clip: 16-bit PCM in memory, mono or stereo, any sample rate.
// Clips are cheap to copy (shared, immutable data). A null clip is valid to
// pass anywhere and plays nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace kv::audio {

namespace detail {
struct ClipData;
class DeviceImpl;
}  // namespace detail

class WeakClip;

class Clip {
 public:
  Clip() = default;

  // Decodes a WAV, OGG Vorbis (or any format libsndfile reads) file.
  // A missing or unreadable file gives a null clip and one log line.
  static Clip FromFile(const std::string& path);
  // Same, from the bytes of an encoded file (e.g. read from an app package).
  static Clip FromEncoded(std::span<const std::uint8_t> bytes, const std::string& name);
  // Interleaved samples, floats in [-1, 1] (clamped), 1 or 2 channels.
  static Clip FromSamples(std::span<const float> interleaved, int channels, int sampleRate,
                          const std::string& name = {});
  static Clip FromSamples(std::span<const std::int16_t> interleaved, int channels, int sampleRate,
                          const std::string& name = {});
  // A clip of that length with no samples: for a silent device, which only
  // keeps time. Null if the layout is impossible.
  static Clip Silent(std::int64_t frames, int channels, int sampleRate, const std::string& name = {});

  bool Valid() const { return data_ != nullptr; }
  explicit operator bool() const { return Valid(); }

  // The file name or the name given at creation; empty for a null clip.
  const std::string& Name() const;
  int Channels() const;    // 1 or 2; 0 for a null clip
  int SampleRate() const;  // frames per second; 0 for a null clip
  std::int64_t Frames() const;
  float Length() const;    // seconds
  // Interleaved 16-bit samples.
  std::span<const std::int16_t> Samples() const;

  // Same underlying data (copies of one clip compare equal).
  bool operator==(const Clip& other) const { return data_ == other.data_; }

 private:
  friend class detail::DeviceImpl;
  friend class WeakClip;
  explicit Clip(std::shared_ptr<const detail::ClipData> data) : data_(std::move(data)) {}
  std::shared_ptr<const detail::ClipData> data_;
};

// Names a clip without keeping its samples alive: Lock gives the clip while
// some Clip still holds it, a null clip once the last one has gone.
class WeakClip {
 public:
  WeakClip() = default;
  explicit WeakClip(const Clip& clip) : data_(clip.data_) {}
  Clip Lock() const { return Clip(data_.lock()); }
  bool Expired() const { return data_.expired(); }

 private:
  std::weak_ptr<const detail::ClipData> data_;
};

}  // namespace kv::audio
