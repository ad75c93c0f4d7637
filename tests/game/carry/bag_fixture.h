#pragma once
// A small factory floor for the bag tests: the fourteen kind templates, collectable items made
// from them, characters with a trigger volume and a column of bag slots, and input areas.
// Everything reports through the real physics at the world's 0.02 s step.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/physics/volume.h"
#include "game/carry/ItemKinds.h"
#include "game/production/MakineGirisStackAlanlariKontrol.h"

namespace game::carrytest {

using ObjectList = std::vector<engine::Ref<engine::Object>>;

inline constexpr std::array<const char*, kItemKindCount> kMarks = {
    "HamManda",      "IslenmisManda", "HamPamuk",       "IslenmisPamuk", "HamYilan",
    "IslenmisYilan", "HamTimsah",     "IslenmisTimsah", "Ayakkabi1",     "Ayakkabi2",
    "Ayakkabi3",     "Ayakkabi4",     "Ayakkabi5",      "Ayakkabi6"};

/// A character: its object (trigger volume of 1 x 2 x 1 around its origin) and its bag slots,
/// siblings under "Canta", which sits 3 units up, outside the volume, so that carried items do
/// not add stay reports of their own.
struct Character {
  engine::Object* object = nullptr;
  ObjectList slots;
  engine::Object& slot(std::size_t i) const { return *slots[i]; }
  /// The item in slot i, or null.
  engine::Object* itemIn(std::size_t i) const { return slots[i]->child(0); }
};

/// An input area: its container, the area object (child 0, tagged "GirisAlani", with a 2 x 2 x 2
/// trigger volume and the area component), an unused child 1 and the delivery slots (children
/// 2 on), which stand in a row 4 units away, outside the area's volume.
struct Area {
  engine::Object* container = nullptr;
  engine::Object* areaObject = nullptr;
  MakineGirisStackAlanlariKontrol* component = nullptr;
  std::vector<engine::Object*> deliverySlots;
};

class BagWorld : public ::testing::Test {
 protected:
  static constexpr float kStep = 0.02f;

  engine::World world;
  ObjectList templates = makeTemplates();

  BagWorld() { world.log().toMemory(true); }

  /// A collectable copy of kind `kind`'s template, standing at `at`.
  engine::Object& item(int kind, const engine::Vec3& at) {
    return world.instantiate(*templates[static_cast<std::size_t>(kind - 1)], at,
                             engine::kIdentityRotation);
  }

  Character character(const std::string& name, const engine::Vec3& at, int slotCount) {
    Character c;
    c.object = &world.createObject(name);
    c.object->setPosition(at);
    auto& volume = c.object->addComponent<engine::Volume>();
    volume.setSize({1.0f, 2.0f, 1.0f});
    volume.setTrigger(true);
    engine::Object& column = world.createObject("Canta", c.object);
    column.setLocalPosition({0.0f, 3.0f, 0.0f});
    for (int i = 0; i < slotCount; ++i) {
      engine::Object& s = world.createObject("Slot" + std::to_string(i), &column);
      // Slots start out of place so that the layout pass visibly moves them.
      s.setLocalPosition({0.5f, 7.0f + static_cast<float>(i), 0.5f});
      c.slots.push_back(s.ref());
    }
    c.slots.front()->setLocalPosition({0.0f, 0.0f, 0.0f});
    return c;
  }

  Area area(int kind, const engine::Vec3& at, int slotCount) {
    Area a;
    a.container = &world.createObject("Makine" + std::to_string(areas_++));
    a.container->setPosition(at);
    a.areaObject = &world.createObject("GirisAlani", a.container);
    a.areaObject->setTag(std::string(kTagGirisAlani));
    auto& volume = a.areaObject->addComponent<engine::Volume>();
    volume.setSize(engine::Vec3(2.0f));
    volume.setTrigger(true);
    world.createObject("Gorsel", a.container);
    ObjectList slotRefs;
    for (int i = 0; i < slotCount; ++i) {
      engine::Object& s = world.createObject("Teslim" + std::to_string(i), a.container);
      s.setLocalPosition({4.0f + static_cast<float>(i), 0.0f, 0.0f});
      a.deliverySlots.push_back(&s);
      slotRefs.push_back(s.ref());
    }
    a.component = &a.areaObject->addComponent<MakineGirisStackAlanlariKontrol>();
    a.component->_makineAdi = a.container->name();
    a.component->_girisSirasi1 = slotRefs;
    a.component->_stackObjesi = templates;
    a.component->_stacklenecekObjeNumarasi = kind;
    return a;
  }

  void step(int frames = 1) {
    for (int i = 0; i < frames; ++i) world.frame(kStep);
  }
  /// Long enough for every jump of a pickup (0.2 s) or a delivery (0.5 s) to land.
  void settle() { step(40); }

  /// Lines logged since the last call (or since the world began).
  std::vector<std::string> takeLog() {
    std::vector<std::string> lines = world.log().lines();
    world.log().clearMemory();
    return lines;
  }
  std::size_t countLines(const std::vector<std::string>& lines, const std::string& text) const {
    return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), text));
  }

  /// Index in `list` of the entry that is `object`, or -1.
  static int indexIn(const ObjectList& list, const engine::Object* object) {
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (list[i].get() == object) return static_cast<int>(i);
    }
    return -1;
  }

 private:
  ObjectList makeTemplates() {
    ObjectList list;
    for (int kind = 1; kind <= kItemKindCount; ++kind) {
      engine::Object& t = world.createObject("Sablon" + std::to_string(kind));
      t.setPosition({0.0f, -100.0f, 0.0f});
      t.setTag(std::string(kTagToplanabilirler));
      world.createObject(kMarks[static_cast<std::size_t>(kind - 1)], &t);
      world.createObject("Bitmis", &t);
      auto& volume = t.addComponent<engine::Volume>();
      volume.setSize(engine::Vec3(0.3f));
      volume.setTrigger(true);
      world.markTemplate(t);
      list.push_back(t.ref());
    }
    return list;
  }

  int areas_ = 0;
};

}  // namespace game::carrytest
