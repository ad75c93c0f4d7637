/*
 * Turns the player's trigger contacts into changes of the money balance. A bundle adds money after
 * a short animation; standing in a pay zone throws tokens, each debited when thrown. payZoneOf
 * reduces trucks, generic zones and shelf zones to one PayZone for the enter and stay handlers.
 * The zone's price drops only when a token lands, so flights_ tracks those in the air: stillToPay
 * counts them, and the physics step and onQuit put back the worth of tokens that paid for nothing.
 */
#include "game/economy/PlayerController.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/physics/volume.h"
#include "engine/tween.h"
#include "game/core/GameController.h"
#include "game/core/GameEvents.h"
#include "game/core/GameSingletons.h"
#include "game/core/JoystickController.h"
#include "game/core/UIController.h"
#include "game/core/keys.h"
#include "game/core/tags.h"
#include "game/economy/BedelOdemeScrit.h"
#include "game/economy/PayZonePrice.h"
#include "game/economy/ReyonKontrol.h"
#include "game/economy/ScalePulse.h"
#include "game/economy/moneyGrubuKontrolu.h"
#include "game/production/KamyonTetikleme.h"

namespace game {

namespace {

constexpr float kIconPulseScale = 1.2f;
constexpr float kIconPulseHalfDuration = 0.2f;
constexpr float kBanknoteFlight = 1.0f;
// Equal to kBanknoteFlight, so the balance rises about when the banknote arrives; change the two
// together.
constexpr float kBalanceDelay = 1.0f;
constexpr float kTokenInterval = 0.1f;
constexpr float kTokenJumpPower = 5.0f;
constexpr float kTokenFlight = 1.0f;

// Writes only the store, so the label needs a separate refresh. A negative amount has no lower
// limit here; the caller must check the balance first, as onTriggerStay does.
void addMoney(engine::World& world, int amount) {
  engine::Store& store = world.store();
  store.setInt(keys::kMoney, store.getInt(keys::kMoney) + amount);
}

void refreshGamePanelMoney(engine::World& world) {
  if (UIController* ui = UIController::instance(world)) ui->SetGamePlayScoreText();
}

// The name alone is not enough: the parent's first child must be the canvas. Renaming either
// object or reordering the siblings stops payment at that zone.
bool isGenericZone(const engine::Object& o) {
  if (o.name() != "Cube" || o.parent() == nullptr) return false;
  const engine::Object* first = o.parent()->child(0);
  return first != nullptr && first->name() == "BedelCanvas";
}

}  // namespace

PlayerController* PlayerController::instance(engine::World& world) {
  return world.service<GameSingletons>().player;
}

void PlayerController::onCreate() { GameSingletons::enter(*this, &GameSingletons::player); }

void PlayerController::onDestroy() { GameSingletons::leave(*this, &GameSingletons::player); }

void PlayerController::onStart() { StartingEvents(); }

void PlayerController::StartingEvents() {
  engine::Object& self = object();
  if (engine::Object* parent = self.parent()) {
    parent->setEulerAngles({0, 0, 0});
    parent->setPosition({0, 0, 0});
  }
  if (GameController* game = GameController::instance(world())) {
    game->isContinue = false;
    game->score = 0;
  }
  // Done after the parent's reset, since moving the parent carries this object along. Only x and z
  // are cleared; the height stays.
  self.setPosition({0, self.position().y, 0});
  if (auto* volume = self.getComponent<engine::Volume>()) volume->setEnabled(true);
  if (UIController* ui = UIController::instance(world())) {
    ui->SetGamePlayScoreText();
    ui->SetTapToStartScoreText();
  }
}

void PlayerController::onTriggerEnter(engine::Object& other) {
  if (other.compareTag(kTagMoney)) collectMoney(other);
  // A free truck leaves _kalanBedel alone on entry; onTriggerStay then sets it to 0, because such
  // a zone takes no tokens.
  if (const std::optional<PayZone> zone = payZoneOf(other); zone && !zone->freeTruck) {
    _kalanBedel = stillToPay(*zone);
  }
}

void PlayerController::collectMoney(engine::Object& bundle) {
  bundle.setActive(false);
  GameEvent collected = GameEvent::at(GameEventKind::BundleCollected, bundle);
  collected.value = kBundleValue;
  postGameEvent(world(), collected);
  world().haptics().pulse();
  startSequence(ParaAnim());
}

// The effect and the banknote are decoration, each skipped when one of its references is not set;
// the credit after the wait does not depend on them.
engine::Sequence PlayerController::ParaAnim() {
  engine::World& w = world();
  if (_moneyEfektObject && _moneyEfektSpawnPoint) {
    engine::Object& effect = w.instantiate(*_moneyEfektObject, _moneyEfektSpawnPoint->position(),
                                           engine::kIdentityRotation);
    // Effect templates wait inactive; the copy plays once and removes itself.
    effect.setActive(true);
  }
  if (_gidecekParaObject && _gidecekParaParent && _gidecegiKonum) {
    engine::Object& parent = *_gidecekParaParent;
    engine::Object& banknote =
        w.instantiate(*_gidecekParaObject, parent.position(), engine::kIdentityRotation);
    banknote.setParent(&parent, true);
    banknote.setEulerAngles({0, 0, 20});
    const engine::Vec3 destination = _gidecegiKonum->localPosition();
    // The callback runs after this scope has ended and the banknote may be gone by then, so it
    // holds a Ref and tests it.
    const engine::Ref<engine::Object> flying(banknote);
    w.tweens()
        .localMove(banknote, {destination.x, destination.y, 0.0f}, kBanknoteFlight)
        .onComplete([flying] {
          if (engine::Object* o = flying.get()) o->world().destroy(*o);
        });
  }
  co_await engine::wait(kBalanceDelay);
  if (_paraUI) scalePulse(*_paraUI, kIconPulseScale, kIconPulseHalfDuration);
  addMoney(world(), kBundleValue);
  refreshGamePanelMoney(world());
}

// Remembers the key of the last truck asked for, so repeated ticks at one truck build no string. A
// call with another number overwrites the string behind the returned reference.
const std::string& PlayerController::truckPriceKey(int kamyonNo) {
  if (truckKey_.empty() || truckKeyNo_ != kamyonNo) {
    truckKeyNo_ = kamyonNo;
    truckKey_ = keys::truckPrice(kamyonNo);
  }
  return truckKey_;
}

std::optional<PlayerController::PayZone> PlayerController::payZoneOf(engine::Object& other) {
  if (other.name() == "Kamyoncu") {
    const auto* truck = other.getComponent<KamyonTetikleme>();
    if (truck == nullptr) return std::nullopt;
    const int price = world().store().getInt(truckPriceKey(truck->_kamyonNo));
    const bool free = truck->_kamyonNo == 1;
    // Truck 1 takes no tokens whatever its flags; any other truck takes them only while _doluluk
    // is false and _paraAktar is true.
    return PayZone{&other, price, !free && !truck->_doluluk && truck->_paraAktar, free};
  }
  if (isGenericZone(other)) {
    const auto* zone = other.getComponent<BedelOdemeScrit>();
    if (zone == nullptr) return std::nullopt;
    return PayZone{&other, zone->remainingPrice(), true, false};
  }
  if (other.name() == "BedelCollider") {
    const auto* zone = other.getComponent<ReyonKontrol>();
    if (zone == nullptr) return std::nullopt;
    return PayZone{&other, zone->remainingPrice(), true, false};
  }
  return std::nullopt;
}

// Counts tokens in flight as already paid, which prevents throwing too many. With a price of 30
// and two tokens on their way, 10 is left; a third makes it 0 and throwing stops, though the
// stored price may still read 30.
int PlayerController::stillToPay(const PayZone& zone) const {
  if (!zone.takesTokens) return 0;
  return std::max(0, zone.price - pay::kTokenValue * flights_.aimedAt(*zone.object));
}

void PlayerController::copyJoystickVelocity() {
  const engine::Object* player = world().findWithTag(kTagPlayer);
  const auto* joystick = player != nullptr ? player->getComponent<JoystickController>() : nullptr;
  if (joystick == nullptr) return;
  _velocityX = joystick->_velocityX;
  _velocityZ = joystick->_velocityZ;
}

void PlayerController::onTriggerStay(engine::Object& other) {
  const std::optional<PayZone> zone = payZoneOf(other);
  if (!zone) return;
  copyJoystickVelocity();
  _kalanBedel = stillToPay(*zone);
  // True when standing still or moving straight along x or z; a diagonal walk through a zone
  // throws nothing.
  const bool alongAnAxis = _velocityX == 0.0f || _velocityZ == 0.0f;
  // A whole token must be left in the balance, so "Money" never goes below 0.
  const bool hasToken = world().store().getInt(keys::kMoney) >= pay::kTokenValue;
  if (!alongAnAxis || !hasToken || _kalanBedel < 1) return;
  // Only ticks that pass the tests above add time, and a throw sets the timer back to 0, which
  // spaces the tokens.
  _stayTimer += world().deltaTime();
  if (_stayTimer <= kTokenInterval) return;
  throwToken(*zone->object);
}

void PlayerController::throwToken(engine::Object& zone) {
  // Tested before anything changes, so without a template or spawn point no money is debited.
  if (!_bedelOdemePara || !_moneySpawnPoint) return;
  engine::World& w = world();
  if (_paraUI) scalePulse(*_paraUI, kIconPulseScale, kIconPulseHalfDuration);
  engine::Object& token =
      w.instantiate(*_bedelOdemePara, _moneySpawnPoint->position(), engine::kIdentityRotation);
  token.setEulerAngles({90, 0, 0});
  const engine::Tween jump =
      w.tweens().jump(token, zone.position(), kTokenJumpPower, 1, kTokenFlight);
  // From here on stillToPay counts this token. The entry must go with the debit below, because
  // refunds are worked out from the recorded flights.
  flights_.add(token, zone, jump);
  GameEvent thrown = GameEvent::at(GameEventKind::TokenThrown, zone);
  thrown.value = pay::kTokenValue;
  postGameEvent(w, thrown);
  addMoney(w, -pay::kTokenValue);
  refreshGamePanelMoney(world());
  _kalanBedel -= pay::kTokenValue;
  w.haptics().pulse();
  _stayTimer = 0.0f;
}

void PlayerController::onPhysics() {
  // Refused tokens were debited at the throw, so their worth goes back: 3 of them return 30.
  const int refused = flights_.settle(world());
  if (refused > 0) giveBack(refused);
}

void PlayerController::giveBack(int tokens) {
  addMoney(world(), tokens * pay::kTokenValue);
  refreshGamePanelMoney(world());
}

// Tokens still in the air have left the balance without lowering a price, so their worth is stored
// again before the game ends. The label is not refreshed here.
void PlayerController::onQuit() {
  const int flying = flights_.recallAll(world());
  if (flying > 0) addMoney(world(), flying * pay::kTokenValue);
}

}  // namespace game
