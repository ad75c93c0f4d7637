#pragma once
// A small factory for the worker tests: the fourteen kind templates, one worker (trigger volume,
// navigation agent, bag and routine), need points (area containers under four levels of
// ancestors, with an input area on child 0) and collection points (a "StackAlani" volume on
// child 0, stocked slots from child 2 on).
//
// Without a floor there is no navmesh: the worker stands where a test puts it. With one
// (a static solid box whose top is y = 0) it walks.

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/navigation/nav_agent.h"
#include "engine/physics/volume.h"
#include "game/carry/ItemKinds.h"
#include "game/carry/WorkerEsyaToplama.h"
#include "game/core/GameController.h"
#include "game/production/MakineGirisStackAlanlariKontrol.h"
#include "game/workers/WorkerAI.h"

namespace game::workers_test {

using ObjectList = std::vector<engine::Ref<engine::Object>>;
using engine::Vec3;

inline constexpr float kStep = 0.02f;
inline constexpr int kBagSlots = 10;

/// An area container (children: 0 the area object with its input area and 2 x 2 x 2
/// "GirisAlani" trigger volume, 1 a look, 2 on the delivery slots) under
/// four ancestors; `ancestors[0]` is its parent, `ancestors[3]` four levels up.
struct NeedPoint {
  std::array<engine::Object*, 4> ancestors{};
  engine::Object* container = nullptr;
  MakineGirisStackAlanlariKontrol* area = nullptr;
  engine::Object& child(std::size_t i) const { return *container->child(i); }
};

/// A collection point: child 0 bears the 2 x 2 x 2 "StackAlani" trigger volume, child 1 is a
/// look, the slots from child 2 on stand in a row along +z from 1.2 units out, clear of a
/// worker standing at the point.
struct CollectionPoint {
  engine::Object* container = nullptr;
  engine::Object* stackArea = nullptr;
  std::vector<engine::Object*> slots;
};

class WorkerWorld {
 public:
  engine::World world;
  GameController* game = nullptr;
  ObjectList templates;
  engine::Object* worker = nullptr;
  engine::Object* spawn = nullptr;
  engine::NavAgent* agent = nullptr;
  WorkerEsyaToplama* bag = nullptr;
  WorkerAI* ai = nullptr;
  ObjectList bagSlots;

  /// The worker stands at `at` and spawns there, with `bagSlotCount` slots in its bag; with
  /// `floor`, a 12 x 6 floor lies under the origin.
  explicit WorkerWorld(bool floor = false, const Vec3& at = Vec3(0.0f),
                       int bagSlotCount = kBagSlots) {
    world.log().toMemory(true);
    if (floor) {
      engine::Object& f = world.createObject("Zemin");
      f.setStatic(true);
      f.setPosition({0.0f, -0.5f, 0.0f});
      f.addComponent<engine::Volume>().setSize({12.0f, 1.0f, 6.0f});
    }
    game = &world.createObject("Game").addComponent<GameController>();
    makeTemplates();
    spawn = &world.createObject("Spawn");
    spawn->setPosition(at);
    makeWorker(at, bagSlotCount);
  }

  /// Runs the start-up frame; with `running`, the game is then running.
  void start(bool running = true) {
    world.frame(kStep);
    game->isContinue = running;
  }
  /// Runs `n` frames of one physics step each.
  void ticks(int n = 1) {
    for (int i = 0; i < n; ++i) world.frame(kStep);
  }
  /// Runs frames until the worker's first second is over and the bag flag falls (at most 60).
  void pastFirstSecond() {
    for (int i = 0; i < 60 && ai->_cantaDoluMu; ++i) ticks();
    ASSERT_FALSE(ai->_cantaDoluMu);
  }

  /// A collectable copy of kind `kind`'s template standing at `at`.
  engine::Object& item(int kind, const Vec3& at) {
    return world.instantiate(*templates[static_cast<std::size_t>(kind - 1)], at,
                             engine::kIdentityRotation);
  }
  /// An item of `kind` in the bag's lowest free slot, recorded as a pickup records it.
  engine::Object& carry(int kind) {
    for (const auto& s : bagSlots) {
      if (s->childCount() != 0) continue;
      engine::Object& it = item(kind, s->position());
      it.setTag(std::string(kTagToplanamazlar));
      it.setParent(s.get(), false);
      it.setLocalPosition(Vec3(0.0f));
      bag->ListeBelirleme(it);
      return it;
    }
    ADD_FAILURE() << "bag full";
    return *worker;
  }

  /// A need point for kind `kind` with `childCount` children (at least 1) at `at`, not yet
  /// in any of the worker's lists.
  NeedPoint needPoint(int kind, int childCount, const Vec3& at) {
    NeedPoint p;
    const std::string id = std::to_string(points_++);
    engine::Object* parent = nullptr;
    for (int level = 4; level >= 1; --level) {
      parent = &world.createObject("Kat" + std::to_string(level) + "_" + id, parent);
      p.ancestors[static_cast<std::size_t>(level - 1)] = parent;
    }
    p.container = &world.createObject("Makine" + id, parent);
    p.container->setPosition(at);
    engine::Object& areaObject = world.createObject("GirisAlani", p.container);
    areaObject.setTag(std::string(kTagGirisAlani));
    auto& volume = areaObject.addComponent<engine::Volume>();
    volume.setSize(Vec3(2.0f));
    volume.setTrigger(true);
    ObjectList slots;
    for (int i = 1; i < childCount; ++i) {
      engine::Object& c =
          world.createObject(i == 1 ? "Gorsel" : "Teslim" + std::to_string(i), p.container);
      c.setLocalPosition({1.5f, 0.0f, -2.0f + 0.4f * static_cast<float>(i)});
      if (i >= 2) slots.push_back(c.ref());
    }
    p.area = &areaObject.addComponent<MakineGirisStackAlanlariKontrol>();
    p.area->_makineAdi = "Makine" + id + "_";
    p.area->_girisSirasi1 = slots;
    p.area->_stackObjesi = templates;
    p.area->_stacklenecekObjeNumarasi = kind;
    return p;
  }

  /// A collection point at `at` with `slotCount` slots, the first `stocked` of them holding a
  /// collectable item of `kind`.
  CollectionPoint collectionPoint(int kind, const Vec3& at, int slotCount, int stocked) {
    CollectionPoint c;
    const std::string id = std::to_string(points_++);
    c.container = &world.createObject("Toplama" + id);
    c.container->setPosition(at);
    c.stackArea = &world.createObject("StackAlani", c.container);
    c.stackArea->setTag("StackAlani");
    auto& volume = c.stackArea->addComponent<engine::Volume>();
    volume.setSize(Vec3(2.0f));
    volume.setTrigger(true);
    world.createObject("Gorsel", c.container).setLocalPosition({-1.0f, 0.0f, 0.0f});
    for (int i = 0; i < slotCount; ++i) {
      engine::Object& s = world.createObject("Yer" + std::to_string(i), c.container);
      s.setLocalPosition({0.0f, 0.0f, 1.2f + 0.4f * static_cast<float>(i)});
      c.slots.push_back(&s);
      if (i < stocked) {
        engine::Object& it = item(kind, s.position());
        it.setParent(&s, false);
        it.setLocalPosition(Vec3(0.0f));
      }
    }
    return c;
  }

  /// Makes `p` the worker's need point at `index`.
  void setNeedPoint(std::size_t index, const NeedPoint& p) {
    setEntry(ai->_ihtiyacNoktalari, index, p.container);
  }
  /// Makes `c` the worker's collection point for `kind`.
  void setCollectionPoint(int kind, const CollectionPoint& c) {
    setEntry(ai->_toplamaNoktalari, static_cast<std::size_t>(kind), c.container);
  }

  /// Lines logged since the last call.
  std::vector<std::string> takeLog() {
    std::vector<std::string> lines = world.log().lines();
    world.log().clearMemory();
    return lines;
  }

 private:
  static void setEntry(ObjectList& list, std::size_t index, engine::Object* object) {
    if (list.size() <= index) list.resize(index + 1);
    list[index] = object;
  }

  void makeTemplates() {
    for (int kind = 1; kind <= kItemKindCount; ++kind) {
      engine::Object& t = world.createObject("Sablon" + std::to_string(kind));
      t.setPosition({0.0f, -100.0f, 0.0f});
      t.setTag(std::string(kTagToplanabilirler));
      world.createObject("Tur" + std::to_string(kind), &t);
      world.createObject("Bitmis", &t);
      auto& volume = t.addComponent<engine::Volume>();
      volume.setSize(Vec3(0.3f));
      volume.setTrigger(true);
      world.markTemplate(t);
      templates.push_back(t.ref());
    }
  }

  void makeWorker(const Vec3& at, int slotCount) {
    worker = &world.createObject("Worker");
    worker->setPosition(at);
    auto& volume = worker->addComponent<engine::Volume>();
    volume.setCenter({0.0f, 0.5f, 0.0f});
    volume.setSize({1.0f, 2.0f, 1.0f});
    volume.setTrigger(true);
    agent = &worker->addComponent<engine::NavAgent>();
    agent->speed = 6.0f;
    agent->acceleration = 40.0f;
    // The bag rides above the worker's volume, so carried items add no reports of their own.
    engine::Object& column = world.createObject("Canta", worker);
    column.setLocalPosition({0.0f, 3.0f, 0.0f});
    for (int i = 0; i < slotCount; ++i)
      bagSlots.push_back(world.createObject("Slot" + std::to_string(i), &column).ref());
    bag = &worker->addComponent<WorkerEsyaToplama>();
    bag->_clientStackAlanlari = bagSlots;
    bag->_stacklenebilirObjeler = templates;
    ai = &worker->addComponent<WorkerAI>();
    ai->_agent = agent;
    ai->_spawnPoint = spawn;
  }

  int points_ = 0;
};

}  // namespace game::workers_test
