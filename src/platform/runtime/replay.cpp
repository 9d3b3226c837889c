#include "platform/runtime/replay.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/input/input.h"

namespace kv {

void ReplayRecorder::FixedStep(World& world, double) {
  Input* in = world.service<Input>();
  if (!in) return;
  samples_.push_back({in->GetAxis("Horizontal"), in->GetAxis("Vertical")});
}

bool ReplayRecorder::Save(const std::string& path) const {
  const std::string temp = path + ".tmp-" + std::to_string(static_cast<long>(getpid()));
  std::FILE* f = std::fopen(temp.c_str(), "wb");
  if (!f) {
    Log("replay: cannot write " + path + ": " + std::strerror(errno));
    return false;
  }
  bool ok = std::fputs("kelvane-replay 1\n", f) >= 0;
  for (const InputSample& s : samples_) {
    if (!ok) break;
    ok = std::fprintf(f, "%.9g %.9g\n", static_cast<double>(s.horizontal), static_cast<double>(s.vertical)) > 0;
  }
  int err = ok ? 0 : errno;
  if (std::fflush(f) != 0 && ok) ok = false, err = errno;
  if (ok && fsync(fileno(f)) != 0 && errno != EINVAL) ok = false, err = errno;
  if (std::fclose(f) != 0 && ok) ok = false, err = errno;
  std::error_code ec;
  if (ok) {
    std::filesystem::rename(temp, path, ec);
    if (!ec) return true;
    Log("replay: cannot write " + path + ": " + ec.message());
  } else {
    Log("replay: cannot write " + path + ": " + std::strerror(err ? err : EIO));
  }
  std::filesystem::remove(temp, ec);
  return false;
}

namespace {
// One axis value of a line: a number from -1 to 1.
bool ParseAxis(std::string_view& rest, float& out) {
  while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
  // from_chars reads no leading '+', which the writer never puts.
  const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), out);
  if (ec != std::errc() || !std::isfinite(out) || out < -1 || out > 1) return false;
  rest.remove_prefix(static_cast<size_t>(end - rest.data()));
  return true;
}
}  // namespace

bool ParseReplay(std::string_view text, const std::string& file, std::vector<InputSample>& samples,
                 std::string& error) {
  samples.clear();
  if (text.size() > kMaxReplayBytes) {
    error = "replay: " + file + " is larger than " + std::to_string(kMaxReplayBytes >> 20) + " MiB";
    return false;
  }
  size_t row = 0;
  while (!text.empty()) {
    ++row;
    const size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::string at = "replay: " + file + ": line " + std::to_string(row);
    if (line.size() > kMaxReplayLine) {
      error = at + " is longer than " + std::to_string(kMaxReplayLine) + " characters";
      return false;
    }
    if (row == 1) {
      if (line != "kelvane-replay 1") {
        error = "replay: " + file + " is not a replay file";
        return false;
      }
      continue;
    }
    InputSample s;
    std::string_view rest = line;
    if (!ParseAxis(rest, s.horizontal) || !ParseAxis(rest, s.vertical) ||
        rest.find_first_not_of(" \t") != std::string_view::npos) {
      error = at + " is not two numbers from -1 to 1";
      return false;
    }
    samples.push_back(s);
  }
  if (row == 0) {
    error = "replay: " + file + " is not a replay file";
    return false;
  }
  return true;
}

bool ReplayPlayer::Load(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    Log("replay: cannot read " + path + ": " + std::strerror(errno));
    return false;
  }
  // Chunks up to the limit: /dev/zero or a FIFO has no size to ask for.
  std::string text;
  char chunk[1 << 16];
  size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0 && text.size() <= kMaxReplayBytes) {
    text.append(chunk, got);
    // No header line in sight: no need to read on to know it is no replay.
    if (text.size() > kMaxReplayLine + 1 && text.find('\n') > kMaxReplayLine + 1) break;
  }
  const bool readError = std::ferror(f) != 0;
  std::fclose(f);
  if (readError) {
    Log("replay: cannot read " + path);
    return false;
  }
  std::string error;
  if (!ParseReplay(text, path, samples_, error)) {
    Log(error);
    samples_.clear();
    return false;
  }
  next_ = 0;
  return true;
}

void ReplayPlayer::BeginFrame(World& world) {
  Input* in = world.service<Input>();
  if (!in) return;
  if (finished()) {
    in->SetAxisOverride("Horizontal", 0);
    in->SetAxisOverride("Vertical", 0);
    return;
  }
  const InputSample& s = samples_[next_++];
  in->SetAxisOverride("Horizontal", s.horizontal);
  in->SetAxisOverride("Vertical", s.vertical);
}

uint64_t TransformsHash(const World& world) {
  uint64_t h = 1469598103934665603ull;
  auto mix = [&h](const void* data, size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  };
  std::vector<const GameObject*> seen;
  for (Component* c : world.FindObjectsOfType<Component>(true)) {
    const GameObject* o = &c->gameObject();
    if (!seen.empty() && seen.back() == o) continue;
    seen.push_back(o);
    const Vec3 p = o->transform().position();
    const Quat q = o->transform().rotation();
    mix(&p, sizeof p);
    mix(&q, sizeof q);
  }
  return h;
}

}  // namespace kv
