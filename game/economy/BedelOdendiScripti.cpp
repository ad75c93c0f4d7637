/*
 * Watches a pay zone's label and, once it shows the paid-off text, records the purchase, announces
 * it and swaps the zone for the thing bought. The label text is the only signal from the zone, so
 * priceLabel(0) and kPaidOff must stay identical. At start the stored flag alone decides which of
 * the two is visible, with no event or pop.
 */
#include "game/economy/BedelOdendiScripti.h"

#include "engine/core/world.h"
#include "game/core/GameController.h"
#include "game/core/GameEvents.h"
#include "game/core/keys.h"
#include "game/economy/BedelOdemeScrit.h"
#include "game/economy/PayZonePrice.h"
#include "game/economy/ScalePulse.h"

namespace game {

namespace {

constexpr float kPopScale = 0.2f;
constexpr float kPopHalfDuration = 0.3f;

}  // namespace

void BedelOdendiScripti::onStart() {
  bought_.setKey(keys::bought(_makinePlayerPrefAdi));
  engine::Object* bought = object().child(0);
  engine::Object* zoneGroup = object().child(1);
  if (zoneGroup != nullptr) {
    // If a child on this path is missing, _bedelTexti keeps the value the scene gave it.
    if (engine::Object* canvas = zoneGroup->child(0)) {
      if (engine::Object* label = canvas->child(0))
        _bedelTexti = label->getComponent<engine::Text>();
    }
  }
  const bool boughtBefore = bought_.get(world().store()) == 1;
  if (bought != nullptr) bought->setActive(boughtBefore);
  if (zoneGroup != nullptr) zoneGroup->setActive(!boughtBefore);
}

void BedelOdendiScripti::onFrame() {
  if (!GameController::running(world())) return;
  // A zone bought before is done with; most are, late in the game, and the flag is cheaper to
  // read than the label.
  engine::Store& store = world().store();
  if (bought_.get(store) != 0) return;
  if (!_bedelTexti || _bedelTexti->text() != pay::kPaidOff) return;
  // Setting the flag makes the next frame return early, so the purchase is posted once.
  bought_.set(store, 1);
  engine::Object* const zoneGroup = object().child(1);
  const BedelOdemeScrit* zone =
      zoneGroup != nullptr ? zoneGroup->getComponentInChildren<BedelOdemeScrit>() : nullptr;
  // Without a zone component the event is still posted, from this object and with value 0.
  const engine::Object& paidAt = zone != nullptr ? zone->object() : object();
  GameEvent purchase = GameEvent::at(GameEventKind::ZoneBought, paidAt);
  purchase.value = zone != nullptr ? zone->_bedelDegeri : 0;
  purchase.zone = ZoneKind::Generic;
  purchase.name = object().name();
  postGameEvent(world(), purchase);
  if (engine::Object* bought = object().child(0)) {
    bought->setActive(true);
    scalePulse(*bought, kPopScale, kPopHalfDuration);
  }
  if (zoneGroup != nullptr) zoneGroup->setActive(false);
}

}  // namespace game
