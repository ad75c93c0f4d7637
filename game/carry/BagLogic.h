#pragma once
// The bag that a character carries on its back: a column of bag slots (slot 0 at the bottom,
// each holding at most one item as its child), one list per item kind with the carried items
// in pickup order, and a count list whose length is the number of carried items.
//
// The player's bag (ObjeToplamaPlayer) and the workers' bags (WorkerEsyaToplama) run the same
// steps on differently named fields. Each component keeps those fields itself, under the names
// that the scene and other components use, and lends them to a BagLogic member; what differs
// between the two (when a pickup happens, whether a delivery logs) stays in the components.
//
// The occupied slots are meant to form an unbroken run from slot 0: a pickup fills the lowest
// empty slot and closeGaps() moves items down after a hand-over.

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/haptics.h"
#include "engine/tween.h"
#include "game/carry/ItemKinds.h"
#include "game/core/Slots.h"

namespace game {

/// Seconds an item handed over flies from the bag into its delivery slot.
inline constexpr float kHandOverFlight = 0.5f;

class BagLogic {
 public:
  using ObjectList = std::vector<engine::Ref<engine::Object>>;

  /// The owning component's fields that the bag reads and writes. They live in the component,
  /// which holds its BagLogic as a member and so outlives it.
  struct Fields {
    ObjectList& slots;
    ObjectList& templates;
    ObjectList& countList;
    /// Kind list of kind k at index k - 1.
    std::array<ObjectList*, kItemKindCount> kindLists;
    /// Kind number last resolved (-1 when no template matched) or last asked for.
    int& lastKind;
    float& deliveryTimer;
    /// Slot spacing last chosen by the layout pass.
    float& slotSpacing;
    /// Delivery slot last chosen.
    engine::Ref<engine::Object>& deliverySlot;
  };

  /// Whether a delivery attempt logs its search and pulses on finding a slot (the player's
  /// bag) or does neither (a worker's).
  enum class Delivery { Announced, Silent };

  explicit BagLogic(const Fields& fields) : f_(fields) {}

  /// Start-up: spacing, last kind and delivery timer to 0; the count list lists the occupied
  /// slots, slot 0 first. The kind lists are left as they are (items placed by the scene stay
  /// undeliverable).
  void start();

  /// The lowest-numbered empty bag slot, or null when the bag is full.
  engine::Object* lowestEmptySlot() const;

  /// Takes `item` into the lowest empty slot, if there is one: tags it "toplanamazlar", makes
  /// it the slot's child where it stands, jumps it onto the slot (power 1, 1 jump, 0.2 s; on
  /// landing `owner->StackDuzelt(item)` runs if both still exist), resolves and records its
  /// kind and gives a haptic pulse. The caller has checked the item's tag.
  template <class Owner>
  void pickUp(engine::Object& item, const engine::Ref<Owner>& owner);

  /// Resolves `item`'s kind into lastKind and, for a kind 1..14, appends the item to that
  /// kind's list and to the count list; other items are neither recorded nor counted.
  void resolveKind(engine::Object& item);

  /// A pickup jump has ended: snaps `item` to its parent's origin, upright, unscaled, then
  /// runs the layout pass. `item` may since have moved down the bag or been handed over.
  void land(engine::Object& item);

  /// Steadies every occupied slot's item (and slot 0's with it), stacks each occupied slot on
  /// the one below at a spacing chosen from the item below, and rebuilds the count list.
  void layOut();

  /// Moves every item that has an empty slot below it into the lowest empty slot. Slot heights
  /// are left for the next layout pass.
  void closeGaps();

  /// Hands the latest carried item of `kind` to `target`: a short jump and turn onto it as
  /// its child, out of every bag list; then closes the gap. Records `kind` as
  /// lastKind whether or not anything is carried of it.
  void handOver(int kind, engine::Object& target);

  /// A stay report of `other`: advances the delivery timer by the physics step and, when
  /// `other` is an input area and the timer has passed the delivery interval, restarts it and
  /// hands the area's kind over into the area's first free delivery slot (the children of its
  /// parent from the first delivery slot on).
  void deliver(engine::Object& other, Delivery mode);

  /// The kind list of `kind` (1..14).
  const ObjectList& kindList(int kind) const {
    return *f_.kindLists[static_cast<std::size_t>(kind - 1)];
  }

 private:
  engine::Object* slot(std::size_t index) const { return f_.slots[index].get(); }
  void rebuildCountList();
  // Tells the world's game events that `item` was taken (ItemPickedUp).
  void postPickedUp(const engine::Object& item);

  Fields f_;
};

template <class Owner>
void BagLogic::pickUp(engine::Object& item, const engine::Ref<Owner>& owner) {
  engine::Object* const target = lowestEmptySlot();
  if (target == nullptr) return;
  item.setTag(std::string(kTagToplanamazlar));
  // An item still flying onto its stacking point (a truck's unloading) would otherwise be
  // pulled back there by that flight after it has landed in the bag.
  item.world().tweens().killAll(item);
  item.setParent(target);
  item.world()
      .tweens()
      .jump(item, target->position(), 1.0f, 1, 0.2f)
      .onComplete([owner, landing = item.ref()] {
        Owner* const bag = owner.get();
        engine::Object* const landed = landing.get();
        if (bag != nullptr && landed != nullptr) bag->StackDuzelt(*landed);
      });
  resolveKind(item);
  postPickedUp(item);
  item.world().haptics().pulse();
}

}  // namespace game
