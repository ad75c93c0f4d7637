/*
 * Drives one customer as a chain of trigger entries: each entry chooses the next `_point`, and the
 * frame tick passes that target to the navigation agent. Starting fixes the errand by claiming a
 * shoe or, when there is none, by aiming at the exit. At the shelf the customer repeats its desk
 * search until a reservation succeeds, and that reservation is what lets the queue and desk
 * triggers act. The payment sequence ends by releasing the desk and setting `_donuyor`, after
 * which the same path triggers lead outward.
 */
#include "game/shop/ClientHareket.h"

#include <array>
#include <cstddef>

#include "engine/core/math.h"
#include "engine/core/world.h"
#include "engine/tween.h"
#include "game/core/GameController.h"
#include "game/core/GameEvents.h"
#include "game/core/tags.h"
#include "game/economy/moneyGrubuKontrolu.h"
#include "game/production/MakineGirisStackAlanlariKontrol.h"
#include "game/shop/ClientAI.h"
#include "game/shop/KasaScript.h"
#include "game/shop/ShoeLooks.h"
#include "game/shop/siraDoluluk.h"

namespace game {

namespace {

constexpr int kLastWayInPoint = 4;
constexpr int kExitPoint = 5;
// Where path points 0 to 4 send a customer on its way out.
constexpr std::array<int, 5> kWayOutNext = {kExitPoint, 0, 1, 2, 3};

constexpr int kCounterSpot = 0;
constexpr int kBoxedSpot = 2;
const engine::Vec3 kPayingFacing(0.0f, 45.0f, 0.0f);
constexpr float kHandJumpPower = 3.0f;
constexpr float kHandJumpSeconds = 0.5f;

// Gives null both for an index outside the list and for a reference that holds nothing, so callers
// need a single test.
template <class T>
T* entry(const std::vector<engine::Ref<T>>& list, int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= list.size()) return nullptr;
  return list[static_cast<std::size_t>(index)].get();
}

}  // namespace

// Path, queue, desks and shelves are all reached through this reference; while it is null the
// point lookups return null and the customer gets no target.
void ClientHareket::onCreate() {
  if (engine::Object* spawner = world().findWithTag(kTagClientAI)) {
    _aiHareketKontrol = spawner->getComponent<ClientAI>();
  }
}

void ClientHareket::onStart() {
  body_ = object().getComponent<engine::Body>();
  AnimIcin = false;
  magazada = false;
  sirada = false;
  kasada = false;
  paraOdendi = false;
  geriDondu = false;
  // Must come before AyakkabiDoldur, which replaces this target with the exit when there is no
  // shoe to claim.
  _point = pathPoint(0);
  AyakkabiYeriEkle();
  AyakkabiDoldur();
  setFlag(kWalking, true);
  if (const ClientAI* ai = _aiHareketKontrol.get()) {
    _kasiyer1 = ai->Kasiyer1;
    _kasiyer2 = ai->Kasiyer2;
    _moneyGrubu1 = ai->paraGrubu1;
    _moneyGrubu2 = ai->paraGrubu2;
  }
}

// Lists child 0 of every filled shelf slot whose shoe is still free. Empty slots are skipped
// before the child is dereferenced.
void ClientHareket::AyakkabiYeriEkle() {
  const ClientAI* ai = _aiHareketKontrol.get();
  if (ai == nullptr) return;
  for (const engine::Ref<engine::Object>& slotRef : ai->tempStackReyonListe) {
    engine::Object* slot = slotRef.get();
    if (slot == nullptr || slot->childCount() == 0) continue;
    engine::Object& item = *slot->child(0);
    if (shoe_looks::isFree(item)) _gidilecekAyakkabilar.emplace_back(item);
  }
}

void ClientHareket::AyakkabiDoldur() {
  if (_gidilecekAyakkabilar.empty()) {
    // Nothing to buy: no shoe to claim and no desk to take, so straight out.
    leavesEmptyHanded_ = true;
    _donuyor = true;
    _point = pathPoint(kExitPoint);
    return;
  }
  const int i = world().random().range(0, static_cast<int>(_gidilecekAyakkabilar.size()));
  engine::Object* shoe = entry(_gidilecekAyakkabilar, i);
  // The tag changes in the same start call that listed the shoe, so a customer starting later no
  // longer lists it.
  if (shoe != nullptr) shoe_looks::claim(*shoe);
  // The index is kept beside the object because shelfInputArea finds the shelf through the list
  // entry.
  _gidilecekAyakkabiNumber = i;
  _alinacakAyakkabiObjesi = shoe;
}

void ClientHareket::onFrame() {
  if (!GameController::running(world())) return;
  // Resending the target every tick means that other methods only have to assign `_point`. A queue
  // request taken up below reaches the agent on the next tick.
  if (const engine::NavAgent* agent = _agent.get();
      agent != nullptr && agent->enabled() && _point) {
    SetDestination(*_point);
  }
  if (_kasayaGit) {
    _point = queuePoint();
    _kasayaGit = false;
  }
  if (_kasaAriyor) KasaBul();
  applyWalkingFlags();
}

void ClientHareket::SetDestination(const engine::Object& point) {
  if (engine::NavAgent* agent = _agent.get()) agent->setDestination(point.position());
}

// Derives the flags from the body's velocity; a customer without a body counts as standing.
// `kCarryWalk` is not touched here, so the value set by KasaBul or Kasadayiz stands.
void ClientHareket::applyWalkingFlags() const {
  const engine::Vec3 velocity = body_ ? body_->velocity() : engine::Vec3(0.0f);
  // Setting flags changes nothing that names the animator: it is looked up once for all.
  engine::Animator* const animator = _ClientAnim.get();
  const auto setFlag = [&](Flag flag, bool value) { flags_.set(animator, flag, value); };
  if (AnimIcin) {
    if (velocity.z != 0.0f || velocity.x != 0.0f) {
      setFlag(kCarryIdle, false);
      setFlag(kCarryRun, true);
      setFlag(kRun, false);
    } else {
      setFlag(kCarryRun, false);
      setFlag(kRun, false);
      setFlag(kCarryIdle, true);
    }
    return;
  }
  if (velocity.z != 0.0f) {
    setFlag(kCarryIdle, false);
    setFlag(kCarryRun, false);
    setFlag(kRun, true);
    setFlag(kWalking, true);
  } else {
    setFlag(kRun, false);
    setFlag(kCarryRun, false);
    setFlag(kCarryIdle, false);
  }
}

// Takes the first active desk that is free, in index order. Testing and setting `doluMu` within
// one call keeps two customers from reserving the same desk. When every desk is taken,
// `_kasaAriyor` stays true and onFrame tries again.
void ClientHareket::KasaBul() {
  const ClientAI* ai = _aiHareketKontrol.get();
  if (ai == nullptr) return;
  for (int k = 0; k < static_cast<int>(ai->KasaPointleri.size()); ++k) {
    engine::Object* desk = entry(ai->KasaPointleri, k);
    if (desk == nullptr || !desk->activeSelf()) continue;
    siraDoluluk* occupancy = occupancyOf(k, *desk);
    if (occupancy == nullptr) continue;
    // A taken desk stops the agent, but the scan goes on. With desk 0 taken and desk 1 free, the
    // agent is switched off at k = 0, back on at k = 1, and `_kasaNumber` becomes 1.
    if (occupancy->doluMu) {
      if (engine::NavAgent* agent = _agent.get()) agent->setEnabled(false);
      setFlag(kWalking, false);
      continue;
    }
    if (engine::NavAgent* agent = _agent.get()) agent->setEnabled(true);
    occupancy->doluMu = true;
    holdsDesk_ = true;
    setFlag(kWalking, false);
    setFlag(kCarryIdle, false);
    setFlag(kCarryWalk, true);
    // The area has to be found before the shoe is handed over, since the lookup climbs from the
    // shoe's present parent.
    engine::Object* shelf = shelfInputArea();
    auto* area =
        shelf != nullptr ? shelf->getComponent<MakineGirisStackAlanlariKontrol>() : nullptr;
    if (area != nullptr && _alinacakAyakkabiObjesi && _stackNoktasi) {
      area->AyakkabiCek(*_alinacakAyakkabiObjesi, *_stackNoktasi);
    }
    _kasaNumber = k;
    _kasayaGit = true;
    _kasaAriyor = false;
    return;
  }
}

// Compares the entered object with each known point in turn. Entries that match none of them are
// ignored.
void ClientHareket::onTriggerEnter(engine::Object& other) {
  if (leavesEmptyHanded_) {
    if (&other == pathPoint(kExitPoint)) world().destroy(object());
    return;
  }
  for (int i = 0; i <= kLastWayInPoint; ++i) {
    if (&other != pathPoint(i)) continue;
    // Point 3 leads to 4 on the way in and to 2 on the way out. Point 4 leads to the shelf on the
    // way in, and point 0 to exit point 5 on the way out.
    if (_donuyor) {
      _point = pathPoint(kWayOutNext[static_cast<std::size_t>(i)]);
    } else {
      _point = i == kLastWayInPoint ? shelfInputArea() : pathPoint(i + 1);
    }
    return;
  }
  if (const engine::Object* shelf = shelfInputArea(); shelf != nullptr && &other == shelf) {
    // Set before the search because a successful KasaBul clears it; the other order would leave
    // the customer searching after it had a desk.
    _kasaAriyor = true;
    KasaBul();
    return;
  }
  // Only the desk this customer holds sends it on or takes its payment, and only once: an
  // entry before a reservation, after the payment, or a second entry during it would pay
  // twice or free a desk that another customer holds.
  if (&other == queuePoint()) {
    if (holdsDesk_) _point = deskPoint(_kasaNumber);
    return;
  }
  if (&other == deskPoint(_kasaNumber)) {
    // `_kasaNumber` is 0 before any reservation, so desk 0 matches the test above even then;
    // `holdsDesk_` tells the two cases apart.
    if (holdsDesk_ && !paymentStarted_) {
      // Raised before the sequence starts and not lowered afterwards, so a second entry cannot
      // start another payment.
      paymentStarted_ = true;
      GameEvent sold = GameEvent::at(GameEventKind::ShoeSold, other);
      sold.value = kBundleValue;
      sold.desk = _kasaNumber;
      postGameEvent(world(), sold);
      startSequence(Kasadayiz());
    }
    return;
  }
  if (&other == pathPoint(kExitPoint)) {
    if (paymentStarted_) {
      postGameEvent(world(), GameEvent::at(GameEventKind::CustomerServed, object()));
    }
    world().destroy(object());
  }
}

// The waits add up to 2.0 + 0.5 + 0.5 + 1.0 + 1.0 = 5.0 seconds. Scene references are read again
// after each wait, because the objects may have gone meanwhile.
engine::Sequence ClientHareket::Kasadayiz() {
  const int k = _kasaNumber;
  engine::Tweens& tweens = world().tweens();

  // The callback holds the animator reference rather than this component, so it does not depend on
  // the customer still existing when the turn ends.
  tweens.rotate(object(), kPayingFacing, 1.0f).onComplete([anim = _ClientAnim] {
    if (engine::Animator* a = anim.get()) {
      a->setBool("carrywalk", false);
      a->setBool("carryidle", true);
    }
  });
  co_await engine::wait(2.0f);

  if (engine::Object* shoe = _alinacakAyakkabiObjesi.get()) {
    if (const engine::Object* spot = deskSpot(k, kCounterSpot)) {
      tweens.jump(*shoe, spot->position(), kHandJumpPower, 1, kHandJumpSeconds);
    }
  }
  setFlag(kWalking, false);
  setFlag(kCarryIdle, false);
  setFlag(kCarryWalk, false);
  if (engine::Animator* c = cashier(k)) c->setBool("pickitem", true);
  co_await engine::wait(0.5f);

  // The look changes once the 0.5-second jump to the counter has had time to finish, and before
  // the jump to the boxed spot.
  Kolile();
  co_await engine::wait(0.5f);

  if (engine::Object* shoe = _alinacakAyakkabiObjesi.get()) {
    if (const engine::Object* spot = deskSpot(k, kBoxedSpot)) {
      tweens.jump(*shoe, spot->position(), kHandJumpPower, 1, kHandJumpSeconds);
    }
  }
  co_await engine::wait(1.0f);

  if (engine::Animator* c = cashier(k)) c->setBool("pickitem", false);
  if (const engine::Object* pile = moneyPile(k)) {
    if (auto* money = pile->getComponent<moneyGrubuKontrolu>()) money->paraEklensinMi = true;
  }
  if (engine::Object* shoe = _alinacakAyakkabiObjesi.get()) {
    // A local target of zero brings the shoe back to its parent's origin, which is the carry point
    // once the customer has taken it.
    tweens.localJump(*shoe, engine::Vec3(0.0f), kHandJumpPower, 1, kHandJumpSeconds);
  }
  setFlag(kCarryIdle, true);
  if (engine::Object* shoe = _alinacakAyakkabiObjesi.get()) {
    tweens.rotate(*shoe, kPayingFacing, kHandJumpSeconds);
  }
  co_await engine::wait(1.0f);

  // No wait separates this from setting `_donuyor`, so the entry into point 4 is already read as
  // outward and leads on to point 3.
  _point = pathPoint(kLastWayInPoint);
  setFlag(kCarryIdle, false);
  setFlag(kCarryWalk, true);
  // The desk's flag and `holdsDesk_` are dropped together: the desk opens to others, and this
  // customer can no longer act on its triggers.
  if (const engine::Object* desk = deskPoint(k)) {
    if (auto* occupancy = desk->getComponent<siraDoluluk>()) occupancy->doluMu = false;
  }
  holdsDesk_ = false;
  _donuyor = true;
}

void ClientHareket::Kolile() {
  if (engine::Object* shoe = _alinacakAyakkabiObjesi.get()) shoe_looks::box(*shoe);
}

// The cache grows on demand: asking for desk 2 while it is empty makes three entries.
siraDoluluk* ClientHareket::occupancyOf(int k, const engine::Object& desk) {
  const auto index = static_cast<std::size_t>(k);
  if (deskOccupancy_.size() <= index) deskOccupancy_.resize(index + 1);
  return deskOccupancy_[index].on(&desk);
}

engine::Object* ClientHareket::pathPoint(int index) const {
  const ClientAI* ai = _aiHareketKontrol.get();
  return ai != nullptr ? entry(ai->_birinciYol, index) : nullptr;
}

engine::Object* ClientHareket::queuePoint() const {
  const ClientAI* ai = _aiHareketKontrol.get();
  return ai != nullptr ? entry(ai->SiraPointleri, 0) : nullptr;
}

engine::Object* ClientHareket::deskPoint(int k) const {
  const ClientAI* ai = _aiHareketKontrol.get();
  return ai != nullptr ? entry(ai->KasaPointleri, k) : nullptr;
}

// A missing desk, component or spot gives null, and the payment then leaves out that jump but
// keeps its timing.
engine::Object* ClientHareket::deskSpot(int k, int spot) const {
  const engine::Object* desk = deskPoint(k);
  const KasaScript* spots = desk != nullptr ? desk->getComponent<KasaScript>() : nullptr;
  return spots != nullptr ? entry(spots->_gidilecekKasaKonumlari, spot) : nullptr;
}

// Desk 0 uses the first cashier and any other index the second; moneyPile divides the desks the
// same way.
engine::Animator* ClientHareket::cashier(int k) const {
  return k == 0 ? _kasiyer1.get() : _kasiyer2.get();
}

engine::Object* ClientHareket::moneyPile(int k) const {
  return k == 0 ? _moneyGrubu1.get() : _moneyGrubu2.get();
}

// Climbs from shoe to slot to container on every call, so the result follows the shoe's current
// parent. Any missing link gives null.
engine::Object* ClientHareket::shelfInputArea() const {
  const engine::Object* shoe = entry(_gidilecekAyakkabilar, _gidilecekAyakkabiNumber);
  const engine::Object* slot = shoe != nullptr ? shoe->parent() : nullptr;
  const engine::Object* container = slot != nullptr ? slot->parent() : nullptr;
  return container != nullptr ? container->child(0) : nullptr;
}

void ClientHareket::setFlag(Flag flag, bool value) const {
  flags_.set(_ClientAnim.get(), flag, value);
}

}  // namespace game
