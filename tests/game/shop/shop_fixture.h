#pragma once
// A small shop for the customer tests: the spawner with its six path points, one shelf with
// its input area and delivery slots, the queue point, cash desks with their spots, two
// cashiers and two money piles, and a customer template with a carry point.
//
// Without a floor there is no navmesh: customers stand where the test puts them, and a test
// walks them into a trigger volume with enter(). With a floor they walk the path themselves.
//
// Layout, seen from above (x right, z forward): the path runs up the left side (P0 to P3),
// turns right at P4 toward the shelf, the queue point and the desks lie on the right, and the
// exit P5 is at the bottom left beside the spawn point.

#include <cstddef>
#include <string>
#include <vector>

#include "engine/animator.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/navigation/nav_agent.h"
#include "engine/navigation/navigation.h"
#include "engine/physics/body.h"
#include "engine/physics/volume.h"
#include "game/core/GameController.h"
#include "game/economy/moneyGrubuKontrolu.h"
#include "game/production/MakineGirisStackAlanlariKontrol.h"
#include "game/shop/ClientAI.h"
#include "game/shop/ClientHareket.h"
#include "game/shop/KasaScript.h"
#include "game/shop/siraDoluluk.h"

namespace game::shop_test {

inline constexpr float kStep = 0.02f;
// Far beyond any test's length: the spawner checks only when a test asks it to.
inline constexpr float kNoCadence = 1.0e6f;

struct ShopOptions {
  bool floor = false;
  /// At most four.
  int desks = 2;
  int slots = 3;
  int bundlesPerPile = 4;
};

struct Desk {
  engine::Object* point = nullptr;
  siraDoluluk* occupancy = nullptr;
  std::vector<engine::Object*> spots;
};

struct ShopWorld {
  explicit ShopWorld(ShopOptions options = {}, engine::WorldConfig config = {}) : world(config) {
    if (options.floor) {
      engine::Object& floor = world.createObject("Floor");
      floor.setStatic(true);
      floor.setPosition({0.0f, -0.5f, 0.0f});
      floor.addComponent<engine::Volume>().setSize({20.0f, 1.0f, 20.0f});
    }
    game = &world.createObject("Game").addComponent<GameController>();

    const engine::Vec3 pathAt[6] = {{-6, 0, -6}, {-6, 0, -3}, {-6, 0, 0},
                                    {-6, 0, 3},  {-3, 0, 6},  {-9, 0, -8}};
    for (int i = 0; i < 6; ++i) {
      // Appended, not "P" + to_string: GCC 12 sees a false overlap in that insert (-Wrestrict).
      std::string name = "P";
      name += std::to_string(i);
      path.push_back(&makePoint(name, pathAt[i]));
    }
    queue = &makePoint("Queue", {5, 0, 3});
    spawn = &world.createObject("Spawn");
    spawn->setPosition({-6, 0, -8.5f});

    makeShelf(options.slots);
    const engine::Vec3 deskAt[4] = {{8, 0, 0}, {8, 0, -4}, {3, 0, -4}, {3, 0, -8}};
    for (int k = 0; k < options.desks && k < 4; ++k) makeDesk(k, deskAt[k]);
    cashier1 = &world.createObject("Cashier1").addComponent<engine::Animator>();
    cashier2 = &world.createObject("Cashier2").addComponent<engine::Animator>();
    pile1 = &makePile("Pile1", options.bundlesPerPile);
    pile2 = &makePile("Pile2", options.bundlesPerPile);

    customerTemplate = &makeCustomerTemplate("Customer");
    makeSpawner();
  }

  /// Runs the start-up frame, then sets the game running.
  void startGame() {
    world.frame(kStep);
    game->isContinue = true;
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) world.frame(kStep);
  }
  /// Runs whole frames of kStep for about `seconds`.
  void run(float seconds) { frames(static_cast<int>(seconds / kStep + 0.5f)); }

  /// Makes the spawner check the shelves on the next frame, and runs that frame and one more,
  /// in which a new customer claims its shoe. Returns the new customer, or null.
  ClientHareket* spawnByCheck() {
    const std::size_t before = customers().size();
    spawner->_timer = spawner->_spawnHizi + 1.0f;
    frames(2);
    const std::vector<ClientHareket*> now = customers();
    return now.size() > before ? now.back() : nullptr;
  }
  /// A copy of the customer template at the spawn point, made directly (as the spawner does,
  /// but whatever the shelves hold); it claims its shoe in the next frame.
  ClientHareket& spawnDirectly() {
    engine::Object& c =
        world.instantiate(*customerTemplate, spawn->position(), engine::kIdentityRotation);
    world.frame(kStep);
    return *c.getComponent<ClientHareket>();
  }
  /// Customers in creation order.
  std::vector<ClientHareket*> customers() const {
    std::vector<ClientHareket*> out;
    for (engine::Object* o : world.findAllWithTag("Customer"))
      out.push_back(o->getComponent<ClientHareket>());
    return out;
  }

  /// Puts `customer` into `target`'s trigger volume, out of any other, and runs the frames
  /// in which physics reports the entry.
  void enter(ClientHareket& customer, const engine::Object& target) {
    customer.object().setPosition(target.position());
    frames(2);
  }
  /// Takes `customer` out of every trigger volume.
  void leaveAll(ClientHareket& customer) {
    customer.object().setPosition({0.0f, 0.0f, -20.0f});
    frames(2);
  }

  /// A free shoe in delivery slot `i`.
  engine::Object& putShoe(int i, bool claimed = false) {
    engine::Object& shoe =
        world.createObject("Shoe" + std::to_string(i), slots[static_cast<std::size_t>(i)]);
    world.createObject("kind9", &shoe);
    world.createObject("finished", &shoe).setTag(claimed ? "Dolu" : "Bos");
    world.createObject("box", &shoe).setActive(false);
    return shoe;
  }

  static engine::Animator& anim(const ClientHareket& c) { return *c._ClientAnim; }
  static bool flag(const ClientHareket& c, const char* name) {
    return c._ClientAnim->getBool(name);
  }
  int shownBundles(const moneyGrubuKontrolu& pile) const {
    int shown = 0;
    for (const engine::Object* b : pile.object().children()) shown += b->activeSelf() ? 1 : 0;
    return shown;
  }
  std::size_t logged(std::string_view text) const {
    std::size_t n = 0;
    for (const std::string& line : world.log().lines()) n += line == text ? 1 : 0;
    return n;
  }

  engine::World world;
  GameController* game = nullptr;
  std::vector<engine::Object*> path;
  engine::Object* queue = nullptr;
  engine::Object* spawn = nullptr;
  engine::Object* shelf = nullptr;
  engine::Object* shelfArea = nullptr;
  std::vector<engine::Object*> slots;
  std::vector<Desk> desks;
  engine::Animator* cashier1 = nullptr;
  engine::Animator* cashier2 = nullptr;
  moneyGrubuKontrolu* pile1 = nullptr;
  moneyGrubuKontrolu* pile2 = nullptr;
  engine::Object* customerTemplate = nullptr;
  ClientAI* spawner = nullptr;

 private:
  engine::Object& makePoint(std::string name, const engine::Vec3& at) {
    engine::Object& p = world.createObject(std::move(name));
    p.setStatic(true);
    p.setPosition(at);
    auto& v = p.addComponent<engine::Volume>();
    v.setSize({1.0f, 2.0f, 1.0f});
    v.setCenter({0.0f, 1.0f, 0.0f});
    v.setTrigger(true);
    return p;
  }

  void makeShelf(int slotCount) {
    shelf = &world.createObject("Shelf");
    shelf->setPosition({2, 0, 7});
    shelfArea = &world.createObject("Area", shelf);
    shelfArea->setStatic(true);
    shelfArea->setTag("GirisAlani");
    auto& v = shelfArea->addComponent<engine::Volume>();
    v.setSize({2.0f, 2.0f, 2.0f});
    v.setCenter({0.0f, 1.0f, 0.0f});
    v.setTrigger(true);
    world.createObject("Label", shelf);
    auto& area = shelfArea->addComponent<MakineGirisStackAlanlariKontrol>();
    area._makineAdi = "Reyon";
    for (int i = 0; i < slotCount; ++i) {
      engine::Object& slot = world.createObject("Slot" + std::to_string(i), shelf);
      slot.setLocalPosition(
          {-1.0f + 0.5f * static_cast<float>(i % 5), 1.0f, 1.5f + static_cast<float>(i / 5)});
      slots.push_back(&slot);
      area._girisSirasi1.emplace_back(slot);
    }
  }

  void makeDesk(int k, const engine::Vec3& at) {
    Desk d;
    d.point = &makePoint("Desk" + std::to_string(k), at);
    d.occupancy = &d.point->addComponent<siraDoluluk>();
    auto& spots = d.point->addComponent<KasaScript>();
    for (int s = 0; s < 3; ++s) {
      engine::Object& spot = world.createObject("Spot" + std::to_string(s), d.point);
      spot.setLocalPosition({1.0f, 1.0f, -0.5f + 0.5f * static_cast<float>(s)});
      spots._gidilecekKasaKonumlari.emplace_back(spot);
      d.spots.push_back(&spot);
    }
    desks.push_back(d);
  }

  moneyGrubuKontrolu& makePile(std::string name, int bundles) {
    engine::Object& pile = world.createObject(std::move(name));
    for (int i = 0; i < bundles; ++i)
      world.createObject("Bundle" + std::to_string(i), &pile).setActive(false);
    return pile.addComponent<moneyGrubuKontrolu>();
  }

  engine::Object& makeCustomerTemplate(std::string name) {
    engine::Object& c = world.createObject(std::move(name));
    c.setTag("Customer");
    world.createObject("Model", &c);
    engine::Object& carry = world.createObject("CarryPoint", &c);
    carry.setLocalPosition({0.0f, 1.5f, 0.5f});
    auto& body = c.addComponent<engine::Body>();
    body.isKinematic = true;
    body.useGravity = false;
    auto& v = c.addComponent<engine::Volume>();
    v.setSize({0.6f, 2.0f, 0.6f});
    v.setCenter({0.0f, 1.0f, 0.0f});
    v.setTrigger(true);
    auto& agent = c.addComponent<engine::NavAgent>();
    agent.speed = 8.0f;
    agent.acceleration = 60.0f;
    agent.angularSpeed = 1080.0f;
    agent.radius = 0.3f;
    auto& animator = c.addComponent<engine::Animator>();
    auto& journey = c.addComponent<ClientHareket>();
    journey._agent = agent;
    journey._stackNoktasi = carry;
    journey._ClientAnim = animator;
    journey._gidecegiYol = 5;
    world.markTemplate(c);
    return c;
  }

  void makeSpawner() {
    engine::Object& o = world.createObject("Spawner");
    o.setTag("ClientAI");
    spawner = &o.addComponent<ClientAI>();
    spawner->SpawnPoints.emplace_back(*spawn);
    spawner->ClientsList.emplace_back(*customerTemplate);
    for (engine::Object* p : path) spawner->_birinciYol.emplace_back(*p);
    for (engine::Object* s : slots) spawner->tempStackReyonListe.emplace_back(*s);
    spawner->_spawnHizi = kNoCadence;
    spawner->SiraPointleri.emplace_back(*queue);
    for (const Desk& d : desks) spawner->KasaPointleri.emplace_back(*d.point);
    spawner->Kasiyer1 = *cashier1;
    spawner->Kasiyer2 = *cashier2;
    spawner->paraGrubu1 = pile1->object();
    spawner->paraGrubu2 = pile2->object();
  }
};

}  // namespace game::shop_test
