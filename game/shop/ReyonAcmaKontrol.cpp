/*
 * Turns the number of active buyable areas into the number of standing shelf units. The start
 * restores the size from the stored count, and each later tick recounts the areas, stores the
 * result and opens units through the same range helper.
 */
#include "game/shop/ReyonAcmaKontrol.h"

#include <algorithm>
#include <cstddef>
#include <string>

#include "engine/core/world.h"
#include "game/core/keys.h"

namespace game {

namespace {

constexpr int kUnitsAlwaysOpen = 3;
constexpr int kAreasPerGroup = 3;
constexpr int kUnitsPerGroup = 3;
constexpr float kStartDelay = 0.2f;
// An area container's delivery slots start at this child.
constexpr std::size_t kFirstDeliverySlot = 2;

}  // namespace

// Seven areas make two complete groups, so 3 + 3 * 2 = 9 units are needed; the seventh area adds
// nothing.
std::string ReyonAcmaKontrol::validate() const {
  const std::size_t groups = _acilacakAlanlar.size() / static_cast<std::size_t>(kAreasPerGroup);
  const std::size_t needed = static_cast<std::size_t>(kUnitsAlwaysOpen) +
                             static_cast<std::size_t>(kUnitsPerGroup) * groups;
  if (Reyonlar.size() >= needed) return {};
  return "Reyonlar has " + std::to_string(Reyonlar.size()) + " entries; " +
         std::to_string(_acilacakAlanlar.size()) + " buyable areas can open " +
         std::to_string(needed);
}

void ReyonAcmaKontrol::onStart() {
  // The key has to be set before the first read below.
  storedCount_.setKey(std::string(keys::kAcilanSayisi));
  const int stored = storedCount_.get(world().store());
  _deger = stored + kUnitsAlwaysOpen;
  _acilanSayisi = stored;
  setUnitsActive(0, kUnitsAlwaysOpen, true);
  // With 3 stored, `_deger` is 6: units from 6 up go off and units 2 to 5 go on, beside the first
  // three.
  setUnitsActive(_deger, static_cast<int>(Reyonlar.size()), false);
  setUnitsActive(2, _deger, true);
  StackNoktasiBul();
}

void ReyonAcmaKontrol::onFrame() {
  _timer += world().deltaTime();
  // Until the delay has passed, this method leaves the stored count as onStart read it.
  if (_timer <= kStartDelay) return;

  _acilanSayisi = 0;
  _aradeger = 0;
  for (const engine::Ref<engine::Object>& area : _acilacakAlanlar) {
    if (!area || !area->activeSelf()) continue;
    // Five active areas give 3 extra units and leave `_aradeger` at 2.
    if (++_aradeger == kAreasPerGroup) {
      _acilanSayisi += kUnitsPerGroup;
      _aradeger = 0;
    }
  }
  storedCount_.set(world().store(), _acilanSayisi);
  yeniAlanAc();
}

// Inactive areas are included, so slots of areas not yet bought are listed too.
void ReyonAcmaKontrol::StackNoktasiBul() {
  for (const engine::Ref<engine::Object>& area : _acilacakAlanlar) {
    const engine::Object* container = area ? area->child(0) : nullptr;
    if (container == nullptr) continue;
    const std::vector<engine::Object*>& children = container->children();
    for (std::size_t i = kFirstDeliverySlot; i < children.size(); ++i) {
      _stackNoktalari.emplace_back(children[i]);
    }
  }
}

void ReyonAcmaKontrol::yeniAlanAc() {
  _deger = _acilanSayisi + kUnitsAlwaysOpen;
  setUnitsActive(2, _deger, true);
}

// Both ends are clamped to the list, so a stored count larger than the scene allows is harmless
// here; an empty range does nothing.
void ReyonAcmaKontrol::setUnitsActive(int from, int to, bool active) {
  const int end = std::min(to, static_cast<int>(Reyonlar.size()));
  for (int i = std::max(from, 0); i < end; ++i) {
    if (engine::Object* unit = Reyonlar[static_cast<std::size_t>(i)].get()) unit->setActive(active);
  }
}

}  // namespace game
