#pragma once
// What the autoplay bot sees of the world, as a player sees the screen: where the character
// stands and what it carries, which input areas are open and have room for which kind, what
// waits on the trucks' stacking points and the machines' output rows, the pay zones and the
// prices on their labels, the trucks, and the money bundles shown beside the desks.
//
// The view is the bot's only reader of the world: the bot asks it named questions and never
// touches a component itself, so what the bot may know stays in one file. Things are told
// apart by the components they carry (a pay zone's component, a truck's, an area's), never
// by object names, so a renamed object in a level changes nothing.
//
// The places are found once, when the view is made (the scene's trucks, machines, areas,
// zones and piles exist from the start; only items, tokens and customers come and go); what
// they hold is read anew on every question.

#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/world.h"
#include "engine/physics/volume.h"
#include "engine/ui/button.h"
#include "game/carry/ObjeToplamaPlayer.h"
#include "game/economy/BedelOdemeScrit.h"
#include "game/economy/ReyonKontrol.h"
#include "game/production/KamyonTetikleme.h"
#include "game/production/MakineGirisStackAlanlariKontrol.h"
#include "game/production/PresinCalismasi.h"

namespace app {

enum class PayZoneKind { Generic, Shelf, Truck };

/// A pay zone on screen: its trigger object, what kind it is and the price its label shows.
struct PayZoneView {
  engine::Object* zone = nullptr;
  PayZoneKind kind = PayZoneKind::Generic;
  int price = 0;
};

/// A truck zone as it shows: its number, whether it is on the floor, and what its signs and
/// the truck tell (away on a trip, unloading, the full sign, taking money).
struct TruckView {
  engine::Object* zone = nullptr;
  int number = 0;
  /// Active, with its trigger volume working.
  bool shown = false;
  /// On a trip: set off and not yet done unloading.
  bool away = false;
  bool unloading = false;
  /// Its stacking points are full.
  bool full = false;
  /// Its zone takes money tokens.
  bool takesTokens = false;
};

/// The price on a label reading "$" and a whole number; none for anything else ("...").
std::optional<int> priceOnLabel(std::string_view text);

class BotView {
 public:
  /// Finds the player, its bag and trigger volume, and every truck, machine output row, input
  /// area, pay zone and money pile of the scene. The world must outlive the view.
  explicit BotView(engine::World& world);

  /// True when the scene has a player (tagged "Player") with a bag.
  bool hasPlayer() const { return static_cast<bool>(player_) && static_cast<bool>(bag_); }
  engine::Object* player() const { return player_.get(); }
  engine::Vec3 playerPosition() const;
  /// How far the player's trigger volume reaches from its centre across the floor.
  float reach() const { return reach_; }

  /// The game runs (the start button has been tapped).
  bool gameRunning() const;
  /// The tutorial holds the character still while it shows the camera something.
  bool heldStill() const;
  /// The button on the tap-to-start panel that starts the game, when it is there; for scenes
  /// whose start button is not found by its usual name.
  engine::Button* startPanelButton() const;
  /// The stored balance ("Money"), the number the money label shows.
  int storedMoney() const;

  int freeBagSlots() const;
  /// Carried items of kind `kind` (1..14) that a delivery can hand over.
  int carried(int kind) const;
  int carriedTotal() const;
  /// Kind number (1..14) of an item, told by the bag's kind templates; 0 when none matches.
  int kindOf(const engine::Object& item) const;
  /// The item still waits to be picked up: collectable and shown.
  static bool collectable(const engine::Object& item);

  /// Calls f(area, kind) for every open input area (see areaOpen), in scene order.
  template <class F>
  void forEachOpenArea(F&& f) const {
    for (const auto& ref : areas_) {
      const game::MakineGirisStackAlanlariKontrol* area = ref.get();
      if (area != nullptr && isOpen(*area)) f(area->object(), area->_stacklenecekObjeNumarasi);
    }
  }
  /// The object is an input area that is on the floor now (bought, shown) with its trigger
  /// volume working.
  static bool areaOpen(const engine::Object& area);
  /// Delivery slots of the area's container with nothing in them; 0 for anything else.
  static int freeSlots(const engine::Object& area);
  /// Free delivery slots over every open area that takes `kind`.
  int room(int kind) const;
  /// Whether items of `kind` can end up sold now: a shoe with an open shelf for it, or a
  /// material that an open area feeds to a machine whose product can.
  bool leadsToSale(int kind) const;

  /// Calls f(item, kind) for every collectable item on a stacking point or an output slot.
  template <class F>
  void forEachWaitingItem(F&& f) const {
    for (const engine::Ref<engine::Object>& spot : spots_) {
      engine::Object* item = waitingItemAt(spot.get());
      if (item != nullptr) f(*item, kindOf(*item));
    }
  }

  /// Every truck zone of the scene, in scene order, into `out` (cleared first).
  void trucks(std::vector<TruckView>& out) const;
  /// The truck zone on `zone`; none when it is not one.
  static std::optional<TruckView> truck(const engine::Object& zone);
  /// Collectable items on the stacking points of the truck zone `zone`.
  int waitingAt(const engine::Object& zone) const;
  /// The kind the truck of `zone` carries; 0 when its template matches no kind.
  int kindCarriedBy(const engine::Object& zone) const;

  /// Every pay zone shown now whose label shows a price, into `out` (cleared first).
  void payZones(std::vector<PayZoneView>& out) const;

  /// Calls f(bundle) for every money bundle shown in a pile.
  template <class F>
  void forEachBundle(F&& f) const {
    for (const engine::Ref<engine::Object>& bundle : bundles_) {
      engine::Object* b = bundle.get();
      if (b != nullptr && b->activeInHierarchy()) f(*b);
    }
  }
  /// The bundle is shown in its pile.
  static bool bundleShown(const engine::Object& bundle) { return bundle.activeInHierarchy(); }

  /// The first enabled trigger volume of `object`, or null.
  static const engine::Volume* triggerOf(const engine::Object& object);
  /// Where `object`'s trigger volume is centred in the world (the object's position without
  /// one). Remembers the last object asked about: the bot asks about its goal's target on
  /// every frame, and it seldom moves.
  engine::Vec3 centerOf(const engine::Object& object);
  /// Distance across the floor from `point` to the footprint of `object`'s trigger volume:
  /// negative inside, by how far the nearest edge is. Without a volume, from its position.
  static float footprintDistance(const engine::Object& object, const engine::Vec3& point);

 private:
  // An input area and the machine that takes its items (none for a shelf).
  struct Feed {
    engine::Ref<game::MakineGirisStackAlanlariKontrol> area;
    engine::Ref<game::PresinCalismasi> machine;
  };
  // What centerOf worked out last: for this object, this trigger volume of it (null for
  // none) and the object's world version then.
  struct CenterSeen {
    engine::Ref<engine::Object> object;
    const engine::Volume* volume = nullptr;
    engine::Vec3 volumeCenter{0.0f};
    std::uint32_t version = 0;
    engine::Vec3 center{0.0f};
  };

  static bool isOpen(const game::MakineGirisStackAlanlariKontrol& area);
  static int freeSlots(const game::MakineGirisStackAlanlariKontrol& area);
  static engine::Object* waitingItemAt(const engine::Object* spot);
  bool leadsToSale(int kind, int depth) const;
  const std::vector<engine::Ref<engine::Object>>* kindList(int kind) const;

  engine::World& world_;
  engine::Ref<engine::Object> player_;
  engine::Ref<game::ObjeToplamaPlayer> bag_;
  float reach_ = 0.5f;
  std::vector<engine::Ref<game::MakineGirisStackAlanlariKontrol>> areas_;
  std::vector<Feed> feeds_;
  std::vector<engine::Ref<game::KamyonTetikleme>> trucks_;
  std::vector<engine::Ref<game::BedelOdemeScrit>> genericZones_;
  std::vector<engine::Ref<game::ReyonKontrol>> shelfZones_;
  // Truck stacking points and machine output slots: where collectable items wait.
  std::vector<engine::Ref<engine::Object>> spots_;
  std::vector<engine::Ref<engine::Object>> bundles_;
  CenterSeen centerSeen_;
};

}  // namespace app
