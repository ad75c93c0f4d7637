#pragma once
// Keeps a copy of every game event a world posts while it lives, for tests to look at.

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "game/core/GameEvents.h"

namespace game::events_test {

/// A GameEvent whose name is kept, since the posted one's is valid only during the post.
struct Heard {
  GameEvent event;
  std::string name;
};

class EventLog {
 public:
  /// Keeps every event but those of the `ignored` kinds (what a test is not about, such as
  /// the moments that only make a sound).
  explicit EventLog(engine::World& world, std::initializer_list<GameEventKind> ignored = {})
      : world_(world), ignored_(ignored) {
    subscription_ = world.service<GameEvents>().subscribe([this](const GameEvent& e) {
      if (std::find(ignored_.begin(), ignored_.end(), e.kind) != ignored_.end()) return;
      heard_.push_back({e, std::string(e.name)});
      heard_.back().event.name = {};
    });
  }
  ~EventLog() { world_.service<GameEvents>().unsubscribe(subscription_); }
  EventLog(const EventLog&) = delete;
  EventLog& operator=(const EventLog&) = delete;

  /// Every event heard, in order.
  const std::vector<Heard>& all() const { return heard_; }
  /// The events of one kind, in order.
  std::vector<Heard> of(GameEventKind kind) const {
    std::vector<Heard> out;
    for (const Heard& h : heard_) {
      if (h.event.kind == kind) out.push_back(h);
    }
    return out;
  }

 private:
  engine::World& world_;
  std::vector<GameEventKind> ignored_;
  engine::Subscription subscription_;
  std::vector<Heard> heard_;
};

}  // namespace game::events_test
