// The Animation component's control side: loading the clip set, states,
// play, cross-fade and stop. The pose itself is in animation_pose.cpp.
#include "platform/anim/animation.h"

#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/graphics/graphics.h"

namespace kv {

// ------------------------------------------------------------ AnimationState

AnimationState::AnimationState(std::shared_ptr<const AnimClip> clip)
    : layer(clip->layer()), blendMode(clip->blendMode()), wrapMode(clip->wrapMode()), clip_(std::move(clip)) {}

void AnimationState::SetTime(double seconds) {
  time_ = seconds;
  pinned_ = true;
}

float AnimationState::normalizedTime() const { return static_cast<float>(time_ / clip_->length()); }

void AnimationState::SetNormalizedTime(float t) { SetTime(static_cast<double>(t) * clip_->length()); }

void AnimationState::StartFade(float target, float seconds, bool stopAtZero) {
  fading_ = true;
  stopAtZero_ = stopAtZero;
  fadeFrom_ = weight;
  fadeTo_ = target;
  fadeLength_ = seconds;
  fadeElapsed_ = 0;
}

void AnimationState::StepFade(double dt) {
  if (!fading_) return;
  fadeElapsed_ += dt;
  // Frames of game time rarely add up to the fade's length exactly.
  constexpr double kFadeEpsilon = 1e-6;  // seconds
  if (fadeElapsed_ + kFadeEpsilon >= fadeLength_) {
    weight = fadeTo_;
    fading_ = false;
    if (stopAtZero_ && fadeTo_ <= 0) Halt();
    return;
  }
  const double u = fadeElapsed_ / fadeLength_;
  weight = static_cast<float>(fadeFrom_ + (fadeTo_ - fadeFrom_) * u);
}

void AnimationState::Rewind() {
  time_ = speed < 0 ? clip_->length() : 0.0;
  pinned_ = false;
}

void AnimationState::Halt() {
  enabled = false;
  fading_ = false;
  time_ = 0;
  pinned_ = false;
}

// ----------------------------------------------------------------- Animation

void Animation::Reflect(Fields<Animation>& f) {
  f.Add("clips", &Animation::clips)
      .Add("clip", &Animation::clip)
      .Add("playAutomatically", &Animation::playAutomatically)
      .Add("cullingType", &Animation::cullingType).Range(0, 1)
      .Add("boundsCenter", &Animation::boundsCenter)
      .Add("boundsSize", &Animation::boundsSize);
}

void Animation::Awake() {
  EnsureLoaded();
  if (playAutomatically && !clip.empty() && !isPlaying()) Play(clip);
}

void Animation::EnsureLoaded() {
  // A set named in `clips` is read the first time it is needed, and again
  // whenever code names another one.
  if (clips == loadedName_) return;
  loadedName_ = clips;
  if (clips.empty()) return;
  std::string error;
  std::shared_ptr<const AnimClipSet> set = LoadClipSet(world().scenes().contentRoot(), clips, &error);
  if (!set) {
    world().ReportContentError(error);
    return;
  }
  SetClipSet(std::move(set));
}

void Animation::SetClipSet(std::shared_ptr<const AnimClipSet> set) {
  SettlePose();  // the put-off pose is of the states about to go
  set_ = std::move(set);
  states_.clear();
  if (!set_) return;
  clips = loadedName_ = set_->name;
  for (const auto& c : set_->clips) AddClip(c);
}

void Animation::AddClip(std::shared_ptr<const AnimClip> c) {
  if (!c) return;
  SettlePose();  // a state of the same name is replaced
  auto state = std::make_unique<AnimationState>(std::move(c));
  BindState(*state);
  for (auto& s : states_)
    if (s->name() == state->name()) {
      s = std::move(state);
      return;
    }
  states_.push_back(std::move(state));
}

AnimationState* Animation::Find(std::string_view name) const {
  for (auto& s : states_)
    if (s->name() == name) return s.get();
  return nullptr;
}

AnimationState* Animation::State(std::string_view name) {
  EnsureLoaded();
  if (AnimationState* s = Find(name)) return s;
  if (std::find(unknownNames_.begin(), unknownNames_.end(), name) == unknownNames_.end()) {
    unknownNames_.emplace_back(name);
    Log("animation on '" + gameObject().path() + "': no clip '" + std::string(name) + "' in set '" + clips + "'");
  }
  return nullptr;
}

const std::vector<std::unique_ptr<AnimationState>>& Animation::states() {
  EnsureLoaded();
  return states_;
}

bool Animation::Play(std::string_view name) {
  AnimationState* s = State(name);
  if (!s) return false;
  for (auto& o : states_)
    if (o.get() != s && o->layer == s->layer && o->enabled) o->Halt();
  if (!s->enabled) s->Rewind();
  s->enabled = true;
  s->fading_ = false;
  s->weight = 1;
  return true;
}

bool Animation::CrossFade(std::string_view name, float fadeLength) {
  if (fadeLength <= 0) return Play(name);
  AnimationState* s = State(name);
  if (!s) return false;
  for (auto& o : states_)
    if (o.get() != s && o->layer == s->layer && o->enabled) o->StartFade(0, fadeLength, true);
  if (!s->enabled) {
    s->Rewind();
    s->weight = 0;
    s->enabled = true;
  }
  s->StartFade(1, fadeLength, false);
  return true;
}

bool Animation::Blend(std::string_view name, float targetWeight, float fadeLength) {
  AnimationState* s = State(name);
  if (!s) return false;
  if (!s->enabled) {
    s->Rewind();
    s->weight = 0;
    s->enabled = true;
  }
  if (fadeLength <= 0) {
    s->fading_ = false;
    s->weight = targetWeight;
  } else {
    s->StartFade(targetWeight, fadeLength, false);
  }
  return true;
}

void Animation::Stop(std::string_view name) {
  if (AnimationState* s = State(name)) s->Halt();
}

void Animation::Stop() {
  for (auto& s : states_) s->Halt();
}

bool Animation::IsPlaying(std::string_view name) const {
  const AnimationState* s = Find(name);
  return s && s->enabled;
}

bool Animation::isPlaying() const {
  return std::any_of(states_.begin(), states_.end(), [](auto& s) { return s->enabled; });
}

bool Animation::InView() {
  Graphics* graphics = world().service<Graphics>();
  // With no camera at all there is no view to be out of.
  if (cullingType == 0 || !graphics || !graphics->AnyCamera(world())) return true;
  const Mat4 m = transform().localToWorldMatrix();
  render::Aabb box{Vec3(1e30f), Vec3(-1e30f)};
  for (int corner = 0; corner < 8; ++corner) {
    const Vec3 local = boundsCenter + 0.5f * boundsSize * Vec3(corner & 1 ? 1 : -1, corner & 2 ? 1 : -1, corner & 4 ? 1 : -1);
    const Vec3 p = Vec3(m * Vec4(local, 1.0f));
    box.min = glm::min(box.min, p);
    box.max = glm::max(box.max, p);
  }
  return graphics->SeenByAnyCamera(world(), box);
}

void Animation::LateUpdate() {
  Advance(time().deltaTime);
  if (world().unseen()) {
    // Nobody sees the parts and nothing else reads them: note the pose the
    // frame would write, and write only the last one, when the world settles.
    // With no state playing the parts keep the pose they had, as below.
    GatherPose(pose_);
    if (!pose_.empty() && InView()) {
      std::swap(putOff_, pose_);
      if (!posePutOff_) world().PutOff(*this);
      posePutOff_ = true;
    }
  } else if (InView()) {
    WritePose();
  }
  // A clip that plays once stops after showing its last frame.
  for (auto& s : states_)
    if (s->enabled && s->wrapMode == WrapMode::kOnce && (s->speed >= 0 ? s->time_ >= s->length() : s->time_ <= 0))
      s->Halt();
}

void Animation::Sample() {
  EnsureLoaded();
  posePutOff_ = false;  // written over now
  WritePose();
}

void Animation::OnSettle() { SettlePose(); }

void Animation::OnDestroy() {
  // Parts outliving the component keep the pose it last wrote.
  if (!gameObject().isDestroyed()) SettlePose();
}

KV_REGISTER_COMPONENT(Animation)

}  // namespace kv
