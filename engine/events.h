#pragma once
// Events<E>: a world's channel of events of one type E. Whoever does a thing posts it; every
// listener hears it at once, inside the post, in the order they subscribed.
//
//   auto& channel = world.service<engine::Events<MyEvent>>();
//   const engine::Subscription s = channel.subscribe([](const MyEvent& e) { ... });
//   channel.post(MyEvent{...});   // calls every listener now
//   channel.unsubscribe(s);       // before whatever the listener captured goes
//
// Delivery is synchronous: a listener sees the world exactly as it stands at the post, which
// keeps runs deterministic (nothing waits for a later frame) and lets an event carry views
// into the world (a name, an object) that are valid for the length of the call. A post with no
// listener costs one test; a post allocates nothing, since listeners are kept inline and the
// event is passed by reference. A listener may post further events (they are delivered inside
// its call), but must not subscribe or unsubscribe while a post is under way.
//
// The engine knows no event type: the game declares its own (game/core/GameEvents.h).

#include <cstdint>
#include <vector>

#include "engine/core/assert.h"
#include "engine/core/inline_function.h"
#include "engine/core/service_order.h"
#include "engine/core/world.h"

namespace engine {

/// Names one listener of a channel, for unsubscribe().
struct Subscription {
  std::uint32_t id = 0;
};

template <class E>
class Events final : public WorldService {
 public:
  /// Captures must fit the inline buffer: a listener holds a pointer or two, not a copy of state.
  using Listener = InlineFunction<void(const E&), 32>;

  explicit Events(World& /*world*/) {}
  /// No step of its own: events go out when they are posted.
  int order() const override { return service_order::kStateOnly; }

  /// Adds a listener, heard after those already there.
  Subscription subscribe(Listener listener) {
    SF_ASSERT(posting_ == 0, "listeners are not added while an event is being delivered");
    listeners_.push_back({++lastId_, std::move(listener)});
    return {lastId_};
  }
  /// Removes the listener; an id already removed (or never given) is ignored.
  void unsubscribe(Subscription subscription) {
    SF_ASSERT(posting_ == 0, "listeners are not removed while an event is being delivered");
    std::erase_if(listeners_, [&](const Entry& e) { return e.id == subscription.id; });
  }
  /// Whether anyone listens: a poster may skip gathering what an event would carry.
  bool heard() const { return !listeners_.empty(); }

  /// Delivers `event` to every listener, now.
  void post(const E& event) {
    if (listeners_.empty()) return;
    ++posting_;
    for (Entry& entry : listeners_) entry.listener(event);
    --posting_;
  }

 private:
  struct Entry {
    std::uint32_t id;
    Listener listener;
  };
  std::vector<Entry> listeners_;
  std::uint32_t lastId_ = 0;
  int posting_ = 0;
};

}  // namespace engine
