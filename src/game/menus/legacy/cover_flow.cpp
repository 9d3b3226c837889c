/*
 * Lays out the covers, moves the row and starts the chosen level. FlowView moves the row in two
 * ways: Flow(float) shifts it at once, for drags and flicks, and Flow(int) tweens it to a cover
 * and updates the caption and lock marker. DetectSimplePan and DetectTap turn gestures into those
 * calls, reaching the carousel through FlowView::instance, which Awake sets. Lock values are read
 * once in Awake, and butFlag, cleared when a level starts, shuts out further input.
 */
#include "game/menus/legacy/cover_flow.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "game/art/legacy_art.h"
#include "game/menus/legacy/legacy_common.h"
#include "game/menus/legacy/legacy_texts.h"
#include "game/state/constant_init.h"
#include "game/state/keys.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scenes.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/graphics/components.h"
#include "platform/graphics/graphics.h"
#include "platform/input/input.h"
#include "platform/ui/gestures.h"
#include "platform/ui/legacy_gui.h"
#include "platform/ui/ui_system.h"

namespace kelvane {

namespace {
void Show(kv::GameObject* o, bool on) {
  if (o) o->SetActive(on);
}
}  // namespace

// ---------------------------------------------------------------- FlowView

void FlowView::Reflect(kv::Fields<FlowView>& f) {
  f.Add("Views", &FlowView::Views)
      .Add("coverTemplate", &FlowView::coverTemplate)
      .Add("Offset", &FlowView::Offset)
      .Add("Time", &FlowView::Time)
      .Add("Clamp", &FlowView::Clamp)
      .Add("lock_level", &FlowView::lock_level)
      .Add("LeftButton", &FlowView::LeftButton)
      .Add("RightButton", &FlowView::RightButton)
      .Add("Mission_Number", &FlowView::Mission_Number)
      .Add("Mission_Selections", &FlowView::Mission_Selections)
      .Add("backScene", &FlowView::backScene)
      .Add("LoadingScreen", &FlowView::LoadingScreen)
      .Add("LoadingText", &FlowView::LoadingText);
}

void FlowView::Awake() {
  instance = this;
  const kv::Vec2 screen = kv::ScreenSize(world());
  // Button rectangles are given for a 480 by 320 screen; at 960 by 640 both factors are 2.
  wmult = screen.x / 480.0f;
  hmult = screen.y / 320.0f;
  const int levels = legacy::LevelCount(world());
  if (auto* g = world().service<kv::Graphics>()) {
    RegisterLegacyArt(*g);
    RegisterLevelCovers(*g, levels);
  }
  // Covers already listed in Views are kept as they are. A cover made here is named by its
  // zero-based index, which HandleTap reads back to find the level, while its picture is numbered
  // from 1.
  if (Views.empty() && coverTemplate) {
    for (int k = 0; k < levels; ++k) {
      kv::GameObject* cover = world().Instantiate(coverTemplate, &transform());
      if (!cover) break;
      cover->SetName(std::to_string(k));
      if (auto* mesh = cover->GetComponent<kv::MeshRenderer>()) mesh->SetMaterial(0, CoverName(k + 1));
      if (auto* tap = cover->GetComponent<DetectTap>()) {
        tap->flowViewScript = this;
        tap->LoadingScreen = LoadingScreen;
        tap->LoadingText = LoadingText;
      }
      Views.push_back(cover);
    }
  }
  // The lock values, read once: entry N for level N.
  LockingArray.assign(static_cast<size_t>(std::max(levels, 40)) + 1, -1);
  // Entry 0 stays -1, since levels count from 1; with fewer than 40 levels the array still has 41
  // entries.
  for (int n = 1; n < static_cast<int>(LockingArray.size()); ++n)
    LockingArray[n] = legacy::LevelOpen(world(), n) ? 0 : -1;
}

void FlowView::Start() {
  const int n = static_cast<int>(Views.size());
  _clamp = Offset * n + 1;
  if (Mission_Selections) Mission_Selections->text = legacy::Current().SelectArea;
  // The row opens on the level played last, standing still.
  const int selected = std::clamp(world().store().GetInt(keys::kSelectedLevel, 1), 1, std::max(n, 1)) - 1;
  // The stored level counts from 1: level 3 makes cover 2 the middle one, so with Offset 1 cover 0
  // stands at x -2, z 2. Placing the covers first leaves the Flow call below no distance to
  // travel; it is still needed for _current, the caption and the lock marker.
  for (int i = 0; i < n; ++i)
    Views[i]->transform().SetLocalPosition(
        kv::Vec3(static_cast<float>(Offset * (i - selected)), 0, static_cast<float>(std::abs(i - selected) * Offset)));
  if (n > 0) Flow(selected);
}

void FlowView::OnDestroy() {
  // A newer carousel may have registered itself already; its pointer must survive the end of this
  // one.
  if (instance == this) instance = nullptr;
}

// The argument's type picks the overload: a float shifts the row, an int names a cover.
void FlowView::Flow(float offset) {
  const int n = static_cast<int>(Views.size());
  for (int i = 0; i < n; ++i) {
    kv::Transform& t = Views[i]->transform();
    kv::Vec3 p = t.localPosition();
    float x = p.x + offset;
    if (Clamp) {
      const bool neg = x < 0;
      const int j = neg ? i : n - 1 - i;
      // The limit shrinks along the row so that the end covers cannot be dragged far past the
      // middle. With 10 covers and Offset 1, _clamp is 11: cover 0 goes right to 11 - 9 = 2 at
      // most, and cover 9 left to -2.
      const float limit = static_cast<float>(_clamp - j * Offset);
      const float raw = x;
      x = std::clamp(x, -limit, limit);
      p.z = std::clamp(std::abs(raw), 0.0f, limit);
      // Hidden while the row is shifted; Flow(int) decides about the marker again once a cover is
      // chosen.
      Show(lock_level, false);
    } else {
      p.z = std::abs(x);
    }
    p.x = x;
    t.SetLocalPosition(p);
  }
}

void FlowView::Inertia(float velocity) {
  StopInertia();
  auto* tweens = world().service<kv::Tweens>();
  if (!tweens) return;
  // Each value of the tween is used as one shift of the row, so the steps shrink to nothing; the
  // row then settles on the closest cover.
  _tweenInertia = tweens->Value(velocity, 0.0f, 0.5, [this](float v) { Flow(v); }, &gameObject())
                      .Ease(kv::Ease::kInExpo)
                      .OnComplete([this] { Flow(); });
}

void FlowView::StopInertia() { _tweenInertia.Stop(); }

void FlowView::StopMoves() {
  // Old moves must end before a drag or a new target, or two movements would pull at the same
  // cover.
  for (kv::Tween& t : moves_) t.Stop();
  moves_.clear();
}

void FlowView::Flow() {
  const int k = GetClosestIndex();
  if (k >= 0) Flow(k);
}

void FlowView::Flow(int target) {
  const int n = static_cast<int>(Views.size());
  if (target < 0 || target >= n) return;
  StopMoves();
  auto* tweens = world().service<kv::Tweens>();
  for (int i = 0; i < n; ++i) {
    // Places follow from the index difference alone, so spacing squeezed by the clamp in a drag is
    // restored here. With Offset 1 and target 3, cover 1 goes to x -2, z 2.
    const kv::Vec3 to(static_cast<float>(Offset * (i - target)), 0, static_cast<float>(std::abs(i - target) * Offset));
    if (tweens) moves_.push_back(tweens->MoveLocalTo(*Views[i], to, Time).Ease(kv::Ease::kSpring));
    else Views[i]->transform().SetLocalPosition(to);
  }
  // Set before the tweens finish, so a quick second step counts from the new target.
  _current = target;
  if (Mission_Number)
    Mission_Number->text = legacy::Current().Level + " " + std::to_string(target + 1) + "/" + std::to_string(n);
  const int lock = target + 1 < static_cast<int>(LockingArray.size()) ? LockingArray[target + 1] : 0;
  if (lock == -1) Show(lock_level, true);
  else if (lock == 0) Show(lock_level, false);
}

void FlowView::Flow(kv::GameObject* view) {
  const int k = GetIndex(view);
  if (k != -1) Flow(k);
}

int FlowView::GetClosestIndex() const {
  int best = -1;
  float bestLen = 0;
  for (int i = 0; i < static_cast<int>(Views.size()); ++i) {
    const kv::Vec3 p = Views[i]->transform().localPosition();
    const float len = glm::dot(p, p);
    // Squared lengths are enough for comparing. On a tie the lower index wins; an empty row gives
    // -1.
    if (best < 0 || len < bestLen) best = i, bestLen = len;
  }
  return best;
}

int FlowView::GetIndex(const kv::GameObject* view) const {
  int found = -1;
  for (int i = 0; i < static_cast<int>(Views.size()); ++i)
    if (Views[i] == view) found = i;
  return found;
}

// The same limit as in Flow(float), as a negative x: 10 covers, Offset 1, index 9 and `negative`
// give -(11 - 9) = -2.
int FlowView::ClampXMin(int index, bool negative) const {
  const int n = static_cast<int>(Views.size());
  const int j = negative ? index : n - 1 - index;
  return -(_clamp - j * Offset);
}

int FlowView::ClampXMax(int index, bool negative) const { return -ClampXMin(index, negative); }

void FlowView::Update() {
  if (!butFlag) return;
  const int n = static_cast<int>(Views.size());
  if (auto* ui = world().service<kv::UiSystem>()) {
    // Button comes before the range test, so both buttons are still called for at the ends of the
    // row.
    if (ui->Button({5 * wmult, 275 * hmult, 55 * wmult, 40 * hmult}, LeftButton) && _current > 0) Flow(_current - 1);
    if (ui->Button({420 * wmult, 275 * hmult, 55 * wmult, 40 * hmult}, RightButton) && _current < n - 1)
      Flow(_current + 1);
  }
  // Keys and pads: left and right step, Submit taps the middle cover, Cancel goes back.
  kv::Input* in = world().service<kv::Input>();
  if (!in) return;
  const float h = in->GetAxisRaw("Horizontal");
  // Steps only when the axis crosses 0.5 either way: readings of 0, 0.8, 0.8 give 0, 1, 0, so a
  // held stick moves one cover.
  const int step = (h > 0.5f && lastHorizontal_ <= 0.5f) ? 1 : (h < -0.5f && lastHorizontal_ >= -0.5f) ? -1 : 0;
  lastHorizontal_ = h;
  if (step != 0 && _current + step >= 0 && _current + step < n) {
    StopInertia();
    Flow(_current + step);
  }
  if (in->GetButtonDown("Submit") && _current < n)
    if (auto* tap = Views[_current]->GetComponent<DetectTap>()) tap->HandleTap();
  // butFlag is tested again because Submit may have started a level just above; Cancel in the same
  // frame must not load another scene.
  if (butFlag && in->GetButtonDown("Cancel") && world().scenes().BuildIndexOf(backScene) >= 0)
    world().scenes().Load(backScene);
}

// ---------------------------------------------------------------- DetectTap

void DetectTap::Reflect(kv::Fields<DetectTap>& f) {
  f.Add("Scale", &DetectTap::Scale)
      .Add("Time", &DetectTap::Time)
      .Add("LoadingScreen", &DetectTap::LoadingScreen)
      .Add("LoadingText", &DetectTap::LoadingText)
      .Add("flowViewScript", &DetectTap::flowViewScript);
}

FlowView* DetectTap::Flow() { return flowViewScript ? flowViewScript : FlowView::instance; }

// Kept from before any tween, so repeated presses scale from the same size and do not add up.
void DetectTap::Awake() { _origiginalScale = transform().localScale(); }

void DetectTap::OnEnable() {
  auto watch = [this](kv::Gesture* g, void (DetectTap::*handler)()) {
    if (!g) return;
    subscriptions_.emplace_back(g, g->Subscribe([this, handler](kv::Gesture& x) {
      if (x.state == kv::kGestureRecognized) (this->*handler)();
    }));
  };
  watch(GetComponent<kv::TapGesture>(), &DetectTap::HandleTap);
  watch(GetComponent<kv::PressGesture>(), &DetectTap::HandlePress);
  watch(GetComponent<kv::ReleaseGesture>(), &DetectTap::HandleRelease);
}

void DetectTap::OnDisable() {
  // The callbacks hold `this`, so they must not outlast the enabled cover.
  for (auto& [g, id] : subscriptions_) g->Unsubscribe(id);
  subscriptions_.clear();
}

void DetectTap::HandlePress() {
  if (FlowView* f = Flow()) f->StopInertia();
  ScaleUp();
}

void DetectTap::HandleRelease() { ScaleDown(); }

void DetectTap::ScaleUp() {
  // Both tweens drive the same scale, so either one is stopped before a new one starts.
  _tweenUp.Stop();
  _tweenDown.Stop();
  if (auto* tweens = world().service<kv::Tweens>())
    _tweenUp = tweens->ScaleTo(gameObject(), _origiginalScale * kv::Vec3(Scale, Scale, 1), Time).Ease(kv::Ease::kSpring);
}

void DetectTap::ScaleDown() {
  _tweenUp.Stop();
  _tweenDown.Stop();
  if (auto* tweens = world().service<kv::Tweens>())
    _tweenDown = tweens->ScaleTo(gameObject(), _origiginalScale, Time).Ease(kv::Ease::kSpring);
}

void DetectTap::HandleTap() {
  FlowView* f = Flow();
  if (!f || !f->butFlag) return;  // a level is already loading
  // Comes before the lock test, so a locked cover moves to the middle too and shows its marker.
  f->Flow(&gameObject());
  char* end = nullptr;
  const long k = std::strtol(gameObject().name().c_str(), &end, 10);
  if (gameObject().name().empty() || *end != '\0') {
    kv::Log("cover " + gameObject().name() + " is not named by its index");
    return;
  }
  f->detectFlag = true;
  // Set for a locked level as well; only the start below depends on the lock. A cover named "3"
  // selects level 4.
  Constant_Init::LevelSelection = static_cast<int32_t>(k) + 1;
  const auto& locks = FlowView::LockingArray;
  if (k + 1 < static_cast<long>(locks.size()) && locks[k + 1] == 0) {
    // Cleared before the level starts, so that further taps, drags and keys are ignored meanwhile.
    f->butFlag = false;
    Show(LoadingScreen, true);
    if (LoadingText) LoadingText->text = legacy::Current().Loading_Text;
    legacy::StartLevel(world(), static_cast<int>(k) + 1);
  }
}

// ---------------------------------------------------------------- DetectSimplePan

void DetectSimplePan::Reflect(kv::Fields<DetectSimplePan>& f) { f.Add("Threshold", &DetectSimplePan::Threshold); }

void DetectSimplePan::OnEnable() {
  pan_ = GetComponent<kv::SimplePanGesture>();
  if (pan_) subscription_ = pan_->Subscribe([this](kv::Gesture& g) { HandleSimplePanStateChanged(g); });
}

void DetectSimplePan::OnDisable() {
  if (pan_) pan_->Unsubscribe(subscription_);
  pan_ = nullptr;
}

void DetectSimplePan::HandleSimplePanStateChanged(kv::Gesture& g) {
  FlowView* flow = FlowView::instance;
  auto& pan = static_cast<kv::SimplePanGesture&>(g);
  if (!flow || !flow->butFlag) return;
  if (g.state == kv::kGestureBegan || g.state == kv::kGestureChanged) {
    if (g.state == kv::kGestureBegan) {
      // A running flick or move would otherwise work against the finger.
      flow->StopInertia();
      flow->StopMoves();
    }
    if (pan.localDeltaPosition != kv::Vec3(0, 0, 0)) flow->Flow(pan.localDeltaPosition.x);
  } else if (g.state == kv::kGestureRecognized) {
    // Half of the last shift of the touch centre. With Threshold 0.1, a shift of 0.3 gives 0.15
    // and a flick, while 0.1 gives 0.05 and the row settles on the closest cover.
    const float velocity = (pan.localTransformCenter.x - pan.previousLocalTransformCenter.x) * 0.5f;
    if (std::abs(velocity) > Threshold) flow->Inertia(velocity);
    else flow->Flow(flow->GetClosestIndex());
  }
}

KV_REGISTER_COMPONENT(FlowView)
KV_REGISTER_COMPONENT(DetectTap)
KV_REGISTER_COMPONENT(DetectSimplePan)

}  // namespace kelvane
