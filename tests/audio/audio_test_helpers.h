// Helpers shared by the audio tests.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/clip.h"
#include "platform/core/log.h"

namespace kv::audio::testing {

// Collects log lines (and keeps them off stderr) while alive.
class LogCapture {
 public:
  LogCapture() {
    log::SetStderr(false);
    id_ = log::AddSink([this](std::string_view line) { lines.emplace_back(line); });
  }
  ~LogCapture() {
    log::RemoveSink(id_);
    log::SetStderr(true);
  }
  int Count(std::string_view needle) const {
    int n = 0;
    for (const std::string& l : lines) n += l.find(needle) != std::string::npos;
    return n;
  }
  std::vector<std::string> lines;

 private:
  int id_ = 0;
};

// A fresh folder under the system's temp folder, removed afterwards.
class TempDir {
 public:
  TempDir() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("kv_audio_") + info->name() + "_" + std::to_string(std::random_device{}());
    for (char& c : name) {
      if (c == '/') c = '_';
    }
    path_ = std::filesystem::temp_directory_path() / name;
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::string File(const std::string& name) const { return (path_ / name).string(); }
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline std::vector<float> Sine(float seconds, int channels, int sampleRate, float hz = 440.0f) {
  const int frames = int(seconds * float(sampleRate));
  std::vector<float> s(size_t(frames) * size_t(channels));
  for (int i = 0; i < frames; ++i) {
    for (int c = 0; c < channels; ++c) {
      s[size_t(i * channels + c)] = 0.5f * std::sin(6.2831853f * hz * float(i) / float(sampleRate));
    }
  }
  return s;
}

inline Clip Tone(float seconds, int channels = 1) {
  return Clip::FromSamples(Sine(seconds, channels, 44100), channels, 44100, "tone");
}

}  // namespace kv::audio::testing
