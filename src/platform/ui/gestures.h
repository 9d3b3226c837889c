// Touch gestures on objects or screen rectangles: tap, press, release and a
// simple one-finger pan. Fed by the touches of the input service and, when
// the mouse does not already play a touch, by the left mouse button.
//
// A gesture listens on its object's hit area: the object's legacy picture
// (GuiTexture), else the screen rectangle of its mesh as the main camera
// sees it, else `screenArea` (fractions of the screen). A pointer that
// comes down belongs to the frontmost object hit (pictures are in front of
// meshes, meshes nearer the camera in front of farther ones, plain screen
// areas behind everything); the gestures of that object and of its parents
// all see it. So a pan on a row of covers sees the touches that begin on the
// covers, and a tap on a cover only the touches that begin on that cover.
//
// States follow the usual gesture library values: possible 0, began 1,
// changed 2, recognized (ended) 3, failed 4, cancelled 5. Subscribers hear
// every change of state, and every move of a pan while it is changed.
//
//   auto* tap = cover->AddComponent<kv::TapGesture>();
//   tap->Subscribe([](kv::Gesture& g) { if (g.state == kv::kGestureRecognized) Open(); });
#pragma once

#include <functional>
#include <map>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/registry.h"

namespace kv {

class Input;

inline constexpr int kGesturePossible = 0;
inline constexpr int kGestureBegan = 1;
inline constexpr int kGestureChanged = 2;
inline constexpr int kGestureRecognized = 3;  // also "ended" for continuous gestures
inline constexpr int kGestureFailed = 4;
inline constexpr int kGestureCancelled = 5;

// One finger (or the mouse) as the gestures see it in a frame.
struct GesturePointer {
  int id = 0;  // touch finger id; the mouse is kMouseId
  Vec2 position{0, 0};  // screen pixels, bottom-left origin
  enum Phase { kDown, kMoved, kStill, kUp, kCancelled } phase = kDown;
  static constexpr int kMouseId = 1000;
};

// The pointers of this frame: the touches, else the left mouse button when
// it is not already playing touch 0.
std::vector<GesturePointer> FramePointers(Input& input);

class Gesture : public Component {
 public:
  using Handler = std::function<void(Gesture&)>;

  Vec4 screenArea{0, 0, 1, 1};  // fractions of the screen (x, y, w, h) when the object has no picture or mesh

  int state = kGesturePossible;
  int previousState = kGesturePossible;
  Vec2 screenPosition{0, 0};          // pixels: centre of the gesture's pointers now
  Vec2 previousScreenPosition{0, 0};  // pixels: the same one frame earlier

  // Handlers run on every change of state (and on each pan move).
  int Subscribe(Handler h);
  void Unsubscribe(int id);
  int pointerCount() const { return static_cast<int>(pointers_.size()); }

  // Whether a screen point lies on this gesture's object, and how far in
  // front it is (smaller = nearer; pictures -1, screen areas +infinity).
  bool HitTest(const Vec2& screenPoint, float* depth) const;
  // A screen point in the object's own frame: through the main camera onto
  // the object's local z = 0 plane for a mesh, else screen pixels.
  Vec3 ScreenToLocal(const Vec2& screenPoint) const;

  void Update() override;
  void OnDisable() override;

 protected:
  void SetState(int s);
  // Pointers that belong to this gesture, by id (position now).
  const std::map<int, Vec2>& pointers() const { return pointers_; }
  virtual void PointersDown(const std::vector<GesturePointer>& p) {}
  virtual void PointersMoved(const std::vector<GesturePointer>& p) {}
  virtual void PointersUp(const std::vector<GesturePointer>& p, bool cancelled) {}
  // Runs after the pointer callbacks of a frame in which the gesture's pointers moved or changed.
  virtual void FrameDone() {}
  Vec2 Centre() const;
  // Back to possible after a recognized, failed or cancelled state (next frame).
  bool resetPending_ = false;

 private:
  bool Owns(const GesturePointer& p);
  std::map<int, Vec2> pointers_;
  std::vector<std::pair<int, Handler>> handlers_;
  int nextHandler_ = 1;
};

// Recognized when a pointer comes down on the object and lifts on it again,
// soon enough and without moving far.
class TapGesture : public Gesture {
  KV_COMPONENT(TapGesture)
 public:
  float timeLimit = 0.6f;       // seconds (real time) between down and up
  float distanceLimit = 24.0f;  // pixels the pointer may wander
  static void Reflect(Fields<TapGesture>& f);

 protected:
  void PointersDown(const std::vector<GesturePointer>& p) override;
  void PointersMoved(const std::vector<GesturePointer>& p) override;
  void PointersUp(const std::vector<GesturePointer>& p, bool cancelled) override;

 private:
  Vec2 start_{0, 0};
  double startedAt_ = 0;
  bool tracking_ = false;
};

// Recognized as soon as the first pointer comes down on the object.
class PressGesture : public Gesture {
  KV_COMPONENT(PressGesture)
 public:
  static void Reflect(Fields<PressGesture>& f);

 protected:
  void PointersDown(const std::vector<GesturePointer>& p) override;
};

// Recognized when the last pointer that came down on the object lifts,
// wherever it is then.
class ReleaseGesture : public Gesture {
  KV_COMPONENT(ReleaseGesture)
 public:
  static void Reflect(Fields<ReleaseGesture>& f);

 protected:
  void PointersUp(const std::vector<GesturePointer>& p, bool cancelled) override;
};

// A drag: began once the pointers' centre moved `movementThreshold` pixels,
// changed on every later move, recognized (ended) when the last pointer lifts.
// Positions are reported in the object's own frame (ScreenToLocal).
class SimplePanGesture : public Gesture {
  KV_COMPONENT(SimplePanGesture)
 public:
  float movementThreshold = 8.0f;  // pixels before the pan begins
  Vec3 localDeltaPosition{0, 0, 0};                // movement of the centre this frame, object frame
  Vec3 localTransformCenter{0, 0, 0};              // the centre now, object frame
  Vec3 previousLocalTransformCenter{0, 0, 0};      // the centre one frame earlier, object frame
  static void Reflect(Fields<SimplePanGesture>& f);

 protected:
  void PointersDown(const std::vector<GesturePointer>& p) override;
  void PointersMoved(const std::vector<GesturePointer>& p) override;
  void PointersUp(const std::vector<GesturePointer>& p, bool cancelled) override;
  void FrameDone() override;

 private:
  Vec2 start_{0, 0};
  Vec3 lastLocal_{0, 0, 0};
  bool moved_ = false;
};

}  // namespace kv
