/*
 * Runs a truck through a cycle of waiting, driving and unloading, held in two flags: _gitti covers
 * the whole trip and _transfereBasla its unloading part. Trigger reports take tokens, start the
 * free truck and note the arrival, while the physics tick counts stock, unloads items and sends
 * off a paid truck. The price label is an input as well as a display, since its paid-off text is
 * what lets a paid truck leave. The end of unloading restores the full price and clears both flags
 * for the next trip.
 */
#include "game/production/KamyonTetikleme.h"

#include "engine/core/world.h"
#include "engine/sequence.h"
#include "engine/store.h"
#include "engine/tween.h"
#include "game/core/GameEvents.h"
#include "game/core/Slots.h"
#include "game/core/keys.h"
#include "game/core/tags.h"
#include "game/economy/PayZonePrice.h"
#include "game/tutorial/OnBoardingController.h"

namespace game {

namespace {

constexpr int kFreeTruck = 1;
constexpr std::size_t kFullAt = 48;
constexpr int kItemsPerUnloading = 10;
constexpr float kUnloadInterval = 0.5f;
constexpr std::string_view kRunForward = "runforward";
constexpr std::string_view kAway = "...";
constexpr std::string_view kWait = "Wait";
constexpr std::string_view kBuy = "BUY";
const engine::Vec3 kItemTurn{0.0f, -135.0f, 0.0f};
constexpr float kItemGrowTime = 0.5f;
constexpr float kItemJumpPower = 1.0f;
constexpr int kItemJumps = 1;
constexpr float kItemJumpTime = 1.0f;

}  // namespace

const std::string& KamyonTetikleme::priceKey() {
  if (priceKey_.empty() || priceKeyNo_ != _kamyonNo) {
    priceKeyNo_ = _kamyonNo;
    priceKey_ = keys::truckPrice(_kamyonNo);
  }
  return priceKey_;
}

void KamyonTetikleme::onStart() {
  if (_kamyonObj) _kamyonAnim = _kamyonObj->getComponent<engine::Animator>();
  // These are also scene fields, so start-up overwrites whatever values the scene gave them.
  _transferSayac = 0;
  _transferTimer = 0.0f;
  _doluluk = false;
  engine::Store& store = world().store();
  const std::string initialised = keys::truckPriceInitialised(_kamyonNo);
  if (store.getInt(initialised) == 0) {
    store.setInt(initialised, 1);
    store.setInt(priceKey(), _bedelTextDegeri);
  }
  if (_kareAlanBedel) _kareAlanBedel->setText(pay::priceLabel(store.getInt(priceKey())));
  _gitti = false;
  _paraAktar = true;
}

void KamyonTetikleme::onPhysics() {
  if (occupancyScan_.due(world(), _stackNoktalari)) {
    occupied_ = 0;
    for (const engine::Ref<engine::Object>& point : _stackNoktalari) {
      const engine::Object* p = point.get();
      if (holdsItem(p)) ++occupied_;
    }
  }
  _sayacStackAlaniList.assign(occupied_, 1);

  // Fullness is settled before the unloading and departure checks below, so both use the same
  // answer: 48 occupied points hold them back, 47 do not.
  if (_sayacStackAlaniList.size() >= kFullAt) {
    if (_fullObjesi) _fullObjesi->setActive(true);
    _doluluk = true;
    showLabels(kAway, kWait);
  } else {
    if (_fullObjesi) _fullObjesi->setActive(false);
    _doluluk = false;
  }

  if (_transfereBasla && !_doluluk) {
    _transferTimer += world().deltaTime();
    if (_transferTimer > kUnloadInterval && _transferSayac <= kItemsPerUnloading - 1) {
      // Time beyond the interval is dropped, not carried over. With steps of 0.2 s the timer reads
      // 0.2, 0.4, 0.6, unloads on the third step and starts again from 0.
      _transferTimer = 0.0f;
      // Counts turns, not items: a turn that finds no free point still counts, so the unloading
      // ends after ten turns.
      ++_transferSayac;
      _kamyonYukIndirme();
    }
    if (_transferSayac == kItemsPerUnloading) endUnloading();
  }

  if (_kareAlanBedel && _kareAlanBedel->text() == pay::kPaidOff && !_doluluk &&
      _kamyonNo != kFreeTruck) {
    // Must be tested before startTrip sets _gitti. A label that reads paid off again during a trip
    // then posts no second purchase.
    if (!_gitti) {
      GameEvent bought = GameEvent::at(GameEventKind::ZoneBought, object());
      bought.value = _bedelTextDegeri;
      bought.truck = _kamyonNo;
      bought.zone = ZoneKind::Truck;
      bought.name = object().name();
      postGameEvent(world(), bought);
    }
    startTrip();
  }
}

void KamyonTetikleme::onTriggerEnter(engine::Object& other) {
  if (other.compareTag(kTagPlayer) && _kamyonNo == kFreeTruck) startTrip();
  // Outside a trip the unload object entering the zone is ignored, so it cannot start an
  // unloading.
  if (_yukIndırmeColliderObj == &other && _gitti) arrive();
  if (acceptsToken(other)) {
    BedelOdeUlen();
    world().destroy(other);
  }
}

void KamyonTetikleme::onQuit() {
  engine::Store& store = world().store();
  // Without this flag a truck whose start-up never ran would read a missing price as 0, and its
  // full price would be given back though nothing was paid.
  const bool priced = store.getInt(keys::truckPriceInitialised(_kamyonNo)) != 0;
  if (priced && _kamyonNo != kFreeTruck && !_gitti) {
    // Tokens that landed on a truck that has not left would vanish with the reset below.
    const int paid = _bedelTextDegeri - store.getInt(priceKey());
    // With a full price of 200 and 150 still stored, 50 goes back to the player. This has to come
    // before the reset, which erases the remaining price.
    if (paid > 0) store.setInt(keys::kMoney, store.getInt(keys::kMoney) + paid);
  }
  store.setInt(priceKey(), _bedelTextDegeri);
}

void KamyonTetikleme::BedelOdeUlen() {
  pay::takeTokenAndShow(world().store(), priceKey(), _kareAlanBedel.get());
}

bool KamyonTetikleme::acceptsToken(const engine::Object& token) {
  // A paid-off price takes no more, so the player gets those tokens back instead of the
  // stored price passing below 0.
  return _kamyonNo != kFreeTruck && !_doluluk && _paraAktar &&
         pay::isTokenToTake(token, world().store(), priceKey());
}

void KamyonTetikleme::startTrip() {
  // Truck 1's zone may be stepped into again during its trip: while the truck is still on its
  // way that is no new departure; once it is back and unloading, it drives off again.
  if (!_gitti || _transfereBasla) {
    GameEvent departed = GameEvent::at(GameEventKind::TruckDeparted, object());
    departed.truck = _kamyonNo;
    postGameEvent(world(), departed);
  }
  // Set after the departure test above, which needs the state from before this call.
  _gitti = true;
  if (_hareketNoktasi) _hareketNoktasi->setActive(true);
  setRunForward(true);
  // Replacing the paid-off label also keeps the next physics tick from starting the trip again.
  showLabels(kAway, kWait);
}

void KamyonTetikleme::arrive() {
  setRunForward(false);
  _transfereBasla = true;
  GameEvent arrived = GameEvent::at(GameEventKind::TruckArrived, object());
  arrived.truck = _kamyonNo;
  postGameEvent(world(), arrived);
  engine::Store& store = world().store();
  if (store.getInt(keys::kHamDeriIsleme) > 0) return;
  if (engine::Object* tutorialObject = world().findWithTag(kTagOnBoardingController)) {
    if (auto* tutorial = tutorialObject->getComponent<OnBoardingController>()) {
      startSequence(tutorial->HamDeriIsleme());
    }
  }
  // Written even when no tutorial object was found, so later arrivals do not look for it again.
  store.setInt(keys::kHamDeriIsleme, 1);
}

void KamyonTetikleme::endUnloading() {
  _transfereBasla = false;
  _transferSayac = 0;
  if (_kamyonNo != kFreeTruck && _kareAlanBedel)
    _kareAlanBedel->setText(pay::priceLabel(_bedelTextDegeri));
  if (_buyText) _buyText->setText(kBuy);
  world().store().setInt(priceKey(), _bedelTextDegeri);
  setRunForward(false);
  // Cleared only now and not at arrival, so quitting in the middle of unloading gives no money
  // back for a trip already bought.
  _gitti = false;
  _paraAktar = true;
}

void KamyonTetikleme::_kamyonYukIndirme() {
  engine::Object* point = nullptr;
  for (const engine::Ref<engine::Object>& candidate : _stackNoktalari) {
    if (isFreeSlot(candidate.get())) {
      point = candidate.get();
      break;
    }
  }
  if (point == nullptr || !_tasinanObj) return;

  engine::World& w = world();
  engine::Object& item = w.instantiate(*_tasinanObj, _StacklemeBaslangici.get());
  // The item joins its point before it gets there: the jump takes 1 s, and the next item can
  // follow after little more than 0.5 s, while this one is still in the air.
  item.setParent(point, true);
  item.setEulerAngles(kItemTurn);
  // Starts at nothing and reaches full size in 0.5 s, halfway through the jump.
  item.setLocalScale({0.0f, 0.0f, 0.0f});
  w.tweens().scale(item, {1.0f, 1.0f, 1.0f}, kItemGrowTime);
  w.tweens().jump(item, point->position(), kItemJumpPower, kItemJumps, kItemJumpTime);
}

void KamyonTetikleme::setRunForward(bool on) {
  if (_kamyonAnim) _kamyonAnim->setBool(kRunForward, on);
}

void KamyonTetikleme::showLabels(std::string_view price, std::string_view buy) {
  if (_kareAlanBedel) _kareAlanBedel->setText(price);
  if (_buyText) _buyText->setText(buy);
}

}  // namespace game
