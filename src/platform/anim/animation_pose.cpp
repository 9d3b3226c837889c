// The Animation component's pose: binding clip parts to the model, advancing
// the states and blending their samples into the parts' local transforms.
#include <algorithm>

#include "platform/anim/animation.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/world.h"

namespace kv {
namespace {

// What a layer's (or the whole blend pass's) states add up to on one channel.
struct Mix {
  Vec3 sum{0};
  Quat rot{0, 0, 0, 0};
  float weight = 0;
  void AddVec(const Vec3& v, float w) {
    sum += v * w;
    weight += w;
  }
  void AddRot(const Quat& q, float w) {
    // Keep every rotation in the same hemisphere as the first one.
    const Quat r = weight > 0 && glm::dot(rot, q) < 0 ? -q : q;
    rot += r * w;
    weight += w;
  }
  // Mixes over the pose so far by the summed weight (at most 1).
  void ApplyVec(Vec3& v) const {
    if (weight <= 0) return;
    v = glm::mix(v, sum / weight, std::min(weight, 1.0f));
  }
  void ApplyRot(Quat& q) const {
    if (weight <= 0) return;
    q = weight >= 1 ? glm::normalize(rot) : glm::normalize(glm::slerp(q, glm::normalize(rot), weight));
  }
};

Transform* PartOf(Transform& root, const std::string& path) { return path.empty() ? &root : root.Find(path); }

}  // namespace

int Animation::BindingFor(const std::string& path) {
  for (size_t i = 0; i < bindings_.size(); ++i)
    if (bindings_[i].path == path) return static_cast<int>(i);
  Binding b;
  b.path = path;
  if (Transform* t = PartOf(transform(), path)) {
    b.found = true;
    b.basePosition = t->localPosition();
    b.baseRotation = t->localRotation();
    b.baseScale = t->localScale();
  }
  bindings_.push_back(std::move(b));
  return static_cast<int>(bindings_.size() - 1);
}

void Animation::BindState(AnimationState& s) {
  s.partSlots_.clear();
  std::string missing;
  for (const PartCurves& p : s.clip().parts()) {
    const int slot = BindingFor(p.path);
    Binding& b = bindings_[static_cast<size_t>(slot)];
    if (!b.found) {
      missing += (missing.empty() ? "'" : ", '") + p.path + "'";
      s.partSlots_.push_back(-1);
      continue;
    }
    b.position |= !p.position.empty();
    b.rotation |= !p.rotation.empty();
    b.scale |= !p.scale.empty();
    s.partSlots_.push_back(slot);
  }
  s.partOfSlot_.assign(bindings_.size(), -1);
  for (size_t i = 0; i < s.partSlots_.size(); ++i)
    if (s.partSlots_[i] >= 0) s.partOfSlot_[static_cast<size_t>(s.partSlots_[i])] = static_cast<int>(i);
  if (!missing.empty())
    Log("animation on '" + gameObject().path() + "': clip '" + s.name() + "' skips parts the model lacks: " + missing);
}

void Animation::Rebind() {
  EnsureLoaded();
  SettlePose();
  bindings_.clear();
  for (auto& s : states_) BindState(*s);
}

void Animation::Advance(double dt) {
  EnsureLoaded();
  for (auto& s : states_) {
    s->StepFade(dt);
    if (!s->enabled) continue;
    if (s->pinned_)
      s->pinned_ = false;  // shown as set this frame
    else
      s->time_ += dt * s->speed;
  }
}

void Animation::GatherPose(Pose& pose) const {
  pose.blends.clear();
  pose.adds.clear();
  for (auto& s : states_) {
    if (!s->enabled || s->weight <= 0) continue;
    // Each state's place in its clip, the same for every binding.
    const PoseInput in{s.get(), WrapTime(s->time(), s->length(), s->wrapMode), s->weight, s->layer};
    (s->blendMode == BlendMode::kAdditive ? pose.adds : pose.blends).push_back(in);
  }
  // By layer, keeping the states' order within one (an insertion sort: a few
  // states, mostly in order already, and no buffer to allocate).
  auto byLayer = [](std::vector<PoseInput>& v) {
    for (size_t i = 1; i < v.size(); ++i)
      for (size_t j = i; j > 0 && v[j].layer < v[j - 1].layer; --j) std::swap(v[j], v[j - 1]);
  };
  byLayer(pose.blends);
  byLayer(pose.adds);
}

void Animation::WritePose() {
  GatherPose(pose_);
  ApplyPose(pose_);
}

void Animation::SettlePose() {
  if (!posePutOff_) return;
  posePutOff_ = false;
  ApplyPose(putOff_);
}

void Animation::ApplyPose(const Pose& pose) {
  const std::vector<PoseInput>& blends = pose.blends;
  const std::vector<PoseInput>& adds = pose.adds;
  if (blends.empty() && adds.empty()) return;
  // The curves of a state for a binding, or null.
  auto curvesOf = [](const AnimationState* s, size_t binding) -> const PartCurves* {
    if (binding >= s->partOfSlot_.size() || s->partOfSlot_[binding] < 0) return nullptr;
    return &s->clip().parts()[static_cast<size_t>(s->partOfSlot_[binding])];
  };

  const uint64_t version = world().version();
  for (size_t bi = 0; bi < bindings_.size(); ++bi) {
    Binding& b = bindings_[bi];
    if (!b.found || !(b.position || b.rotation || b.scale)) continue;
    if (b.partVersion != version) {  // objects or the hierarchy changed: look the part up again
      b.part = PartOf(transform(), b.path);
      b.partVersion = version;
    }
    Transform* part = b.part;
    if (!part) continue;  // taken off the model since binding
    Vec3 pos = b.basePosition, scale = b.baseScale;
    Quat rot = b.baseRotation;

    for (size_t i = 0; i < blends.size();) {
      // One layer: the run of states with the same layer.
      Mix mp, mr, ms;
      const int32_t layer = blends[i].layer;
      for (; i < blends.size() && blends[i].layer == layer; ++i) {
        const PoseInput& in = blends[i];
        const PartCurves* c = curvesOf(in.state, bi);
        if (!c) continue;
        const float t = in.time;
        if (!c->position.empty()) mp.AddVec(c->position.Sample(t), in.weight);
        if (!c->rotation.empty()) mr.AddRot(c->rotation.Sample(t), in.weight);
        if (!c->scale.empty()) ms.AddVec(c->scale.Sample(t), in.weight);
      }
      mp.ApplyVec(pos);
      mr.ApplyRot(rot);
      ms.ApplyVec(scale);
    }

    for (const PoseInput& in : adds) {
      const PartCurves* c = curvesOf(in.state, bi);
      if (!c) continue;
      const float t = in.time;
      const float w = std::min(in.weight, 1.0f);
      if (!c->position.empty()) pos += (c->position.Sample(t) - c->position.first()) * w;
      if (!c->rotation.empty()) {
        const Quat delta = glm::inverse(c->rotation.first()) * c->rotation.Sample(t);
        rot = glm::normalize(rot * (w >= 1 ? delta : glm::slerp(Quat(1, 0, 0, 0), delta, w)));
      }
      if (!c->scale.empty()) scale *= glm::mix(Vec3(1), c->scale.Sample(t) / c->scale.first(), w);
    }

    if (b.position) part->SetLocalPosition(pos);
    if (b.rotation) part->SetLocalRotation(rot);
    if (b.scale) part->SetLocalScale(scale);
  }
}

}  // namespace kv
