#pragma once
// What happened in the game, as the components that did it tell it: the run statistics, the
// bot, sound and reward effects and an economy trace listen, and none of them has to work out
// from the scene's state what the game did.
//
// Reached through the world: world.service<game::GameEvents>(). subscribe() a listener taking
// `const GameEvent&`; it hears every event of that world from then on, synchronously, at the
// moment the component does the thing (engine/events.h). Posted only where the game acts, so
// an event is a fact of this run: nothing restored from a save is posted again.

#include <cstdint>
#include <string_view>

#include "engine/core/math.h"
#include "engine/events.h"

namespace engine {
class Object;
class World;
}  // namespace engine

namespace game {

enum class GameEventKind : std::uint8_t {
  /// The player took a money bundle from a desk's pile (its worth reaches "Money" a little
  /// later). `value`: the bundle's worth. `object`: the bundle.
  BundleCollected,
  /// A customer's payment at a cash desk began: one more bundle is to be shown on that desk's
  /// pile. `desk`: the desk's index among the spawner's desk points. `value`: the worth of the
  /// bundle the sale brings. `object`: the desk point.
  ShoeSold,
  /// A customer who paid left the shop at the exit. `object`: the customer.
  CustomerServed,
  /// A pay zone was paid off and what it guards was bought. `zone`, `name`, `value` (the full
  /// price), `truck` (for a truck zone). `object`: the pay zone.
  ZoneBought,
  /// A bag handed an item into an input area's delivery slot. `itemKind`, `place`. `object`:
  /// the delivery slot.
  ItemDelivered,
  /// A truck drove off: on a trip, paid or (truck 1) free, or truck 1 stepped into again
  /// while it unloads. `truck`. `object`: the truck zone.
  TruckDeparted,
  /// A bag took an item into its lowest free slot. `value`: how many items the bag holds now.
  /// `object`: the item.
  ItemPickedUp,
  /// A press came down on what its carrier holds. `object`: the press.
  PressStroke,
  /// A machine's animation started or stopped working. `value`: 1 started, 0 stopped.
  /// `object`: the machine.
  MachineRunning,
  /// The player threw a money token toward a pay zone. `value`: the token's worth. `object`:
  /// the zone.
  TokenThrown,
  /// A truck came back from its trip and starts unloading. `truck`. `object`: the truck zone.
  TruckArrived,
  /// The start button was tapped: the game runs. `object`: the UI controller.
  GameStarted,
};

/// The kind of pay zone a purchase was made in.
enum class ZoneKind : std::uint8_t {
  /// A pay zone under a bought-thing activation (a machine, a desk, an area).
  Generic,
  /// A shelf-opening zone.
  Shelf,
  /// A truck zone: the purchase is a truck trip.
  Truck,
};

/// The zone kind as the run's summary and trace write it: "generic", "shelf" or "truck".
constexpr const char* zoneKindName(ZoneKind zone) {
  switch (zone) {
    case ZoneKind::Generic: return "generic";
    case ZoneKind::Shelf: return "shelf";
    case ZoneKind::Truck: break;
  }
  return "truck";
}

/// Where a delivered item went.
enum class DeliveryPlace : std::uint8_t {
  /// A machine's input area (materials, raw or processed).
  MachineInput,
  /// A shelf's input area (shoes).
  Shelf,
};

struct GameEvent {
  /// An event of `kind` that happened to `where`, at its position; posting stamps the time.
  static GameEvent at(GameEventKind kind, const engine::Object& where);

  GameEventKind kind = GameEventKind::BundleCollected;
  /// Game seconds (World::time()) when it happened.
  double time = 0.0;
  /// Where in the world it happened: the position of `object`.
  engine::Vec3 position{0.0f};
  /// The object it happened at (see each kind); valid for the length of the call only.
  const engine::Object* object = nullptr;
  /// Money units: a bundle's worth, a sale's bundle, a zone's full price.
  int value = 0;
  /// ItemDelivered: the item kind number (1..14).
  int itemKind = 0;
  /// ShoeSold: the desk's index.
  int desk = 0;
  /// ZoneBought in a truck zone, TruckDeparted: the truck number.
  int truck = 0;
  /// ZoneBought.
  ZoneKind zone = ZoneKind::Generic;
  /// ItemDelivered.
  DeliveryPlace place = DeliveryPlace::MachineInput;
  /// ZoneBought: what the scene calls what was bought: the bought group's name (generic), the
  /// shelf zone's name `_reyonAdi` (shelf), the truck zone's object name (truck). Valid for
  /// the length of the call only.
  std::string_view name;
};

using GameEvents = engine::Events<GameEvent>;

/// Posts `event` to `world`'s game events, stamped with the world's time.
void postGameEvent(engine::World& world, GameEvent event);

}  // namespace game
