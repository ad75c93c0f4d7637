#pragma once
// Counts what a run achieved, by watching the world after every frame: money collected,
// shoes sold and customers served, items handed into input areas by kind, and every
// purchase with the game second it happened. It changes nothing in the world.
//
// What it watches is found once, when it is made: the money bundles of every pile, the bags
// of the player and the workers, the shelves' slots, the bought-thing activations,
// shelf-opening zones and trucks. Customers are picked up as they take their shoes from the
// shelves. The first observe() only notes how things stand (items restored from the save,
// things bought in earlier runs); changes after it are counted.

#include <array>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/world.h"
#include "game/carry/ItemKinds.h"
#include "game/carry/ObjeToplamaPlayer.h"
#include "game/carry/WorkerEsyaToplama.h"
#include "game/core/StoredInt.h"
#include "game/economy/BedelOdendiScripti.h"
#include "game/production/KamyonTetikleme.h"
#include "game/shop/ClientHareket.h"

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

  /// Finds what to watch in `world`, which must be built and must outlive the stats.
  explicit RunStats(engine::World& world);

  /// Looks at everything watched once; call after every world.frame().
  void observe();

  /// Money collected from the piles (10 per bundle touched).
  int earned() const { return bundlesCollected_ * kBundleValue; }
  /// Customers whose payment at a desk has begun.
  int shoesSold() const { return shoesSold_; }
  /// Customers who paid and have left the shop.
  int customersServed() const { return customersServed_; }
  /// Items handed from a bag into an input area, by kind number (index 1..14).
  const std::array<int, game::kItemKindCount + 1>& delivered() const { return delivered_; }
  const std::vector<Purchase>& bought() const { return bought_; }
  /// The lowest "Money" seen after a frame, and whether every value seen was a multiple of 10.
  int lowestMoney() const { return lowestMoney_; }
  bool moneyAlwaysInTens() const { return moneyInTens_; }

  /// The counters above as the summary shows them.
  nlohmann::json toJson() const;

 private:
  static constexpr int kBundleValue = 10;

  struct Bundle {
    engine::Ref<engine::Object> object;
    bool shown = false;
    std::uint32_t changes = 0;  // of its active flag, when last looked at
  };
  struct Slot {
    engine::Ref<engine::Object> slot;
    engine::Ref<engine::Object> item;
  };
  struct Carried {
    engine::Ref<engine::Object> item;
    int kind = 0;
  };
  // A bag and what it carried after the last frame; an item that has left its kind lists was
  // handed into an input area (a machine may have taken it on within the same frame).
  struct Bag {
    engine::Ref<game::ObjeToplamaPlayer> player;
    engine::Ref<game::WorkerEsyaToplama> worker;
    std::vector<Carried> carried;
  };
  struct Customer {
    engine::Ref<game::ClientHareket> customer;
    bool paid = false;
  };
  struct Unlock {
    game::StoredInt key;
    std::string name;
    std::string zone;
    bool done = false;
  };
  struct Truck {
    engine::Ref<game::KamyonTetikleme> truck;
    std::string name;
    bool away = false;
  };

  void noteCustomer(engine::Object& shoe);
  void watchBag(Bag& bag);
  // What the bag carries now is what it carried after the last frame, item for item and kind
  // for kind, in list order.
  static bool holdsWhatItHeld(const Bag& bag);

  engine::World& world_;
  bool baseline_ = true;
  game::StoredInt money_;
  std::vector<Bundle> bundles_;
  std::vector<Bag> bags_;
  std::vector<Slot> shelfSlots_;
  // The tree as the shelf slots were last looked at: until it changes, no slot can have
  // gained or lost its shoe.
  std::uint64_t shelvesSeenAt_ = 0;
  std::uint64_t bundlesSeenAt_ = 0;  // World::activationVersion() when the bundles were read
  // Reused every frame.
  std::vector<Carried> carriedNow_;
  std::vector<Customer> customers_;
  std::vector<Unlock> unlocks_;
  std::vector<Truck> trucks_;
  int bundlesCollected_ = 0;
  int shoesSold_ = 0;
  int customersServed_ = 0;
  std::array<int, game::kItemKindCount + 1> delivered_{};
  std::vector<Purchase> bought_;
  int lowestMoney_ = 0;
  bool moneyInTens_ = true;
};

}  // namespace app
