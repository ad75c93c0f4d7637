#pragma once
// Counts what a run achieved from the game's events (game/core/GameEvents.h): money collected,
// shoes sold and customers served, items handed into input areas by kind, and every purchase
// with the game second it happened; and, after every frame, the lowest "Money" seen. It
// changes nothing in the world.
//
// It hears the events from the moment it is made, so what the save restored (items in input
// areas, things bought in earlier runs) is not counted: nothing restored is posted.

#include <array>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/events.h"
#include "game/carry/ItemKinds.h"
#include "game/core/EventTally.h"
#include "game/core/GameEvents.h"
#include "game/core/StoredInt.h"

namespace app {

class RunStats {
 public:
  struct Purchase {
    /// The bought group's name (generic zone), the shelf zone's price key, or "truck N".
    std::string name;
    /// "generic", "shelf" or "truck": the kind of pay zone it was bought in.
    std::string zone;
    double second = 0.0;
  };

  /// Listens to `world`'s game events; the world must outlive the stats.
  explicit RunStats(engine::World& world);
  ~RunStats();
  RunStats(const RunStats&) = delete;
  RunStats& operator=(const RunStats&) = delete;

  /// Reads "Money"; call after every world.frame().
  void observe();

  /// Money collected from the piles.
  int earned() const { return tally_.earned; }
  /// Customers whose payment at a desk has begun.
  int shoesSold() const { return tally_.shoesSold; }
  /// Customers who paid and have left the shop.
  int customersServed() const { return tally_.customersServed; }
  /// Items handed from a bag into an input area, by kind number (index 1..14).
  const std::array<int, game::kItemKindCount + 1>& delivered() const { return tally_.delivered; }
  const std::vector<Purchase>& bought() const { return bought_; }
  /// The lowest "Money" seen after a frame, and whether every value seen was a multiple of 10.
  int lowestMoney() const { return lowestMoney_; }
  bool moneyAlwaysInTens() const { return moneyInTens_; }

  /// The counters above as the summary shows them.
  nlohmann::json toJson() const;

 private:
  void hear(const game::GameEvent& event);

  engine::World& world_;
  engine::Subscription subscription_;
  game::StoredInt money_;
  game::EventTally tally_;
  std::vector<Purchase> bought_;
  int lowestMoney_ = 0;
  bool moneyInTens_ = true;
};

}  // namespace app
