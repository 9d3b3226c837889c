// Engine services that take part in the frame (physics, tweens, audio,
// rendering, input). Each gets the hooks it overrides, in the order below,
// in the order the services were added.
#pragma once

namespace kv {

class World;
class GameObject;

class Subsystem {
 public:
  virtual ~Subsystem() = default;
  virtual void BeginFrame(World&) {}              // before anything else in the frame (input polling)
  // One input step: before the callbacks of each fixed step, and once in a
  // frame that runs no fixed step (the game clock standing still behind a
  // pause or an alert, or a frame shorter than a step), where the fixed
  // steps would be. `time().inFixedStep` tells the two apart.
  virtual void InputStep(World&) {}
  virtual void FixedStep(World&, double dt) {}    // after the fixed callbacks: the physics step
  virtual void AfterUpdate(World&) {}             // after the frame callbacks (tweens)
  virtual void AfterLateUpdate(World&) {}         // after the late callbacks (sync to physics, audio)
  virtual void Visibility(World&) {}              // drive visible/invisible hooks
  virtual void Render(World&) {}
  virtual void EndFrame(World&) {}                // after the destroy sweep and scene loads
  virtual void OnObjectDestroyed(World&, GameObject&) {}  // during the sweep, after the destroy callbacks
  virtual void SceneLoaded(World&) {}             // a scene load has made its objects live

  // True when this service reads `other` in a frame hook they share, so
  // `other` must come first. World::AddSubsystem stops the program, naming
  // both, when a service is added after one that reads it.
  virtual bool RunsAfter(const Subsystem& other) const { return false; }
};

}  // namespace kv
