// The Animation component: plays clips of a clip set on its object's parts.
//
//   kv::Animation* anim = gameObject().GetComponent<kv::Animation>();
//   anim->CrossFade("RIDING");                        // 0.3 s
//   kv::AnimationState* lean = anim->State("LEFT");   // layer 10, additive (set in the clip file)
//   lean->enabled = true;
//   lean->weight = 1;
//   lean->SetNormalizedTime(lean01);                  // 0 upright .. 1 full lean
//
// Every state belongs to one clip. Once a frame, in LateUpdate and on game
// time (so pause and slow motion freeze it), the states advance and the parts
// get their local transforms:
//   the base pose (the parts' transforms when the clips were bound, at start-up)
//   -> blend states, layer by layer from the lowest: within a layer the states
//      mix by their weights; the layer then mixes over the pose so far by its
//      summed weight (at most 1), so a higher layer at full weight overrides
//   -> additive states on top, in layer order: each adds its clip's change from
//      the clip's first frame, times its weight.
// While any state is playing (enabled with a weight above 0), every channel
// (position, rotation, scale) that some clip of the set animates is written,
// from the base pose where no playing state has a curve for it; when none is
// playing, nothing is written and the parts keep their last pose. Parts a clip
// names that the model lacks are skipped, with one log line per clip.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/anim_clip.h"
#include "platform/anim/clip_file.h"
#include "platform/core/component.h"
#include "platform/core/registry.h"

namespace kv {

class Animation;

// The playback of one clip on one Animation.
class AnimationState {
 public:
  explicit AnimationState(std::shared_ptr<const AnimClip> clip);

  const std::string& name() const { return clip_->name(); }
  const AnimClip& clip() const { return *clip_; }
  float length() const { return clip_->length(); }  // seconds

  bool enabled = false;                     // advancing and sampled
  float weight = 0;                         // share in its layer, 0 to 1
  int32_t layer = 0;                        // higher layers override lower ones
  BlendMode blendMode = BlendMode::kBlend;  // mixed or added on top
  WrapMode wrapMode = WrapMode::kOnce;      // what happens past the ends
  float speed = 1;                          // multiplier on game time; below 0 plays backwards

  // Seconds into the state; runs on past the length (the wrap mode reads it).
  double time() const { return time_; }
  // A time set by code is sampled as set by the next evaluation, and advances
  // from there in the frames after (so a pose driven by code shows exactly).
  void SetTime(double seconds);
  // time / length.
  float normalizedTime() const;
  void SetNormalizedTime(float t);
  // Whether a fade started by CrossFade or Blend is still running.
  bool fading() const { return fading_; }

 private:
  friend class Animation;
  void StartFade(float target, float seconds, bool stopAtZero);
  void StepFade(double dt);
  void Rewind();  // to the start (the end when playing backwards)
  void Halt();

  std::shared_ptr<const AnimClip> clip_;
  double time_ = 0;      // seconds
  bool pinned_ = false;  // time set by code since the last evaluation
  bool fading_ = false;
  bool stopAtZero_ = false;     // a fade-out stops the state when it ends
  float fadeFrom_ = 0;          // weight at the fade's start
  float fadeTo_ = 0;            // weight at its end
  double fadeLength_ = 0;       // seconds
  double fadeElapsed_ = 0;      // seconds
  std::vector<int> partSlots_;     // per part of the clip: index of its binding, -1 if missing
  std::vector<int> partOfSlot_;    // per binding (as many as existed at binding): the clip's part, -1 if none
};

class Animation : public Component {
  KV_COMPONENT(Animation)
 public:
  std::string clips;              // the clip set, assets/anims/NAME.json ("walker")
  std::string clip;               // played from the start when playAutomatically ("STANDING")
  bool playAutomatically = true;  // play `clip` as the object wakes
  // Culling: 0 always writes the pose; 1 writes it only while the box
  // `boundsCenter` ± `boundsSize` / 2 (metres, in this object's space) is in
  // some camera's view (or while no camera is on at all). The states run on either way, so a model coming into
  // view shows the pose it would have had.
  int32_t cullingType = 0;
  Vec3 boundsCenter{0.0f, 1.0f, 0.0f};  // metres
  Vec3 boundsSize{2.0f, 2.0f, 2.0f};    // metres

  static void Reflect(Fields<Animation>& f);
  void Awake() override;
  void LateUpdate() override;
  void OnDestroy() override;
  // In a world nobody watches the pose is only noted each frame (what each
  // playing state samples, at what weight) and written here, when the world
  // settles: the same pose the last frame would have written.
  void OnSettle() override;

  // Plays a state at full weight from its start (keeping its time if it is
  // already playing) and stops the others on its layer. False if no such clip.
  bool Play(std::string_view name);
  // Fades a state in to full weight over `fadeLength` seconds (from its start
  // unless already playing) while the others on its layer fade out and stop.
  bool CrossFade(std::string_view name, float fadeLength = 0.3f);
  // Fades one state to `targetWeight` over `fadeLength` seconds, leaving the others.
  bool Blend(std::string_view name, float targetWeight = 1.0f, float fadeLength = 0.3f);
  void Stop(std::string_view name);
  void Stop();
  bool IsPlaying(std::string_view name) const;
  bool isPlaying() const;  // any state

  // The state of a clip; null (and one log line) if there is no such clip.
  AnimationState* State(std::string_view name);
  AnimationState* operator[](std::string_view name) { return State(name); }
  const std::vector<std::unique_ptr<AnimationState>>& states();

  // Clips from code: a set replaces the current states, a clip is added (or
  // replaces the state of the same name).
  void SetClipSet(std::shared_ptr<const AnimClipSet> set);
  void AddClip(std::shared_ptr<const AnimClip> clip);
  // Finds the parts again and takes their current transforms as the base pose.
  void Rebind();
  // Writes the pose of the states as they are, without advancing them.
  void Sample();

 private:
  // A part some clip animates, with its pose at binding.
  struct Binding {
    std::string path;
    bool found = false;
    bool position = false, rotation = false, scale = false;  // channels some clip animates
    Vec3 basePosition{0};
    Quat baseRotation{1, 0, 0, 0};
    Vec3 baseScale{1};
    Transform* part = nullptr;  // the part found for `path` while the world's version was `partVersion`
    uint64_t partVersion = 0;
  };
  void EnsureLoaded();
  AnimationState* Find(std::string_view name) const;
  void BindState(AnimationState& s);
  int BindingFor(const std::string& path);
  // One playing state's share of a pose, as it stood when the pose was due.
  struct PoseInput {
    const AnimationState* state;
    float time;    // the place in its clip, wrapped
    float weight;
    int32_t layer;
  };
  // The pose due now: blend states by layer, then additive ones by layer.
  struct Pose {
    std::vector<PoseInput> blends, adds;
    bool empty() const { return blends.empty() && adds.empty(); }
  };
  void Advance(double dt);
  void GatherPose(Pose& pose) const;
  void ApplyPose(const Pose& pose);
  void WritePose();
  void SettlePose();
  bool InView();

  std::string loadedName_;  // the set `clips` named when it was last read
  std::shared_ptr<const AnimClipSet> set_;
  std::vector<std::unique_ptr<AnimationState>> states_;
  std::vector<Binding> bindings_;
  std::vector<std::string> unknownNames_;  // clip names already reported missing
  Pose pose_;                // the pose being written (kept to spare its allocations)
  Pose putOff_;              // the pose noted last in an unseen world, not yet written
  bool posePutOff_ = false;  // putOff_ waits to be written
};

}  // namespace kv
