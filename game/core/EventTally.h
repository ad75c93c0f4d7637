#pragma once
// The running totals that a run's figures are made of, counted from the game's events: what
// the run statistics and the economy trace both keep.

#include <array>
#include <cstddef>
#include <string>

#include "game/carry/ItemKinds.h"
#include "game/core/GameEvents.h"

namespace game {

struct EventTally {
  int earned = 0;
  int shoesSold = 0;
  int customersServed = 0;
  /// Deliveries by item kind number; entry 0 stays unused.
  std::array<int, kItemKindCount + 1> delivered{};

  /// Adds what `e` says to the totals; kinds that carry no total change nothing.
  void count(const GameEvent& e) {
    switch (e.kind) {
      case GameEventKind::BundleCollected: earned += e.value; break;
      case GameEventKind::ShoeSold: ++shoesSold; break;
      case GameEventKind::CustomerServed: ++customersServed; break;
      case GameEventKind::ItemDelivered:
        if (isItemKind(e.itemKind)) ++delivered[static_cast<std::size_t>(e.itemKind)];
        break;
      default: break;
    }
  }
};

/// A purchase as the summary names it: a truck trip by its truck's number, the rest by the
/// bought thing's name.
inline std::string purchaseName(const GameEvent& e) {
  return e.zone == ZoneKind::Truck ? "truck " + std::to_string(e.truck) : std::string(e.name);
}

}  // namespace game
