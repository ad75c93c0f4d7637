/*
 * Steps coroutines on behalf of components. Starting one moves its frame out of the Sequence
 * object into a reusable run and steps it at once; later steps come from frameStep when the run's
 * resumeAt is reached. Awaiters never resume each other: they set the run's `next` or `leaf`, and
 * the loop in resume() acts on that. Ending a run clears its root but leaves it in order_ until a
 * frameStep pass recycles it.
 */
#include "engine/sequence.h"

#include <exception>
#include <string>
#include <utility>

#include "engine/core/assert.h"

namespace engine {
namespace {

// Frame times summed in floats fall a hair short of round waits (3 s at 60 frames a second).
constexpr double kWaitEpsilon = 1e-5;

}  // namespace

Sequences& World::sequences() { return service<Sequences>(); }

Sequence& Sequence::operator=(Sequence&& other) noexcept {
  if (this != &other) {
    if (handle_) handle_.destroy();
    handle_ = other.handle_;
    other.handle_ = {};
  }
  return *this;
}

Sequence::~Sequence() {
  if (handle_) handle_.destroy();
}

void Sequence::FinalAwaiter::await_suspend(Handle finished) noexcept {
  const promise_type& p = finished.promise();
  // After a failure or stop request `next` stays empty, so the awaiting parent never continues and
  // resume() ends the whole run.
  if (p.continuation && !p.run->failed && !p.run->stopRequested) p.run->next = p.continuation;
}

void Sequence::promise_type::unhandled_exception() noexcept {
  std::string what = "unknown exception";
  try {
    throw;
  } catch (const std::exception& e) {
    what = e.what();
  } catch (...) {
  }
  run->failed = true;
  run->owner->world().log().line("sequence of " + run->owner->object().path() +
                                 " ended by an exception: " + what);
}

void Sequence::Nested::await_suspend(Handle parent) noexcept {
  promise_type& p = child.handle_.promise();
  // Sharing the parent's run makes a wait inside the child suspend the whole chain.
  p.run = parent.promise().run;
  p.continuation = parent;
  p.run->next = child.handle_;
}

void SequenceWait::await_suspend(Sequence::Handle waiting) const noexcept {
  detail::SequenceRun& run = *waiting.promise().run;
  run.leaf = waiting;
  // Counted from the current world time, so overshoot carries over: with 0.4 s frames, a 1 s wait
  // from 0 resumes at 1.2 and a second one is due at 2.2.
  run.resumeAt = run.owner->world().time() + seconds;
}

Sequences::Sequences(World& world) : world_(world) {}

Sequences::~Sequences() {
  for (std::size_t i = 0; i < order_.size(); ++i) {
    if (order_[i]->root) end(*order_[i]);
  }
}

void Sequences::start(Component& owner, Sequence sequence) {
  SF_ASSERT(&owner.world() == &world_, "a sequence runs in its owner's world");
  Sequence::Handle handle = sequence.release();
  if (!handle) return;
  detail::SequenceRun* run;
  if (!free_.empty()) {
    run = free_.back();
    free_.pop_back();
    SF_ASSERT(!run->root, "a free sequence run holds no coroutine");
  } else {
    run = &runs_.emplace_back();
  }
  *run = detail::SequenceRun{};
  run->owner = &owner;
  run->ownerHandle = owner.handleSlot();
  run->ownerGeneration = owner.handleSlot()->generation;
  run->root = handle;
  run->leaf = handle;
  handle.promise().run = run;
  // Listed before the first step, so a stopAll() made during that step finds the run.
  order_.push_back(run);
  ++running_;
  resume(*run);
}

void Sequences::resume(detail::SequenceRun& run) {
  SF_ASSERT(!run.executing, "a sequence is not resumed from inside itself");
  run.executing = true;
  // A step runs the leaf, then whatever each suspension handed on, until one waits or the
  // run's outermost sequence ends.
  run.next = run.leaf;
  while (run.next) std::exchange(run.next, {}).resume();
  run.executing = false;
  if (run.failed || run.stopRequested || run.root.done()) end(run);
}

void Sequences::end(detail::SequenceRun& run) {
  SF_ASSERT(run.root && !run.executing && running_ > 0,
            "a sequence ends once, and never from inside its own step");
  // The run is cleared before the frame is destroyed: destructors in the frame may call back into
  // this class and must find the run already ended.
  std::coroutine_handle<> root = run.root;
  run.root = {};
  run.leaf = {};
  run.next = {};
  run.owner = nullptr;
  --running_;
  // Destroying the root frame destroys the nested sequences it is awaiting with it.
  root.destroy();
}

void Sequences::stopAll(const Component& owner) {
  for (std::size_t i = 0; i < order_.size(); ++i) {
    detail::SequenceRun& run = *order_[i];
    if (!run.root || run.owner != &owner) continue;
    if (run.executing) {
      run.stopRequested = true;
    } else {
      end(run);
    }
  }
}

bool Sequences::ownerGone(const detail::SequenceRun& run) {
  return run.ownerHandle->generation != run.ownerGeneration;
}

void Sequences::objectDestroyed(Object& object) {
  for (std::size_t i = 0; i < order_.size(); ++i) {
    detail::SequenceRun& run = *order_[i];
    // ownerGone() is tested first because `owner` may dangle by then; only a live owner is
    // dereferenced.
    if (!run.root || (!ownerGone(run) && &run.owner->object() != &object)) continue;
    if (run.executing) {
      run.stopRequested = true;
    } else {
      end(run);
    }
  }
}

void Sequences::frameStep(float /*dt*/) {
  const double now = world_.time();
  // Runs started by a step are appended past `count`: they wait from the next frame step on.
  const std::size_t count = order_.size();
  std::size_t kept = 0;
  for (std::size_t i = 0; i < count; ++i) {
    detail::SequenceRun* run = order_[i];
    if (run->root && ownerGone(*run)) end(*run);
    if (!run->root) {
      free_.push_back(run);
      continue;
    }
    // Kept before it resumes, so a run ending in this step is recycled by the next pass.
    order_[kept++] = run;
    if (now + kWaitEpsilon >= run->resumeAt) resume(*run);
  }
  // Closes the gap but keeps new runs: if B of [A, B, C] has ended and C starts D, kept is 2,
  // count is 3, and [A, C, D] remains.
  order_.erase(order_.begin() + static_cast<std::ptrdiff_t>(kept),
               order_.begin() + static_cast<std::ptrdiff_t>(count));
}

}  // namespace engine
