#pragma once
// An input area: the row of delivery slots in front of a machine or on a shelf. It names the
// item kind that bags put down here, keeps the delivered items upright and counted, records
// which template lies in which slot so that the contents survive a restart, and hands a
// shoe over to a customer.
//
// Scene layout: this component sits on child 0 of the area container, beside a trigger
// volume tagged "GirisAlani"; the container's children from index 2 on are the delivery
// slots, listed again (same objects, same order) in `_girisSirasi1`.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/ui/text.h"
#include "game/core/TreeScan.h"

namespace engine {
class Tweens;
}

namespace game {

class MakineGirisStackAlanlariKontrol : public engine::Component {
 public:
  static constexpr std::string_view kTypeName = "MakineGirisStackAlanlariKontrol";

  /// Prefix of this area's progress-store keys; unique per area.
  std::string _makineAdi;
  /// The count label, showing the held items (writeCount) on every physics tick while
  /// `_adetYazilacak` is set.
  engine::Ref<engine::Text> _adetText;
  bool _adetYazilacak = false;
  /// The delivery slots in order; the index here is the slot index of the keys.
  std::vector<engine::Ref<engine::Object>> _girisSirasi1;
  /// Item templates; the store records an item by its index in this list.
  std::vector<engine::Ref<engine::Object>> _stackObjesi;
  /// The item kind number (1..14) that bags and workers bring here.
  int _stacklenecekObjeNumarasi = 0;
  /// One entry of 1 per occupied slot, rebuilt every physics tick.
  std::vector<int> _adetSayacList;

  template <class V>
  void fields(V& v) {
    v("_makineAdi", _makineAdi);
    v("_adetText", _adetText);
    v("_adetYazilacak", _adetYazilacak);
    v("_girisSirasi1", _girisSirasi1);
    v("_stackObjesi", _stackObjesi);
    v("_stacklenecekObjeNumarasi", _stacklenecekObjeNumarasi);
    v("_adetSayacList", _adetSayacList);
  }

  /// Hands `_ayakkabiObjesi`, if it is the item of one of this area's slots, to the carry
  /// point `_gidecegiTransformObjesi` (re-parented, then a short local jump to its origin).
  /// The keys are left as they are until the next enter or leave of the area's volume.
  void AyakkabiCek(engine::Object& _ayakkabiObjesi, engine::Object& _gidecegiTransformObjesi);
  /// Writes every slot's content to the store: the matching template index, or -1 for a
  /// slot that does not hold exactly one item; an item matching no template leaves its key.
  void ListeDuzenleme();

  void onStart() override;
  void onPhysics() override;
  void onTriggerEnter(engine::Object& other) override;
  void onTriggerExit(engine::Object& other) override;

 private:
  void initialiseKeys();
  void restoreSlots();
  /// Shows `count` out of the area's total on `_adetText`.
  void writeCount(std::size_t count);
  /// The store key of slot `i`: `_makineAdi` followed by `i` in decimal.
  const std::string& slotKey(int i);

  // The items of the slots holding exactly one, in slot order, as last found; they change
  // only with the tree.
  TreeScan heldScan_;
  std::vector<engine::Object*> held_;
  // The world's tweens, looked up at the first tick that holds an item.
  engine::Tweens* tweens_ = nullptr;
  // What the label was last set to from here, and its version right after.
  struct WrittenCount {
    engine::Ref<engine::Text> text;
    std::size_t count = 0;
    std::uint32_t version = 0;
  };
  WrittenCount written_;
  // Slot keys by index, made for the prefix `slotKeysPrefix_`.
  std::string slotKeysPrefix_;
  std::vector<std::string> slotKeys_;
};

}  // namespace game
