// The routine scheduler of the world.
#include <exception>

#include "platform/core/log.h"
#include "platform/core/world.h"

namespace kv {

// Once this returns, the coroutine goes to its final suspend point. Resume then sees it as done
// and wakes a waiting parent as after a normal end; the exception does not reach the parent.
void Routine::promise_type::unhandled_exception() {
  try {
    std::rethrow_exception(std::current_exception());
  } catch (const std::exception& e) {
    Log(std::string("routine ended by an exception: ") + e.what());
  } catch (...) {
    Log("routine ended by an exception");
  }
}

bool Routine::Awaiter::await_suspend(Handle parent) {
  World* w = World::Current();
  id = w->StartRoutine(parent.promise().owner, std::move(child)).value;
  // Returning false resumes the parent without suspending it. This also covers a child that
  // StartRoutine refused.
  if (!w->IsRoutineRunning(RoutineId{id})) return false;  // ended at once: carry on
  WaitState s;
  s.kind = WaitState::Kind::kRoutine;
  s.routine = id;
  // Set only after the child has had its first run. Were it set earlier, a child ending at once
  // would make Resume wake the parent while it is still inside this call.
  parent.promise().wait = std::move(s);
  return true;
}

namespace detail {
void SetWait(Routine::Handle h, WaitState w) { h.promise().wait = std::move(w); }
double GameTimeNow() { return World::Current() ? World::Current()->time().time : 0.0; }
double RealTimeNow() { return World::Current() ? World::Current()->time().realtimeSinceStartup : 0.0; }
int64_t FrameNow() { return World::Current() ? World::Current()->time().frameCount : 0; }
}  // namespace detail

RoutineId World::StartRoutine(Component* owner, Routine r) {
  // On either early return the Routine parameter still owns the coroutine frame and destroys it.
  if (!r.valid()) return {};
  if (!owner || owner->destroyed_ || !owner->object_->activeInHierarchy_) {
    Log("routine not started: its object is inactive or destroyed");
    return {};
  }
  RoutineEntry e;
  e.id = nextRoutineId_++;
  e.handle = r.Release();
  e.handle.promise().owner = owner;
  e.owner = owner;
  routines_.push_back(e);
  Resume(routines_.size() - 1);  // runs at once up to its first wait
  return RoutineId{e.id};
}

void World::Resume(size_t index) {
  RoutineEntry& e = routines_[index];
  const uint64_t id = e.id;
  Routine::Handle h = e.handle;
  // Clears the wait that has just ended; the next co_await writes a new one during the resume.
  h.promise().wait = WaitState{};
  const uint64_t outer = runningRoutine_;
  runningRoutine_ = id;
  h.resume();
  // Restores the outer id because resumes nest: a routine may start another while it runs. Back at
  // 0, no routine is running and CollectFinished may free frames.
  runningRoutine_ = outer;
  // The deque may have grown during the resume; references stay valid.
  if (!h.done()) return;
  routines_[index].finished = true;
  // A parent waiting for this routine carries on in the same frame.
  for (size_t i = 0; i < routines_.size(); ++i) {
    RoutineEntry& p = routines_[i];
    if (p.finished) continue;
    const WaitState& w = p.handle.promise().wait;
    if (w.kind == WaitState::Kind::kRoutine && w.routine == id) Resume(i);
  }
}

bool World::Ready(const RoutineEntry& e) const {
  const WaitState& w = e.handle.promise().wait;
  switch (w.kind) {
    case WaitState::Kind::kNone: return true;
    case WaitState::Kind::kGameTime: return time_.time + kTimeEpsilonForRoutines >= w.until;
    case WaitState::Kind::kRealTime: return time_.realtimeSinceStartup + kTimeEpsilonForRoutines >= w.until;
    case WaitState::Kind::kFrame: return time_.frameCount > w.frame;
    case WaitState::Kind::kCondition: return !w.condition || w.condition();
    // Resume wakes the parent of a child that ends by itself. This case catches a child that was
    // stopped, and an id already erased counts as ended too.
    case WaitState::Kind::kRoutine: return !IsRoutineRunning(RoutineId{w.routine});
    case WaitState::Kind::kPending: return !w.pending || w.pending->ready();
  }
  return true;
}

void World::ResumeRoutines() {
  ++phaseDepth_;
  // The count is taken before the loop, so routines started during this pass, which have already
  // run to their first wait, are not looked at until the next pass.
  const size_t n = routines_.size();
  for (size_t i = 0; i < n; ++i) {
    if (routines_[i].finished) continue;
    if (Ready(routines_[i])) Resume(i);
  }
  --phaseDepth_;
  CollectFinished();
}

void World::CollectFinished() {
  if (runningRoutine_ != 0) return;  // never free a frame that is still running
  for (auto it = routines_.begin(); it != routines_.end();) {
    if (it->finished) {
      it->handle.destroy();
      it = routines_.erase(it);
    } else {
      ++it;
    }
  }
}

void World::StopRoutine(RoutineId id) {
  for (auto& e : routines_)
    if (e.id == id.value) e.finished = true;
  // Within a frame the entry is only marked, since ResumeRoutines may be walking the deque by
  // index; its closing CollectFinished frees it.
  if (!inFrame_) CollectFinished();
}

void World::StopRoutines(const Component* owner) {
  bool any = false;
  for (auto& e : routines_)
    if (e.owner == owner && !e.finished) e.finished = any = true;
  if (any && !inFrame_) CollectFinished();
}

bool World::IsRoutineRunning(RoutineId id) const {
  for (const auto& e : routines_)
    if (e.id == id.value) return !e.finished;
  return false;
}

// Finished entries can linger until they are collected, so the size of the deque would count too
// many.
size_t World::routineCount() const {
  size_t n = 0;
  for (const auto& e : routines_) n += e.finished ? 0 : 1;
  return n;
}

}  // namespace kv
