/*
 * Keeps a pay zone's remaining price in the progress store, so partial payment outlasts the run,
 * and redraws the label after each token taken.
 */
#include "game/economy/BedelOdemeScrit.h"

#include "engine/core/world.h"
#include "game/core/keys.h"
#include "game/core/tags.h"
#include "game/economy/PayZonePrice.h"

namespace game {

const std::string& BedelOdemeScrit::priceKey() const {
  if (priceKey_.empty()) priceKey_ = keys::zonePrice(_bedelTextiPlayerPrefAdi);
  return priceKey_;
}

int BedelOdemeScrit::remainingPrice() const { return world().store().getInt(priceKey()); }

void BedelOdemeScrit::onStart() {
  engine::Store& store = world().store();
  const std::string initialised = keys::zonePriceInitialised(_bedelTextiPlayerPrefAdi);
  // A separate flag marks the first start: a stored price of 0 means paid off, so it cannot also
  // mean not yet set.
  if (store.getInt(initialised) == 0) {
    store.setInt(initialised, 1);
    store.setInt(priceKey(), _bedelDegeri);
    store.setInt(keys::zoneFullPrice(_bedelTextiPlayerPrefAdi), _bedelDegeri);
  }
  if (_bedelAlaniTexti) _bedelAlaniTexti->setText(pay::priceLabel(store.getInt(priceKey())));
}

void BedelOdemeScrit::BedelOdeUlen() {
  pay::takeTokenAndShow(world().store(), priceKey(), _bedelAlaniTexti.get());
}

void BedelOdemeScrit::onTriggerEnter(engine::Object& other) {
  if (!pay::isTokenToTake(other, world().store(), priceKey())) return;
  BedelOdeUlen();
  // The pending destruction makes isTokenToTake refuse this token in an overlapping zone, so it
  // pays only once.
  world().destroy(other);
}

}  // namespace game
