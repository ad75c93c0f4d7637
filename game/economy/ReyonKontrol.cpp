/*
 * Keeps the shelf's remaining price in the store and uses the price label as the signal to open.
 * Each token taken lowers the stored price and rewrites the label, and the frame tick then
 * compares the label's text, not the stored number, with the paid-off text. The stored opened flag
 * restores the shelf at the next start and limits the bought event to one post.
 */
#include "game/economy/ReyonKontrol.h"

#include "engine/core/world.h"
#include "game/core/GameEvents.h"
#include "game/core/keys.h"
#include "game/core/tags.h"
#include "game/economy/PayZonePrice.h"

namespace game {

const std::string& ReyonKontrol::priceKey() const {
  if (priceKey_.empty()) priceKey_ = keys::shelfPrice(_reyonAdi);
  return priceKey_;
}

int ReyonKontrol::remainingPrice() const { return world().store().getInt(priceKey()); }

void ReyonKontrol::showOpen(bool open) {
  if (_acilacakObje) _acilacakObje->setActive(open);
  if (_kapanacakObj) _kapanacakObj->setActive(!open);
  if (_expandMi && _kapanacakObj2) _kapanacakObj2->setActive(!open);
}

void ReyonKontrol::onStart() {
  engine::Store& store = world().store();
  openedKey_ = keys::shelfOpened(_reyonAdi);
  showOpen(store.getInt(openedKey_) == 1);
  const std::string initialised = keys::shelfPriceInitialised(_reyonAdi);
  // A stored price of 0 can mean paid off, so a separate flag tells whether the full price was
  // ever written.
  if (store.getInt(initialised) == 0) {
    store.setInt(initialised, 1);
    store.setInt(priceKey(), _reyonAcilisBedeli);
  }
  if (_reyonBedelText) _reyonBedelText->setText(pay::priceLabel(store.getInt(priceKey())));
}

void ReyonKontrol::onFrame() {
  if (!_reyonBedelText || _reyonBedelText->text() != pay::kPaidOff) return;
  showOpen(true);
  engine::Store& store = world().store();
  // The label stays at "$0": the shelf is bought on the first of these ticks only.
  const bool openedBefore = store.getInt(openedKey_) == 1;
  store.setInt(openedKey_, 1);
  if (!openedBefore) {
    GameEvent bought = GameEvent::at(GameEventKind::ZoneBought, object());
    bought.value = _reyonAcilisBedeli;
    bought.zone = ZoneKind::Shelf;
    bought.name = _reyonAdi;
    postGameEvent(world(), bought);
  }
}

void ReyonKontrol::BedelOdeUlen() {
  pay::takeTokenAndShow(world().store(), priceKey(), _reyonBedelText.get());
}

void ReyonKontrol::onTriggerEnter(engine::Object& other) {
  // A refused token must stay alive: its destruction is what TokenFlights reads as payment taken.
  if (!pay::isTokenToTake(other, world().store(), priceKey())) return;
  BedelOdeUlen();
  world().destroy(other);
}

}  // namespace game
