#include "platform/runtime/replay.h"

#include <cstring>
#include <fstream>
#include <sstream>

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
  std::ofstream out(path);
  if (!out) {
    Log("replay: cannot write " + path);
    return false;
  }
  out << "kelvane-replay 1\n";
  out.precision(9);
  for (const InputSample& s : samples_) out << s.horizontal << ' ' << s.vertical << '\n';
  return static_cast<bool>(out);
}

bool ReplayPlayer::Load(const std::string& path) {
  std::ifstream in(path);
  std::string header;
  if (!in || !std::getline(in, header) || header != "kelvane-replay 1") {
    Log("replay: " + path + " is not a replay file");
    return false;
  }
  samples_.clear();
  std::string line;
  int row = 1;
  while (std::getline(in, line)) {
    ++row;
    std::istringstream ss(line);
    InputSample s;
    if (!(ss >> s.horizontal >> s.vertical)) {
      Log("replay: " + path + ": line " + std::to_string(row) + " is not two numbers");
      return false;
    }
    samples_.push_back(s);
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
