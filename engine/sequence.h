#pragma once
// Timed sequences: coroutines that run in steps separated by waits of game seconds.
//
//     engine::Sequence Lamp::Blink() {
//       object().setActive(true);
//       co_await engine::wait(3.0f);
//       object().setActive(false);
//     }
//     startSequence(Blink());
//
// A function returning Sequence does nothing until a component starts it. Started, it runs at
// once up to its first wait and then resumes in the world's frame step (before tweens). It
// belongs to the component that started it and ends, its frame destroyed and no more of its
// code run, when that component's object is destroyed, when the component stops its
// sequences, or when the world ends. `co_await other()` runs a nested sequence to its end
// for the same owner. An exception escaping a sequence is logged and ends that sequence.
// Parameters taken by reference are not copied into the coroutine: they must outlive it.

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "engine/core/service_order.h"
#include "engine/core/world.h"

namespace engine {

namespace detail {

// One started sequence, shared by it and the nested sequences it awaits.
struct SequenceRun {
  Component* owner = nullptr;
  // The owner's handle, to notice an owner freed without being reported (a sequence started
  // from its own onDestroy).
  HandleSlot* ownerHandle = nullptr;
  std::uint32_t ownerGeneration = 0;
  std::coroutine_handle<> root;  // null once the run has ended
  std::coroutine_handle<> leaf;  // the innermost suspended coroutine: the one to resume
  // The coroutine to run next within this step: a nested sequence just awaited, or the one
  // awaiting a sequence that just ended. Each suspension hands over here instead of resuming
  // the next coroutine itself, so the step is a loop and needs no tail call (WebAssembly
  // tail calls are too new for the phones the browser build serves).
  std::coroutine_handle<> next;
  double resumeAt = 0.0;
  bool executing = false;
  bool stopRequested = false;
  bool failed = false;
};

}  // namespace detail

/// The coroutine type of timed sequences. Owns its coroutine until a component starts it.
class [[nodiscard]] Sequence {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct FinalAwaiter {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Handle finished) noexcept;
    void await_resume() const noexcept {}
  };

  struct promise_type {
    detail::SequenceRun* run = nullptr;
    std::coroutine_handle<> continuation;

    Sequence get_return_object() noexcept { return Sequence(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() const noexcept { return {}; }
    FinalAwaiter final_suspend() const noexcept { return {}; }
    void return_void() const noexcept {}
    void unhandled_exception() noexcept;
  };

  struct Nested;

  Sequence() = default;
  Sequence(Sequence&& other) noexcept : handle_(other.handle_) { other.handle_ = {}; }
  Sequence& operator=(Sequence&& other) noexcept;
  Sequence(const Sequence&) = delete;
  Sequence& operator=(const Sequence&) = delete;
  ~Sequence();

  /// `co_await child()` inside a sequence runs `child` to its end, then goes on.
  Nested operator co_await() && noexcept;

 private:
  friend class Sequences;
  explicit Sequence(Handle handle) : handle_(handle) {}
  Handle release() noexcept {
    const Handle h = handle_;
    handle_ = {};
    return h;
  }

  Handle handle_;
};

struct Sequence::Nested {
  Sequence child;

  bool await_ready() const noexcept { return !child.handle_; }
  void await_suspend(Handle parent) noexcept;
  void await_resume() const noexcept {}
};

inline Sequence::Nested Sequence::operator co_await() && noexcept {
  return Nested{std::move(*this)};
}

/// What `co_await engine::wait(s)` waits on: resumes in the first frame step at which the
/// world's time has reached the wait's start plus `seconds`.
struct SequenceWait {
  double seconds;

  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle waiting) const noexcept;
  void await_resume() const noexcept {}
};

/// Waits `seconds` of game time (scaled, paused with the game).
inline SequenceWait wait(float seconds) { return SequenceWait{seconds}; }
/// Waits until the next frame step.
inline SequenceWait nextFrame() { return SequenceWait{0.0}; }

/// The world's timed sequences (world.sequences()).
class Sequences final : public WorldService {
 public:
  explicit Sequences(World& world);
  ~Sequences() override;
  Sequences(const Sequences&) = delete;
  Sequences& operator=(const Sequences&) = delete;
  int order() const override { return service_order::kSequences; }
  void frameStep(float dt) override;
  void objectDestroyed(Object& object) override;

  /// Runs `sequence` for `owner` at once up to its first wait (Component::startSequence).
  void start(Component& owner, Sequence sequence);
  /// Ends every sequence `owner` started. One that is running its step right now (it stops
  /// itself) ends at its next wait.
  void stopAll(const Component& owner);
  /// Sequences started and not yet ended.
  std::size_t running() const { return running_; }

 private:
  void resume(detail::SequenceRun& run);
  void end(detail::SequenceRun& run);
  static bool ownerGone(const detail::SequenceRun& run);

  World& world_;
  // Runs have stable addresses (coroutines point at theirs); ended ones are reused.
  std::deque<detail::SequenceRun> runs_;
  std::vector<detail::SequenceRun*> free_;
  // Runs in start order. A run returns to free_ only when a pass drops it from here.
  std::vector<detail::SequenceRun*> order_;
  std::size_t running_ = 0;
};

}  // namespace engine
