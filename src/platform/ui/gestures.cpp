/*
 * Turns the touches or left mouse button of a frame into gesture states that subscribers hear
 * about. A gesture's Update collects the frame's pointers, keeps those it owns and passes them to
 * the subclass hooks in the order down, moved, up, cancelled, then FrameDone. Ownership is settled
 * when a pointer comes down, through a per-frame cache of the frontmost object, and is then
 * remembered by pointer id. The hooks judge time and distance and call SetState, which runs the
 * handlers at once. The pointer map is updated before each hook runs, so hooks can rely on
 * pointerCount() and Centre().
 */
#include "platform/ui/gestures.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/graphics/components.h"
#include "platform/graphics/graphics.h"
#include "platform/input/input.h"
#include "platform/ui/legacy_gui.h"

namespace kv {

// Touches win: while there is one, the mouse is not read at all. A held mouse button is reported
// as kMoved even when it rests, and Gesture::Update drops it if the position is unchanged.
std::vector<GesturePointer> FramePointers(Input& in) {
  std::vector<GesturePointer> out;
  if (in.touchCount() > 0) {
    for (int i = 0; i < in.touchCount(); ++i) {
      const Touch& t = in.GetTouch(i);
      GesturePointer p;
      p.id = t.fingerId;
      p.position = t.position;
      switch (t.phase) {
        case TouchPhase::kBegan: p.phase = GesturePointer::kDown; break;
        case TouchPhase::kMoved: p.phase = GesturePointer::kMoved; break;
        case TouchPhase::kStationary: p.phase = GesturePointer::kStill; break;
        case TouchPhase::kEnded: p.phase = GesturePointer::kUp; break;
        case TouchPhase::kCancelled: p.phase = GesturePointer::kCancelled; break;
      }
      out.push_back(p);
    }
    return out;
  }
  if (in.mouseActsAsTouch()) return out;  // the mouse already plays touch 0
  GesturePointer p;
  p.id = GesturePointer::kMouseId;
  p.position = in.mousePosition();
  const bool down = in.GetMouseButtonDown(0), up = in.GetMouseButtonUp(0);
  if (down) {
    p.phase = GesturePointer::kDown;
    out.push_back(p);
  }
  if (up) {
    p.phase = GesturePointer::kUp;
    out.push_back(p);
  } else if (!down && in.GetMouseButton(0)) {
    p.phase = GesturePointer::kMoved;
    out.push_back(p);
  }
  return out;
}

namespace {

constexpr float kBehindEverything = std::numeric_limits<float>::infinity();

// Which object a pointer that comes down in this frame belongs to. Worked
// out once per world, frame and pointer, for every gesture to share.
struct TargetCache {
  const World* world = nullptr;
  int64_t frame = -1;
  // By pointer id. A null entry is a result too: it records that nothing was hit, so the search is
  // not repeated.
  std::map<int, GameObject*> targets;
};
TargetCache& Cache() {
  static TargetCache cache;
  return cache;
}

// The first gesture to ask in a frame pays for the search over all gestures, and the others read
// the stored answer. A new frame number or another world empties the cache, because objects may
// have moved or gone since.
GameObject* TargetOf(World& world, const GesturePointer& p) {
  TargetCache& c = Cache();
  if (c.world != &world || c.frame != world.time().frameCount) {
    c.world = &world;
    c.frame = world.time().frameCount;
    c.targets.clear();
  }
  if (auto it = c.targets.find(p.id); it != c.targets.end()) return it->second;
  GameObject* best = nullptr;
  float bestDepth = kBehindEverything;
  // Needed besides bestDepth: a plain screen area has infinite depth, which is never less than the
  // infinite start value, so without this flag it could not be chosen. On equal depth the gesture
  // found first stays.
  bool any = false;
  for (Gesture* g : world.FindObjectsOfType<Gesture>()) {
    if (!g->isActiveAndEnabled()) continue;
    float depth = 0;
    if (!g->HitTest(p.position, &depth)) continue;
    if (!any || depth < bestDepth) {
      best = &g->gameObject();
      bestDepth = depth;
      any = true;
    }
  }
  c.targets[p.id] = best;
  return best;
}

// Lets a gesture on a parent own pointers that hit its children: with target cover inside row,
// this is true for both cover and row. A null target gives false.
bool IsSelfOrAncestor(const GameObject& self, GameObject* target) {
  for (Transform* t = target ? &target->transform() : nullptr; t; t = t->parent())
    if (&t->gameObject() == &self) return true;
  return false;
}

// A ray from the camera through a screen point.
bool ScreenRay(const Camera& cam, const Vec2& pt, render::Size size, Vec3* origin, Vec3* dir) {
  if (size.width <= 0 || size.height <= 0) return false;
  const render::Camera c = cam.ToRender();
  const float aspect = render::ViewportAspect(c, size);
  // Position inside the camera's viewport, 0 to 1. With a viewport from x 0.5 and width 0.5 on a
  // 1000 pixel screen, pixel 750 gives (0.75 - 0.5) / 0.5 = 0.5, the viewport's middle.
  const float u = (pt.x / static_cast<float>(size.width) - c.viewport.x) / c.viewport.w;
  const float v = (pt.y / static_cast<float>(size.height) - c.viewport.y) / c.viewport.h;
  // Half the height of the view at distance 1. At a 60 degree field of view it is about 0.577, so
  // v = 1 maps to y = 0.577 and v = 0.5 to y = 0.
  const float t = std::tan(c.fieldOfView * 0.5f * 3.14159265f / 180.0f);
  const Vec3 local((2 * u - 1) * t * aspect, (2 * v - 1) * t, 1.0f);
  *origin = c.position;
  *dir = glm::normalize(c.rotation * local);
  return true;
}

render::Size SizeOf(const World& world) {
  const Vec2 s = ScreenSize(world);
  return render::Size{static_cast<int>(s.x), static_cast<int>(s.y)};
}

}  // namespace

// The returned id is what Unsubscribe takes. Ids count up from 1 and are not handed out again
// after a removal.
int Gesture::Subscribe(Handler h) {
  handlers_.emplace_back(nextHandler_, std::move(h));
  return nextHandler_++;
}

// An unknown id does nothing. A handler removed while SetState is running can still get that
// round's call, since the round walks a copy.
void Gesture::Unsubscribe(int id) {
  std::erase_if(handlers_, [id](const auto& e) { return e.first == id; });
}

// Handlers run before this returns and see state and previousState already set. Setting the same
// state again still notifies, which is how a pan reports each move. An end state only marks the
// reset here; the next Update carries it out, so the end state stays readable until then.
void Gesture::SetState(int s) {
  previousState = state;
  state = s;
  if (s == kGestureRecognized || s == kGestureFailed || s == kGestureCancelled) resetPending_ = true;
  // A handler may unsubscribe itself (or others): walk a copy.
  const auto handlers = handlers_;
  for (const auto& [id, h] : handlers) h(*this);
}

// A disabled picture or mesh is passed over for the next kind of hit area. The depth pointer must
// not be null, and its value is meaningful only when the result is true.
bool Gesture::HitTest(const Vec2& pt, float* depth) const {
  const Vec2 screen = ScreenSize(world());
  if (auto* pic = GetComponent<GuiTexture>(); pic && pic->enabled()) {
    *depth = -1;
    return pic->HitTest(pt, screen);
  }
  if (auto* mesh = GetComponent<MeshRenderer>(); mesh && mesh->enabled()) {
    Camera* cam = Camera::main(world());
    if (!cam) return false;
    const render::Aabb box = mesh->WorldBounds();
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f, zMin = 1e30f;
    // The bits of i pick min or max per axis: i = 5 is max x, min y, max z. The hit area is the
    // screen rectangle around all eight projected corners, so it can be larger than the visible
    // shape.
    for (int i = 0; i < 8; ++i) {
      const Vec3 corner((i & 1) ? box.max.x : box.min.x, (i & 2) ? box.max.y : box.min.y,
                        (i & 4) ? box.max.z : box.min.z);
      const Vec3 s = cam->WorldToScreenPoint(corner, SizeOf(world()));
      // One such corner rules out the whole mesh, because its projection could not be used to
      // bound the rectangle.
      if (s.z <= 0) return false;  // behind the camera
      x0 = std::min(x0, s.x), x1 = std::max(x1, s.x), y0 = std::min(y0, s.y), y1 = std::max(y1, s.y);
      zMin = std::min(zMin, s.z);
    }
    *depth = zMin;
    return pt.x >= x0 && pt.x <= x1 && pt.y >= y0 && pt.y <= y1;
  }
  *depth = kBehindEverything;
  // Fractions become pixels: an area of (0.5, 0, 0.5, 1) on a 1280 x 720 screen covers x 640 to
  // 1280 over the full height.
  const float x = screenArea.x * screen.x, y = screenArea.y * screen.y;
  return pt.x >= x && pt.x <= x + screenArea.z * screen.x && pt.y >= y && pt.y <= y + screenArea.w * screen.y;
}

// Casts a ray through the point and meets it with the plane through the object's position, facing
// along its forward. An object without a GuiTexture takes this path whether or not it has a mesh.
// With no main camera or an empty screen the result is the raw pixel position.
Vec3 Gesture::ScreenToLocal(const Vec2& pt) const {
  if (GetComponent<GuiTexture>()) return Vec3(pt.x, pt.y, 0);
  Camera* cam = Camera::main(world());
  Vec3 origin, dir;
  if (!cam || !ScreenRay(*cam, pt, SizeOf(world()), &origin, &dir)) return Vec3(pt.x, pt.y, 0);
  const Vec3 n = transform().forward(), p0 = transform().position();
  const float den = glm::dot(dir, n);
  // The ray runs almost parallel to the plane, and dividing by den would give a huge or infinite
  // distance.
  if (std::abs(den) < 1e-6f) return Vec3(pt.x, pt.y, 0);
  const float t = glm::dot(p0 - origin, n) / den;
  return transform().InverseTransformPoint(origin + dir * t);
}

// With no pointers left it returns the last screenPosition, which avoids dividing by zero and
// keeps the place of the last lift.
Vec2 Gesture::Centre() const {
  if (pointers_.empty()) return screenPosition;
  Vec2 sum(0, 0);
  for (const auto& [id, pos] : pointers_) sum += pos;
  return sum / static_cast<float>(pointers_.size());
}

// A new pointer can be claimed only in its down phase, so one that came down elsewhere and slides
// onto the object is ignored. An owned pointer stays owned wherever it goes.
bool Gesture::Owns(const GesturePointer& p) {
  if (pointers_.count(p.id)) return true;
  return p.phase == GesturePointer::kDown && IsSelfOrAncestor(gameObject(), TargetOf(world(), p));
}

// The reset comes before the input check and before new pointers are handled, so a press in this
// frame starts from the possible state.
void Gesture::Update() {
  if (resetPending_) {
    resetPending_ = false;
    SetState(kGesturePossible);
  }
  Input* in = world().service<Input>();
  if (!in) return;
  std::vector<GesturePointer> down, moved, up, cancelled;
  for (const GesturePointer& p : FramePointers(*in)) {
    if (!Owns(p)) continue;
    switch (p.phase) {
      case GesturePointer::kDown: down.push_back(p); break;
      case GesturePointer::kMoved:
      case GesturePointer::kStill:
        // Compares with the stored position instead of trusting the phase, so a resting pointer
        // causes no callback. The entry exists, since Owns accepts these phases only for known
        // ids.
        if (pointers_[p.id] != p.position) moved.push_back(p);
        break;
      case GesturePointer::kUp: up.push_back(p); break;
      case GesturePointer::kCancelled: cancelled.push_back(p); break;
    }
  }
  if (down.empty() && moved.empty() && up.empty() && cancelled.empty()) return;
  previousScreenPosition = Centre();
  for (const auto& p : down) pointers_[p.id] = p.position;
  if (!down.empty()) {
    // All pointers are new, so the old centre belongs to an earlier touch. Starting from the new
    // one keeps the first difference at zero.
    if (pointers_.size() == down.size()) previousScreenPosition = Centre();
    screenPosition = Centre();
    PointersDown(down);
  }
  for (const auto& p : moved) pointers_[p.id] = p.position;
  if (!moved.empty()) {
    screenPosition = Centre();
    PointersMoved(moved);
  }
  for (const auto* list : {&up, &cancelled}) {
    if (list->empty()) continue;
    // The centre where the pointers lifted, then they are gone.
    for (const auto& p : *list) pointers_[p.id] = p.position;
    screenPosition = Centre();
    // Erased before the hook, so pointerCount() tells it how many fingers remain; zero means the
    // last one lifted.
    for (const auto& p : *list) pointers_.erase(p.id);
    PointersUp(*list, list == &cancelled);
  }
  FrameDone();
}

// Pointers are dropped first, so handlers of the cancel already see a count of zero. Only a
// running pan state is cancelled.
void Gesture::OnDisable() {
  pointers_.clear();
  if (state == kGestureBegan || state == kGestureChanged) SetState(kGestureCancelled);
}

// ---------------------------------------------------------------- tap

void TapGesture::Reflect(Fields<TapGesture>& f) {
  f.Add("screenArea", &TapGesture::screenArea)
      .Add("timeLimit", &TapGesture::timeLimit)
      .Add("distanceLimit", &TapGesture::distanceLimit);
}

void TapGesture::PointersDown(const std::vector<GesturePointer>& p) {
  if (tracking_) return;  // a second finger on a tap in progress changes nothing
  tracking_ = true;
  start_ = p.front().position;
  // Unscaled time keeps timeLimit in real seconds when the game's time is slowed or paused.
  startedAt_ = time().unscaledTime;
}

// Every finger is measured from the first one's start. From (100, 100) to (120, 115) is 25 pixels,
// over the default limit of 24, so the tap fails at once without waiting for the lift.
void TapGesture::PointersMoved(const std::vector<GesturePointer>& p) {
  if (!tracking_) return;
  for (const auto& q : p)
    if (glm::length(q.position - start_) > distanceLimit) {
      tracking_ = false;
      SetState(kGestureFailed);
      return;
    }
}

// Waits for the last finger, then judges only where and when that one lifted. After a failed move
// tracking_ is false, so the lift reports nothing more.
void TapGesture::PointersUp(const std::vector<GesturePointer>& p, bool cancelled) {
  if (!tracking_ || pointerCount() > 0) return;
  tracking_ = false;
  const GesturePointer& last = p.back();
  float depth = 0;
  const bool over = HitTest(last.position, &depth);
  const bool inTime = time().unscaledTime - startedAt_ <= timeLimit;
  const bool still = glm::length(last.position - start_) <= distanceLimit;
  SetState(!cancelled && over && inTime && still ? kGestureRecognized : kGestureFailed);
}
KV_REGISTER_COMPONENT(TapGesture)

// ---------------------------------------------------------------- press and release

void PressGesture::Reflect(Fields<PressGesture>& f) { f.Add("screenArea", &PressGesture::screenArea); }

void PressGesture::PointersDown(const std::vector<GesturePointer>& p) {
  // Equal counts mean no pointer was held before this frame. A second finger later gives a count
  // of 2 against a list of 1 and is ignored.
  if (pointerCount() == static_cast<int>(p.size())) SetState(kGestureRecognized);
}
KV_REGISTER_COMPONENT(PressGesture)

void ReleaseGesture::Reflect(Fields<ReleaseGesture>& f) { f.Add("screenArea", &ReleaseGesture::screenArea); }

void ReleaseGesture::PointersUp(const std::vector<GesturePointer>&, bool cancelled) {
  if (pointerCount() == 0) SetState(cancelled ? kGestureCancelled : kGestureRecognized);
}
KV_REGISTER_COMPONENT(ReleaseGesture)

// ---------------------------------------------------------------- simple pan

void SimplePanGesture::Reflect(Fields<SimplePanGesture>& f) {
  f.Add("screenArea", &SimplePanGesture::screenArea).Add("movementThreshold", &SimplePanGesture::movementThreshold);
}

void SimplePanGesture::PointersDown(const std::vector<GesturePointer>&) {
  if (state == kGestureBegan || state == kGestureChanged) {
    // Another finger joins: the centre jumps, so start measuring from it.
    lastLocal_ = ScreenToLocal(Centre());
    return;
  }
  start_ = Centre();
  lastLocal_ = ScreenToLocal(start_);
  localTransformCenter = previousLocalTransformCenter = lastLocal_;
  localDeltaPosition = Vec3(0, 0, 0);
}

void SimplePanGesture::PointersMoved(const std::vector<GesturePointer>&) { moved_ = true; }

void SimplePanGesture::PointersUp(const std::vector<GesturePointer>&, bool cancelled) {
  const bool active = state == kGestureBegan || state == kGestureChanged;
  if (pointerCount() > 0) {
    // The centre jumps to the remaining fingers; measuring anew from there keeps that jump out of
    // the next delta.
    if (active) lastLocal_ = ScreenToLocal(Centre());
    return;
  }
  if (!active) return;
  // Centre() would give the same point here; screenPosition holds where the last pointers lifted.
  // The final delta covers the way since the last report.
  const Vec3 now = ScreenToLocal(screenPosition);
  previousLocalTransformCenter = lastLocal_;
  localTransformCenter = now;
  localDeltaPosition = now - lastLocal_;
  moved_ = false;
  SetState(cancelled ? kGestureCancelled : kGestureRecognized);
}

// Reports at most one step per frame, after all pointer hooks. The threshold holds back only the
// start: with 8 pixels, a move of 5 is silent, while a running pan reports every move. The first
// delta covers the whole way since the press, including the threshold.
void SimplePanGesture::FrameDone() {
  if (!moved_) return;
  moved_ = false;
  const bool active = state == kGestureBegan || state == kGestureChanged;
  if (!active && glm::length(Centre() - start_) < movementThreshold) return;
  const Vec3 now = ScreenToLocal(Centre());
  previousLocalTransformCenter = lastLocal_;
  localTransformCenter = now;
  localDeltaPosition = now - lastLocal_;
  lastLocal_ = now;
  SetState(active ? kGestureChanged : kGestureBegan);
}
KV_REGISTER_COMPONENT(SimplePanGesture)

}  // namespace kv
