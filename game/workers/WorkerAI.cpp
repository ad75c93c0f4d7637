#include "game/workers/WorkerAI.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>

#include "engine/core/math.h"
#include "engine/core/world.h"
#include "engine/tween.h"
#include "game/carry/ItemKinds.h"
#include "game/carry/WorkerEsyaToplama.h"
#include "game/core/GameController.h"
#include "game/core/Slots.h"
#include "game/production/MakineGirisStackAlanlariKontrol.h"

namespace game {

namespace {

// The bag flag stays set this long after creation, so a new worker first heads for its spawn.
constexpr float kFirstSecond = 1.0f;
constexpr float kNearDistance = 1.0f;
constexpr float kPullDuration = 0.2f;
// A stack area's container keeps its slots from this child index on.
constexpr std::size_t kFirstSlotChild = 2;

// The tick logs on every physics step: lines are built on the stack, never on the heap.
void logNumber(engine::Log& log, std::string_view prefix, int value) {
  std::array<char, 48> text{};
  char* const digits = std::copy(prefix.begin(), prefix.end(), text.data());
  const auto written = std::to_chars(digits, text.data() + text.size(), value);
  log.line(std::string_view(text.data(), static_cast<std::size_t>(written.ptr - text.data())));
}

engine::Object* entry(const std::vector<engine::Ref<engine::Object>>& list, int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= list.size()) return nullptr;
  return list[static_cast<std::size_t>(index)].get();
}

const engine::Object* ancestor(const engine::Object& object, int levels) {
  const engine::Object* up = &object;
  for (int i = 0; i < levels && up != nullptr; ++i) up = up->parent();
  return up;
}

// Only the own flags two and four levels up count; the levels between are not looked at.
bool ancestorsSwitchedOn(const engine::Object& needPoint) {
  const engine::Object* const two = ancestor(needPoint, 2);
  const engine::Object* const four = ancestor(needPoint, 4);
  return two != nullptr && four != nullptr && two->activeSelf() && four->activeSelf();
}

bool holdsAnyItem(const engine::Object& collectionPoint) {
  const auto& slots = collectionPoint.children();
  return std::any_of(slots.begin(), slots.end(),
                     [](const engine::Object* s) { return s->childCount() > 0; });
}

}  // namespace

void WorkerAI::SetDestination(const engine::Object& point) {
  if (engine::NavAgent* const agent = _agent.get()) agent->setDestination(point.position());
}

void WorkerAI::onCreate() { _cantaSayac = 0.0f; }

void WorkerAI::onStart() {
  _gorevAtandı = false;
  _ihtiyacSayac = 0;
  _setPoint = _spawnPoint;
  _canta = object().getComponent<WorkerEsyaToplama>();
}

void WorkerAI::onPhysics() {
  if (GameController::running(world())) {
    if (const engine::Object* const point = _setPoint.get()) SetDestination(*point);
  }
  _cantaSayac += world().deltaTime();

  const WorkerEsyaToplama* const canta = bag();
  const int carried =
      canta != nullptr ? static_cast<int>(canta->_clientCantadakilerinSayisiIcinListe.size()) : 0;
  _cantaDoluMu = !(carried == 0 && _cantaSayac > kFirstSecond);
  logState(carried);

  if (_gorevAtandı) return;
  if (_cantaDoluMu) {
    chooseDelivery();
  } else {
    searchFetch();
  }
}

void WorkerAI::onTriggerEnter(engine::Object& other) {
  if (other.compareTag(kTagStackAlani) && isNearSetPoint()) switchAgent(false);
  if (other.compareTag(kTagGirisAlani) && isNearSetPoint()) switchAgent(false);
}

// Near its set point the task is over whatever the bag holds: the next tick chooses a delivery
// or a fetch from the bag itself. A bag that took items on the way into a collection point, or
// handed its last one over on the way into an input area, would otherwise keep the task set,
// and the worker standing there, for good.
void WorkerAI::onTriggerStay(engine::Object& other) {
  if (other.compareTag(kTagStackAlani) && isNearSetPoint()) {
    pullSlots(other);
    _gorevAtandı = false;
  }
  if (other.compareTag(kTagGirisAlani) && isNearSetPoint()) _gorevAtandı = false;
}

void WorkerAI::onTriggerExit(engine::Object& other) {
  if (other.compareTag(kTagStackAlani) && isNearSetPoint()) switchAgent(true);
  if (other.compareTag(kTagGirisAlani) && isNearSetPoint()) switchAgent(true);
}

WorkerEsyaToplama* WorkerAI::bag() {
  if (!_canta) _canta = object().getComponent<WorkerEsyaToplama>();
  return _canta.get();
}

void WorkerAI::switchAgent(bool on) {
  if (engine::NavAgent* const agent = object().getComponent<engine::NavAgent>())
    agent->setEnabled(on);
}

bool WorkerAI::isNearSetPoint() const {
  const engine::Object* const point = _setPoint.get();
  return point != nullptr && glm::distance(point->position(), object().position()) < kNearDistance;
}

void WorkerAI::logState(int carried) {
  engine::Log& log = world().log();
  logNumber(log, {}, carried);
  log.line(_cantaDoluMu ? "_cantaDoluMu:True" : "_cantaDoluMu:False");
  log.line(_gorevAtandı ? "_gorevAtandı:True" : "_gorevAtandı:False");
}

void WorkerAI::chooseDelivery() {
  const WorkerEsyaToplama* const canta = bag();
  const int kind = canta != nullptr ? canta->WorkerAIDoluCantaHedefBulma() : -1;
  if (kind != _urunTipi1) return;
  logNumber(world().log(), "_cantadakiUrunTipi:", kind);

  const engine::Object* const needPoint = entry(_ihtiyacNoktalari, kind);
  if (needPoint == nullptr) return;
  // Child 0, the area object itself, is tested like the even-numbered delivery slots.
  for (std::size_t j = 0; j < needPoint->childCount(); j += 2) {
    if (isFreeSlot(needPoint->child(j))) {
      assign(_ihtiyacNoktalari[static_cast<std::size_t>(kind)]);
      return;
    }
  }
}

void WorkerAI::searchFetch() {
  const std::array<int, 4> fetched = {_urunTipi1, _urunTipi2, _urunTipi3, _urunTipi4};
  for (std::size_t i = 2; i < _ihtiyacNoktalari.size(); ++i) {
    const engine::Object* const needPoint = _ihtiyacNoktalari[i].get();
    if (needPoint == nullptr || !ancestorsSwitchedOn(*needPoint)) continue;
    if (areas_.size() <= i) {
      areas_.resize(i + 1);
      collections_.resize(i + 1);
    }
    const auto* const area = areas_[i].on(needPoint->child(0));
    if (area == nullptr) continue;
    const int wanted = area->_stacklenecekObjeNumarasi;
    if (std::find(fetched.begin(), fetched.end(), wanted) == fetched.end()) continue;
    const engine::Object* const collectionPoint = entry(_toplamaNoktalari, wanted);
    if (collectionPoint == nullptr) continue;
    CollectionScan& collection = collections_[i];
    if (collection.scan.due(world(), collectionPoint->children())) {
      collection.holdsItem = holdsAnyItem(*collectionPoint);
    }
    if (!collection.holdsItem) continue;

    const std::size_t children = needPoint->childCount();
    for (std::size_t j = 0; j < children; j += 2) {
      if (needPoint->child(j)->childCount() > 0) break;
      ++_ihtiyacSayac;
      // Reached rather than equal: a count carried over from an earlier need point could
      // otherwise step past this one's child count and never meet it.
      if (_ihtiyacSayac >= static_cast<int>(children))
        assign(_toplamaNoktalari[static_cast<std::size_t>(wanted)]);
    }
  }
}

void WorkerAI::pullSlots(const engine::Object& stackArea) {
  const engine::Object* const container = stackArea.parent();
  if (container == nullptr) return;
  const engine::Vec3 to = object().position();
  engine::Tweens& tweens = world().tweens();
  for (std::size_t i = kFirstSlotChild; i < container->childCount(); ++i) {
    engine::Object* const slot = container->child(i);
    if (holdsItem(slot)) tweens.move(*slot, to, kPullDuration);
  }
}

// Every assignment starts the need counter again, so the next fetch search counts afresh.
void WorkerAI::assign(const engine::Ref<engine::Object>& point) {
  switchAgent(true);
  _gorevAtandı = true;
  _setPoint = point;
  _ihtiyacSayac = 0;
}

}  // namespace game
