#pragma once
// The volumes the coming physics step looks at, each once, in the order of their proxies.

#include <algorithm>
#include <cstdint>
#include <vector>

namespace engine {

class SyncQueue {
 public:
  /// Makes room for proxies below `count`.
  void fit(std::size_t count) {
    if (queued_.size() < count) queued_.resize(count, 0);
  }

  /// Puts volume `id` in the queue, unless it is there already. One put while walk() runs
  /// waits for the next walk. (What a sync puts is a sibling on the same object, whose change
  /// put all of the object's volumes in the queue already: a later one is still in it.)
  void push(int id) {
    if (id < 0 || static_cast<std::size_t>(id) >= queued_.size() || queued_[id] != 0) return;
    queued_[static_cast<std::size_t>(id)] = 1;
    (walking_ ? next_ : queue_).push_back(id);
  }

  /// Calls `visit(id)` for every queued volume in the order of their proxies, and empties the
  /// queue.
  template <class Visit>
  void walk(Visit&& visit) {
    std::sort(queue_.begin(), queue_.end());
    walking_ = true;
    for (const int id : queue_) {
      queued_[static_cast<std::size_t>(id)] = 0;
      visit(id);
    }
    walking_ = false;
    queue_.swap(next_);
    next_.clear();
  }

 private:
  std::vector<int> queue_;            // volumes the next step looks at
  std::vector<std::uint8_t> queued_;  // by volume proxy: 1 while in queue_ or next_
  std::vector<int> next_;             // put while a walk is under way: for the next step
  bool walking_ = false;
};

}  // namespace engine
