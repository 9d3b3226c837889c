// Routines: C++20 coroutines owned by the component that starts them.
//
//   kv::Routine Blink() {
//     co_await kv::WaitForSeconds(0.5);       // game time
//     co_await kv::WaitForSecondsRealtime(1); // real time, ignores the time scale
//     co_await kv::NextFrame();
//     co_await kv::WaitUntil([&] { return ready; });
//     co_await OtherRoutine();                // runs it, resumes when it ends
//   }
//   StartCoroutine(Blink());
//
// A started routine runs at once up to its first wait. Waits resume in the
// routine phase of the first frame at or after the moment they end. A
// routine ends with its component, and stops when its object is deactivated.
#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace kv {

class Component;

// Shared state of a result some routine may wait for (an HTTP answer, ...).
class PendingState {
 public:
  virtual ~PendingState() = default;
  bool ready() const { return ready_; }

 protected:
  bool ready_ = false;
};

struct WaitState {
  enum class Kind { kNone, kGameTime, kRealTime, kFrame, kCondition, kRoutine, kPending };
  Kind kind = Kind::kNone;
  double until = 0;                      // seconds on the game or real clock
  int64_t frame = 0;                     // resume when frameCount > frame
  std::function<bool()> condition;       // resume when true
  uint64_t routine = 0;                  // resume when this routine has ended
  std::shared_ptr<PendingState> pending; // resume when ready
};

class Routine {
 public:
  struct promise_type {
    WaitState wait;
    Component* owner = nullptr;
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  ~Routine() {
    if (handle_) handle_.destroy();
  }
  Handle Release() { return std::exchange(handle_, {}); }
  bool valid() const { return static_cast<bool>(handle_); }

  // Awaiting a routine from another runs it as a child with the same owner.
  struct Awaiter;
  Awaiter operator co_await() &&;

 private:
  Handle handle_;
};

struct Routine::Awaiter {
  Routine child;
  uint64_t id = 0;
  bool await_ready() const noexcept { return false; }
  bool await_suspend(Handle parent);
  void await_resume() const noexcept {}
};

inline Routine::Awaiter Routine::operator co_await() && { return Awaiter{std::move(*this)}; }

// Handle to a started routine; 0 is none.
struct RoutineId {
  uint64_t value = 0;
  explicit operator bool() const { return value != 0; }
};

namespace detail {
// Fills in the wait of the suspending routine; defined with the scheduler.
void SetWait(Routine::Handle h, WaitState w);
double GameTimeNow();
double RealTimeNow();
int64_t FrameNow();
}  // namespace detail

struct WaitForSeconds {
  double seconds;  // of game (scaled) time
  explicit WaitForSeconds(double s) : seconds(s) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const {
    WaitState w;
    w.kind = WaitState::Kind::kGameTime;
    w.until = detail::GameTimeNow() + seconds;
    detail::SetWait(h, std::move(w));
  }
  void await_resume() const noexcept {}
};

struct WaitForSecondsRealtime {
  double seconds;  // of real (unscaled) time
  explicit WaitForSecondsRealtime(double s) : seconds(s) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const {
    WaitState w;
    w.kind = WaitState::Kind::kRealTime;
    w.until = detail::RealTimeNow() + seconds;
    detail::SetWait(h, std::move(w));
  }
  void await_resume() const noexcept {}
};

struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const {
    WaitState w;
    w.kind = WaitState::Kind::kFrame;
    w.frame = detail::FrameNow();
    detail::SetWait(h, std::move(w));
  }
  void await_resume() const noexcept {}
};

struct WaitUntil {
  std::function<bool()> condition;
  explicit WaitUntil(std::function<bool()> c) : condition(std::move(c)) {}
  bool await_ready() const { return condition(); }
  void await_suspend(Routine::Handle h) const {
    WaitState w;
    w.kind = WaitState::Kind::kCondition;
    w.condition = condition;
    detail::SetWait(h, std::move(w));
  }
  void await_resume() const noexcept {}
};

// A value that arrives later. The producer keeps a Pending<T> and calls Set;
// a routine does `T v = co_await pending;`.
template <class T>
class Pending {
 public:
  Pending() : state_(std::make_shared<State>()) {}
  void Set(T value) {
    state_->value = std::move(value);
    state_->MarkReady();
  }
  bool ready() const { return state_->ready(); }
  const T& value() const { return *state_->value; }

  bool await_ready() const noexcept { return state_->ready(); }
  void await_suspend(Routine::Handle h) const {
    WaitState w;
    w.kind = WaitState::Kind::kPending;
    w.pending = state_;
    detail::SetWait(h, std::move(w));
  }
  T await_resume() const { return *state_->value; }

 private:
  struct State : PendingState {
    std::optional<T> value;
    void MarkReady() { ready_ = true; }
  };
  std::shared_ptr<State> state_;
};

}  // namespace kv
