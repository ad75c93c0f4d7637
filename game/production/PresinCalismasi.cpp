/*
 * Runs one production cycle at a time, driven by the frame tick, tween completions and trigger
 * volumes in turn. The tick opens a cycle when the carrier is empty, at home and the output row
 * has room. Completions carry it on, except at two points: the stroke starts from the tick through
 * a flag, and the inputs are swapped for the product when the press tip leaves the carrier's
 * volume. Items are parented to the carrier while it works, and that is what blocks a second
 * cycle, since a carrier with children takes nothing.
 */
#include "game/production/PresinCalismasi.h"

#include <string_view>

#include "engine/core/world.h"
#include "engine/sequence.h"
#include "engine/tween.h"
#include "game/core/GameController.h"
#include "game/core/GameEvents.h"
#include "game/core/Slots.h"
#include "game/core/keys.h"
#include "game/core/tags.h"
#include "game/production/EffectCopy.h"
#include "game/production/MakineAnimasyonlari.h"
#include "game/tutorial/OnBoardingController.h"

namespace game {

namespace {

constexpr float kLoadSeconds = 1.0f;
constexpr float kMoveSeconds = 1.0f;
constexpr float kStrokeDownSeconds = 0.25f;
constexpr float kStrokeUpSeconds = 1.0f;
constexpr float kDropSeconds = 1.0f;
constexpr float kReturnSeconds = 0.01f;
// The second input rides this much above the first on the carrier.
constexpr float kSecondInputRise = 0.2f;
// Compared with a squared distance, so the carrier counts as home within 0.00001 units of the
// start point: 1e-5 times 1e-5 is 1e-10.
constexpr float kAtHomeSquared = 1e-10f;

float squaredDistance(const engine::Vec3& a, const engine::Vec3& b) {
  const engine::Vec3 d = a - b;
  return d.x * d.x + d.y * d.y + d.z * d.z;
}

// Searches from the back, so a row empties from its highest index down: with items in slots 0, 1
// and 3 the answer is slot 3. Returns the slot, not the item, and null when no slot passes
// `holdsItem`.
engine::Object* lastSlotHoldingItem(const std::vector<engine::Ref<engine::Object>>& row) {
  for (auto it = row.rbegin(); it != row.rend(); ++it) {
    if (holdsItem(it->get())) return it->get();
  }
  return nullptr;
}

engine::Object* firstFreeSlot(const std::vector<engine::Ref<engine::Object>>& row) {
  for (const engine::Ref<engine::Object>& slot : row) {
    if (isFreeSlot(slot.get())) return slot.get();
  }
  return nullptr;
}

}  // namespace

void PresinCalismasi::onStart() {
  // The flags are scene fields too, so they are reset to begin with no stroke due or running. The
  // output counts as full until the first scan, so no input is taken before that.
  _presAnimCalis = false;
  _presBasmaEfectControl = false;
  _cikisStackAlan = false;
  if (_uyariUnlemObj) _uyariUnlemObj->setActive(false);
}

void PresinCalismasi::onFrame() {
  if (!GameController::running(world())) return;

  // Arrival under the press only sets a flag, so a stroke that falls due while the game is stopped
  // waits for the next running tick. The second flag holds back a new stroke until the tip is up
  // again.
  if (_presAnimCalis && !_presBasmaEfectControl) presBasma();
  scanOutput();
  if (_urunBekliyor) finishPozisyonu();

  engine::Object& carrier = object();
  if (carrier.childCount() > 0) return;
  if (!_baslangicNoktasi) return;
  const bool atHome =
      squaredDistance(carrier.localPosition(), _baslangicNoktasi->localPosition()) < kAtHomeSquared;
  if (!atHome || !_cikisStackAlan) return;

  if (_uyariUnlemObj) _uyariUnlemObj->setActive(false);
  takeInputs();
}

// Only the outcome is written: a row whose first slots are taken would otherwise show the
// warning and hide it again within the same tick, and every showing makes the world look
// over the components still waiting for their start.
void PresinCalismasi::scanOutput() {
  if (_cikisSirasi.empty()) return;
  if (outputScan_.due(world(), _cikisSirasi)) outputFree_ = firstFreeSlot(_cikisSirasi) != nullptr;
  const bool free = outputFree_;
  _cikisStackAlan = free;
  if (_uyariUnlemObj) _uyariUnlemObj->setActive(!free);
  setAnimationRunning(free);
}

void PresinCalismasi::takeInputs() {
  if (inputScan_.due(world(), _girisSirasi)) lastInput_ = lastSlotHoldingItem(_girisSirasi);
  engine::Object* first = lastInput_;
  if (first == nullptr) {
    // `scanOutput` has set the run flag earlier in this same tick, so a machine without input
    // stands still only because this write comes later.
    if (!_girisSirasi.empty()) setAnimationRunning(false);
    return;
  }

  engine::Object& carrier = object();
  engine::Tweens& tweens = world().tweens();
  const engine::Ref<PresinCalismasi> self = this;

  if (!_ikiliIhtiyacVar) {
    engine::Object& item = *first->child(0);
    item.setParent(&carrier, true);
    tweens.jump(item, carrier.position(), 1.0f, 1, kLoadSeconds).onComplete([self] {
      if (self) self->ortayaGit();
    });
    return;
  }

  // The second input is looked for before the first is moved, so when it is missing the first
  // stays in its slot.
  engine::Object* second = nullptr;
  for (auto it = _girisSirasi2.rbegin(); it != _girisSirasi2.rend(); ++it) {
    if (holdsItem(it->get())) {
      second = it->get();
      break;
    }
    // Every empty slot the search passes stops the animation, even when a later slot holds
    // the second input: that is how this machine has always played. It shows for a frame at
    // most, since the output scan sets the run flag again on the next frame tick.
    setAnimationRunning(false);
  }
  if (second == nullptr) return;

  engine::Object& firstItem = *first->child(0);
  firstItem.setParent(&carrier, true);
  tweens.jump(firstItem, carrier.position(), 1.0f, 1, kLoadSeconds);

  engine::Object& secondItem = *second->child(0);
  secondItem.setParent(&carrier, true);
  const engine::Vec3 raised = carrier.position() + engine::Vec3(0.0f, kSecondInputRise, 0.0f);
  // Both jumps last `kLoadSeconds`, so one completion serves the pair; a handler on each would
  // call `ortayaGit` twice.
  tweens.jump(secondItem, raised, 1.0f, 1, kLoadSeconds).onComplete([self] {
    if (self) self->ortayaGit();
  });
}

void PresinCalismasi::ortayaGit() {
  setAnimationRunning(true);
  if (!_ortaNoktasi) return;
  const engine::Ref<PresinCalismasi> self = this;
  engine::Tweens& tweens = world().tweens();
  tweens.localMove(object(), _ortaNoktasi->localPosition(), kMoveSeconds).onComplete([self] {
    if (self) self->_presAnimCalis = true;
  });
}

void PresinCalismasi::presBasma() {
  // Clearing `_presAnimCalis` uses up the request, and this flag blocks the next one until the up
  // move ends, 0.25 + 1 = 1.25 s later.
  _presBasmaEfectControl = true;
  _presAnimCalis = false;
  postGameEvent(world(), GameEvent::at(GameEventKind::PressStroke, object()));
  engine::Tweens& tweens = world().tweens();
  if (_presBacaklari) tweens.scale(*_presBacaklari, _presBacaklariMaxScale, kStrokeDownSeconds);
  if (!_presUcu) return;
  const engine::Ref<PresinCalismasi> self = this;
  tweens.localMove(*_presUcu, _presUcuAltNoktasi, kStrokeDownSeconds).onComplete([self] {
    if (self) self->presCekme();
  });
}

void PresinCalismasi::presCekme() {
  if (_presBasmaEfect) playEffectCopy(world(), *_presBasmaEfect);
  engine::Tweens& tweens = world().tweens();
  if (_presBacaklari) tweens.scale(*_presBacaklari, _presBacaklariMinScale, kStrokeUpSeconds);
  if (!_presUcu) return;
  const engine::Ref<PresinCalismasi> self = this;
  tweens.localMove(*_presUcu, _presUcuUstNoktasi, kStrokeUpSeconds).onComplete([self] {
    if (self) self->_presBasmaEfectControl = false;
  });
}

void PresinCalismasi::onTriggerExit(engine::Object& other) {
  if (_presUcu && &other == _presUcu.get()) transform();
}

void PresinCalismasi::onTriggerEnter(engine::Object& other) {
  if (!_spreyNoktasi || &other != _spreyNoktasi.get()) return;
  setAnimationRunning(false);
  if (!_renkPuskurtmeEfect) return;
  // Kept so that `bekleme` can remove the copy when the spray hold ends.
  tempSpreyEfectObj = playEffectCopy(world(), *_renkPuskurtmeEfect);
}

// Replaces the load with the product and sends it off. On a shoe machine the way to the finish
// takes three moves of 1 s (to the spray point, the hold, to the finish), so 3 s; otherwise it is
// one move of 1 s. The copy's tag changes only after it has landed in an output slot.
void PresinCalismasi::transform() {
  _presAnimCalis = false;
  engine::Object& carrier = object();
  if (_ikiliIhtiyacVar) {
    // The higher index goes first, so finding child 0 does not depend on whether destroying a
    // child shifts the others.
    if (engine::Object* secondInput = carrier.child(1)) world().destroy(*secondInput);
  }
  if (engine::Object* input = carrier.child(0)) world().destroy(*input);
  if (_degisekObje1)
    world().instantiate(*_degisekObje1, &carrier).setTag(std::string(kTagToplanamazlar));

  if (_ayakkabiUretimMakinesi) {
    moveCarrierTo(_spreyNoktasi, kMoveSeconds, &PresinCalismasi::boyamaNoktasi);
    return;
  }
  moveCarrierTo(_finishNoktasi, kMoveSeconds, &PresinCalismasi::finishPozisyonu);
  startTutorialStep(false);
}

void PresinCalismasi::boyamaNoktasi() {
  // The carrier already stands at this point, so the move covers no distance and serves as a
  // timer.
  moveCarrierTo(_spreyNoktasi, kMoveSeconds, &PresinCalismasi::bekleme);
}

void PresinCalismasi::bekleme() {
  if (tempSpreyEfectObj) world().destroy(*tempSpreyEfectObj);
  startTutorialStep(true);
  if (engine::Object* product = object().child(0);
      product != nullptr && product->childCount() >= 2) {
    product->child(0)->setActive(false);
    product->child(1)->setActive(true);
  }
  setAnimationRunning(true);
  moveCarrierTo(_finishNoktasi, kMoveSeconds, &PresinCalismasi::finishPozisyonu);
}

void PresinCalismasi::finishPozisyonu() {
  engine::Object& carrier = object();
  if (engine::Object* product = carrier.child(0)) {
    engine::Object* slot = firstFreeSlot(_cikisSirasi);
    _urunBekliyor = slot == nullptr;
    // The product stays on the carrier, which also keeps new inputs away, and `onFrame` calls this
    // method again on each running tick.
    if (_urunBekliyor) return;
    product->setParent(slot, true);
    const engine::Ref<engine::Object> landed = product;
    world().tweens().jump(*product, slot->position(), 3.0f, 1, kDropSeconds).onComplete([landed] {
      // The handle is tested because the product may be gone before its 1 s jump ends.
      if (landed) landed->setTag(std::string(kTagToplanabilirler));
    });
  }
  if (_baslangicNoktasi) {
    world().tweens().localMove(carrier, _baslangicNoktasi->localPosition(), kReturnSeconds);
  }
}

// `next` runs only once the move completes and if this component still exists. A missing point
// moves nothing and calls nothing, so the chain stops there.
void PresinCalismasi::moveCarrierTo(const engine::Ref<engine::Object>& point, float seconds,
                                    void (PresinCalismasi::*next)()) {
  if (!point) return;
  const engine::Ref<PresinCalismasi> self = this;
  world().tweens().localMove(object(), point->localPosition(), seconds).onComplete([self, next] {
    if (self) (self.get()->*next)();
  });
}

// The last writer wins: with an output row, `scanOutput` sets the flag anew on each running tick,
// so a value written by a trigger or tween lasts only until then.
void PresinCalismasi::setAnimationRunning(bool running) {
  if (auto* animation = animation_.on(_MakineAnimasyonScripti)) animation->_animCalisma = running;
}

// The tutorial may be missing from a scene; the step is then left unshown and its key
// unwritten, so it still shows once a scene with the tutorial runs.
void PresinCalismasi::startTutorialStep(bool shoeStep) {
  const std::string_view key = shoeStep ? keys::kReyonaTasi : keys::kAyakkabiUretimi;
  engine::Store& store = world().store();
  // Tested before the tag search, so a step already shown costs just a store read.
  if (store.getInt(key) > 0) return;
  engine::Object* tutorialObject = world().findWithTag(kTagOnBoardingController);
  auto* tutorial =
      tutorialObject != nullptr ? tutorialObject->getComponent<OnBoardingController>() : nullptr;
  if (tutorial == nullptr) return;
  startSequence(shoeStep ? tutorial->reyonaTasi() : tutorial->AyakkabiUretimi());
  store.setInt(key, 1);
}

}  // namespace game
