// The cover-flow carousel: one cover per level in a row in 3D, the middle
// one in front and the others stepping back with their distance from it.
// Drag it (pan gesture), flick it (inertia), step it with the arrow buttons,
// the arrow keys or a pad, or tap a cover: that cover comes to the middle and,
// when its level is open, the level starts.
//
// Lock values as the carousel keeps them: 0 = open, -1 = locked. They come
// from the level list's unlock keys ("Mission-" N = 1 -> 0, else -1; level
// 1 always 0), which the carousel only reads.
#pragma once

#include <string>
#include <vector>

#include "game/state/screen_state.h"
#include "platform/core/component.h"
#include "platform/core/registry.h"
#include "platform/core/value.h"
#include "platform/tween/tweens.h"

namespace kv {
class GameObject;
class GuiText;
class Gesture;
}  // namespace kv

namespace kelvane {

class FlowView : public kv::Component, public FlowViewState {
  KV_COMPONENT(FlowView)
 public:
  std::vector<kv::GameObject*> Views;  // covers in level order, named "0", "1", ...; empty: made from coverTemplate
  kv::TemplateRef coverTemplate;       // one cover (a quad with DetectTap and its gestures)
  int32_t Offset = 1;                  // spacing between covers, local units
  float Time = 0.333f;                 // seconds of a move
  bool Clamp = true;
  kv::GameObject* lock_level = nullptr;  // the lock marker picture
  std::string LeftButton = "arrow_left", RightButton = "arrow_right";  // arrow button pictures
  kv::GuiText* Mission_Number = nullptr;
  kv::GuiText* Mission_Selections = nullptr;
  std::string backScene = "FirstScreen";  // where Escape (or a pad's B) goes
  kv::GameObject* LoadingScreen = nullptr;  // given to the covers made here
  kv::GuiText* LoadingText = nullptr;

  int32_t _clamp = 0;
  int32_t _current = 0;
  kv::Tween _tweenInertia;
  float wmult = 1, hmult = 1;
  bool butFlag = true;
  bool detectFlag = false;

  static void Reflect(kv::Fields<FlowView>& f);
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  void Flow();              // to the closest cover
  void Flow(float offset);  // shifts every cover by `offset` along x
  void Flow(int target);    // to cover `target`
  void Flow(kv::GameObject* view);
  void Inertia(float velocity);
  void StopInertia();
  int GetClosestIndex() const;
  int GetIndex(const kv::GameObject* view) const;
  int ClampXMin(int index, bool negative) const;
  int ClampXMax(int index, bool negative) const;
  // Stops the covers' moves (a drag takes over).
  void StopMoves();

 private:
  std::vector<kv::Tween> moves_;
  float lastHorizontal_ = 0;
};

class DetectTap : public kv::Component {
  KV_COMPONENT(DetectTap)
 public:
  float Scale = 1.1f;
  float Time = 0.333f;
  kv::Vec3 _origiginalScale{1, 1, 1};
  kv::Tween _tweenUp, _tweenDown;
  kv::GameObject* LoadingScreen = nullptr;
  kv::GuiText* LoadingText = nullptr;
  FlowView* flowViewScript = nullptr;  // null: the scene's carousel

  static void Reflect(kv::Fields<DetectTap>& f);
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  void HandleTap();
  void HandlePress();
  void HandleRelease();
  void ScaleUp();
  void ScaleDown();

 private:
  FlowView* Flow();
  std::vector<std::pair<kv::Gesture*, int>> subscriptions_;
};

class DetectSimplePan : public kv::Component {
  KV_COMPONENT(DetectSimplePan)
 public:
  float Threshold = 0.1f;
  static void Reflect(kv::Fields<DetectSimplePan>& f);
  void OnEnable() override;
  void OnDisable() override;
  void HandleSimplePanStateChanged(kv::Gesture& g);

 private:
  kv::Gesture* pan_ = nullptr;
  int subscription_ = 0;
};

}  // namespace kelvane
