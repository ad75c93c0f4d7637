#include "game/production/MakineGirisStackAlanlariKontrol.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string>

#include "engine/core/world.h"
#include "engine/tween.h"
#include "game/carry/ItemKinds.h"
#include "game/core/Slots.h"
#include "game/core/keys.h"

namespace game {

namespace {

// Template indices above this are shoes, restored with their finished look.
constexpr int kLastMaterialTemplate = 7;

}  // namespace

void MakineGirisStackAlanlariKontrol::onStart() {
  initialiseKeys();
  restoreSlots();
}

void MakineGirisStackAlanlariKontrol::initialiseKeys() {
  engine::Store& store = world().store();
  const std::string flag = keys::inputAreaInitialised(_makineAdi);
  if (store.getInt(flag) != 0) return;
  store.setInt(flag, 1);
  for (int i = 0; i < static_cast<int>(_girisSirasi1.size()); ++i) {
    store.setInt(keys::inputAreaSlot(_makineAdi, i), -1);
  }
}

void MakineGirisStackAlanlariKontrol::restoreSlots() {
  engine::Store& store = world().store();
  for (int i = 0; i < static_cast<int>(_girisSirasi1.size()); ++i) {
    const std::string key = keys::inputAreaSlot(_makineAdi, i);
    const int v = store.getInt(key);
    if (v < 0) continue;
    world().log().line(std::to_string(v));

    // A template list that changed between versions can leave an index behind that no
    // longer exists; the slot then stays empty rather than copying nothing.
    const bool known = v < static_cast<int>(_stackObjesi.size()) && _stackObjesi[v];
    if (!known) {
      world().log().line(key + ": no template " + std::to_string(v) + ", slot left empty");
      continue;
    }
    engine::Object* slot = _girisSirasi1[i].get();
    if (slot == nullptr) continue;

    engine::Object& copy = world().instantiate(*_stackObjesi[v], slot);
    // Without both looks there is nothing to switch; the copy stays as its template is.
    if (v > kLastMaterialTemplate && copy.childCount() >= 2) {
      copy.child(0)->setActive(false);
      copy.child(1)->setActive(true);
    }
  }
}

void MakineGirisStackAlanlariKontrol::onPhysics() {
  if (heldScan_.due(world(), _girisSirasi1)) {
    held_.clear();
    for (const engine::Ref<engine::Object>& slotRef : _girisSirasi1) {
      engine::Object* slot = slotRef.get();
      if (holdsItem(slot)) held_.push_back(slot->child(0));
    }
  }
  if (!held_.empty()) {
    if (tweens_ == nullptr) tweens_ = &world().tweens();
    for (engine::Object* item : held_) tweens_->localRotate(*item, engine::Vec3(0.0f), 0.01f);
  }
  _adetSayacList.assign(held_.size(), 1);
  if (_adetYazilacak) writeCount(held_.size());
}

// The label is rewritten on every tick, but a label that still shows what was last written
// here (same label, same count, its text not changed since) is left as it is: writing it
// again would change nothing.
void MakineGirisStackAlanlariKontrol::writeCount(std::size_t count) {
  engine::Text* const text = _adetText.get();
  if (text == nullptr) return;
  const bool shown =
      written_.text.get() == text && count == written_.count && text->version() == written_.version;
  if (shown) return;
  std::array<char, 32> label{};
  char* const end = std::to_chars(label.data(), label.data() + label.size() - 3, count).ptr;
  std::copy_n("/10", 3, end);
  text->setText(std::string_view(label.data(), static_cast<std::size_t>(end + 3 - label.data())));
  written_ = {text, count, text->version()};
}

void MakineGirisStackAlanlariKontrol::onTriggerEnter(engine::Object& /*other*/) {
  ListeDuzenleme();
}

void MakineGirisStackAlanlariKontrol::onTriggerExit(engine::Object& /*other*/) { ListeDuzenleme(); }

void MakineGirisStackAlanlariKontrol::ListeDuzenleme() {
  engine::Store& store = world().store();
  for (int i = 0; i < static_cast<int>(_girisSirasi1.size()); ++i) {
    const engine::Object* slot = _girisSirasi1[i].get();
    if (!holdsItem(slot)) {
      store.setInt(slotKey(i), -1);
      continue;
    }
    const int t = kindTemplateIndex(_stackObjesi, *slot->child(0));
    if (t >= 0) store.setInt(slotKey(i), t);
  }
}

// Every enter and leave of the area writes all its slot keys: they are made once per prefix.
const std::string& MakineGirisStackAlanlariKontrol::slotKey(int i) {
  if (slotKeysPrefix_ != _makineAdi) {
    slotKeysPrefix_ = _makineAdi;
    slotKeys_.clear();
  }
  while (static_cast<int>(slotKeys_.size()) <= i) {
    slotKeys_.push_back(keys::inputAreaSlot(_makineAdi, static_cast<int>(slotKeys_.size())));
  }
  return slotKeys_[static_cast<std::size_t>(i)];
}

void MakineGirisStackAlanlariKontrol::AyakkabiCek(engine::Object& _ayakkabiObjesi,
                                                  engine::Object& _gidecegiTransformObjesi) {
  for (const engine::Ref<engine::Object>& slotRef : _girisSirasi1) {
    const engine::Object* slot = slotRef.get();
    if (slot == nullptr || slot->childCount() == 0 || slot->child(0) != &_ayakkabiObjesi) continue;
    _ayakkabiObjesi.setParent(&_gidecegiTransformObjesi, true);
    world().tweens().localJump(_ayakkabiObjesi, engine::Vec3(0.0f), 3.0f, 1, 0.5f);
  }
}

}  // namespace game
