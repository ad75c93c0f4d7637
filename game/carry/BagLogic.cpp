/*
 * Moves items between a column of bag slots and delivery slots by reparenting them and tweening
 * them into place. A pickup goes through resolveKind, and the end of its jump through land to
 * layOut; a stay report goes through deliver to handOver, which ends in closeGaps. The kind lists
 * decide what can be handed over, while the count list is adjusted on the way and rebuilt from the
 * slots by start and layOut.
 */
#include "game/carry/BagLogic.h"

#include "engine/log.h"
#include "game/core/GameEvents.h"
#include "game/production/MakineGirisStackAlanlariKontrol.h"

namespace game {

namespace {

constexpr float kMaterialSpacing = 0.2f;
constexpr float kShoeSpacing = 0.9f;
constexpr float kSteadyDuration = 0.01f;
constexpr float kDeliveryInterval = 0.1f;
// The search for a delivery slot skips children 0 and 1 of the area's parent.
constexpr std::size_t kFirstDeliverySlot = 2;

}  // namespace

void BagLogic::start() {
  f_.slotSpacing = 0.0f;
  f_.lastKind = 0;
  f_.deliveryTimer = 0.0f;
  rebuildCountList();
}

engine::Object* BagLogic::lowestEmptySlot() const {
  for (std::size_t i = 0; i < f_.slots.size(); ++i) {
    if (isFreeSlot(slot(i))) return slot(i);
  }
  return nullptr;
}

void BagLogic::resolveKind(engine::Object& item) {
  const int index = kindTemplateIndex(f_.templates, item);
  // Template index 0 gives kind 1 and index 13 gives kind 14; an index of 14 or more would give a
  // number that isItemKind turns away below.
  f_.lastKind = index >= 0 ? index + 1 : -1;
  if (!isItemKind(f_.lastKind)) return;
  f_.kindLists[static_cast<std::size_t>(f_.lastKind - 1)]->push_back(item.ref());
  f_.countList.push_back(item.ref());
}

void BagLogic::postPickedUp(const engine::Object& item) {
  GameEvent picked = GameEvent::at(GameEventKind::ItemPickedUp, item);
  // The count already includes this item, because pickUp calls resolveKind first; an item of no
  // known kind leaves it unchanged.
  picked.value = static_cast<int>(f_.countList.size());
  postGameEvent(item.world(), picked);
}

void BagLogic::land(engine::Object& item) {
  item.setLocalPosition(engine::Vec3(0.0f));
  item.setEulerAngles(engine::Vec3(0.0f));
  item.setLocalScale(engine::Vec3(1.0f));
  layOut();
}

void BagLogic::layOut() {
  engine::Object* const bottom =
      !f_.slots.empty() && slot(0) != nullptr ? slot(0)->child(0) : nullptr;
  // Runs from the bottom up because each height builds on the one just set below. With slot 0 at
  // height 0 holding a material and slot 1 a shoe, slot 1 goes to 0.2 and slot 2 to 0.2 + 0.9 =
  // 1.1. Slot 0 itself is never moved.
  for (std::size_t i = 1; i < f_.slots.size(); ++i) {
    engine::Object* const current = slot(i);
    if (!holdsItem(current)) continue;
    engine::Object& item = *current->child(0);
    engine::Tweens& tweens = item.world().tweens();
    if (bottom != nullptr) tweens.localRotate(*bottom, engine::Vec3(0.0f), kSteadyDuration);
    tweens.localRotate(item, engine::Vec3(0.0f), kSteadyDuration);
    if (bottom != nullptr) tweens.localMove(*bottom, engine::Vec3(0.0f), kSteadyDuration);
    tweens.localMove(item, engine::Vec3(0.0f), kSteadyDuration);

    const engine::Object* const below = slot(i - 1);
    if (below == nullptr) continue;
    if (const engine::Object* itemBelow = below->child(0)) {
      const int t = kindTemplateIndex(f_.templates, *itemBelow);
      // When the item below matches no template, the spacing chosen last stays in use.
      if (t >= 0) f_.slotSpacing = t >= kFirstShoeTemplate ? kShoeSpacing : kMaterialSpacing;
    }
    current->setLocalPosition({0.0f, below->localPosition().y + f_.slotSpacing, 0.0f});
  }
  rebuildCountList();
}

void BagLogic::closeGaps() {
  // Going upward lets one pass close the gap: with slot 1 emptied, the item of slot 2 drops to 1,
  // which frees slot 2 for the item of slot 3.
  for (std::size_t i = 1; i < f_.slots.size(); ++i) {
    engine::Object* const current = slot(i);
    if (!holdsItem(current) || !isFreeSlot(slot(i - 1))) continue;
    engine::Object& item = *current->child(0);
    item.setParent(lowestEmptySlot());
    item.setLocalPosition(engine::Vec3(0.0f));
    item.setEulerAngles(engine::Vec3(0.0f));
  }
}

void BagLogic::handOver(int kind, engine::Object& target) {
  f_.lastKind = kind;
  if (!isItemKind(kind)) return;
  ObjectList& list = *f_.kindLists[static_cast<std::size_t>(kind - 1)];
  // An entry whose item was destroyed while carried has nothing left to hand over.
  while (!list.empty() && !list.back()) list.pop_back();
  if (list.empty()) return;

  engine::Object& item = *list.back();
  item.setParent(nullptr);
  engine::Tweens& tweens = item.world().tweens();
  tweens.jump(item, target.position(), 3.0f, 1, kHandOverFlight);
  tweens.rotate(item, engine::Vec3(0.0f), kHandOverFlight);
  item.setParent(&target);
  // Removes only the list entry; `item` refers to the object itself and stays usable below.
  list.pop_back();
  // Only the length matters here: the entry dropped may stand for another item, and the next
  // layout pass lists the occupied slots afresh.
  if (!f_.countList.empty()) f_.countList.pop_back();
  GameEvent delivered = GameEvent::at(GameEventKind::ItemDelivered, target);
  delivered.itemKind = kind;
  delivered.place = isShoeKind(kind) ? DeliveryPlace::Shelf : DeliveryPlace::MachineInput;
  postGameEvent(item.world(), delivered);
  closeGaps();
}

void BagLogic::deliver(engine::Object& other, Delivery mode) {
  // Time is added for each report, whatever `other` is, so touching several objects in one step
  // advances the timer several times.
  f_.deliveryTimer += other.world().deltaTime();
  if (!other.compareTag(kTagGirisAlani) || !(f_.deliveryTimer > kDeliveryInterval)) return;
  // Restarted before the search, so an attempt that finds no free slot also waits out the
  // interval.
  f_.deliveryTimer = 0.0f;
  const bool announced = mode == Delivery::Announced;
  engine::Log& log = other.world().log();
  if (announced) log.line("TESLIMAT ALANINDAYIM");

  const auto* area = other.getComponent<MakineGirisStackAlanlariKontrol>();
  if (area == nullptr) return;
  const int kind = area->_stacklenecekObjeNumarasi;

  engine::Object* chosen = nullptr;
  if (const engine::Object* container = other.parent()) {
    for (std::size_t i = kFirstDeliverySlot; i < container->childCount(); ++i) {
      if (announced) log.line("TESLIMAT NOKTASI ARIYORUM");
      if (isFreeSlot(container->child(i))) {
        chosen = container->child(i);
        break;
      }
      if (announced) log.line("TESLIMAT NOKTASI BULAMADIM");
    }
  }
  if (chosen == nullptr) return;

  if (announced) log.line("TESLIMAT NOKTASI BULDUM");
  f_.deliverySlot = chosen->ref();
  if (announced) other.world().haptics().pulse();
  handOver(kind, *chosen);
}

// Stores the slots, whereas resolveKind appends the items themselves, so readers can rely on the
// length but not on what an entry points to.
void BagLogic::rebuildCountList() {
  f_.countList.clear();
  for (std::size_t i = 0; i < f_.slots.size(); ++i) {
    if (holdsItem(slot(i))) f_.countList.push_back(slot(i)->ref());
  }
}

}  // namespace game
