// What the components of the real level rely on in its data: tags, names, child indices,
// list lengths, references that point where they must, keys that do not collide, prices in
// steps of 10. Read from the built world, before anything has run.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/animator.h"
#include "engine/navigation/nav_agent.h"
#include "engine/physics/body.h"
#include "engine/physics/volume.h"
#include "engine/renderer.h"
#include "game/carry/WorkerEsyaToplama.h"
#include "game/core/CameraMovement.h"
#include "game/core/JoystickController.h"
#include "game/core/keys.h"
#include "game/economy/BedelOdemeScrit.h"
#include "game/economy/BedelOdendiScripti.h"
#include "game/economy/PlayerController.h"
#include "game/economy/ReyonKontrol.h"
#include "game/economy/moneyGrubuKontrolu.h"
#include "game/production/KamyonTetikleme.h"
#include "game/production/MakineAnimasyonlari.h"
#include "game/production/MakineGirisStackAlanlariKontrol.h"
#include "game/production/PresinCalismasi.h"
#include "game/shop/ClientAI.h"
#include "game/shop/KasaScript.h"
#include "game/shop/ReyonAcmaKontrol.h"
#include "game/shop/siraDoluluk.h"
#include "game/tutorial/OnBoardingController.h"
#include "game/workers/WorkerAI.h"
#include "tests/game/level/level_fixture.h"

namespace level_test {
namespace {

// The name of child 0 is what tells kinds apart throughout these tests. An object without children
// gives an empty string, which matches no named kind, rather than asking for a child that is not
// there.
std::string mark(const engine::Object& item) {
  return item.childCount() > 0 ? item.child(0)->name() : "";
}

// One trigger among the object's volumes is enough; solid volumes beside it do not change the
// answer, and an object with no volume gives false.
bool hasTrigger(const engine::Object& o) {
  for (const engine::Volume* v : o.getComponents<engine::Volume>()) {
    if (v->isTrigger()) return true;
  }
  return false;
}

// The delivery slots of an area container: its children from index 2 on.
std::vector<const engine::Object*> slotsOf(const engine::Object& container) {
  std::vector<const engine::Object*> slots;
  // Slots come out in child order, which the list comparisons below depend on. A container with
  // two children or fewer gives an empty list.
  for (std::size_t i = 2; i < container.childCount(); ++i) slots.push_back(container.child(i));
  return slots;
}

// Turns references into plain pointers, keeping order and length, so that comparing the result
// with slotsOf() checks both which objects are listed and where each one stands.
std::vector<const engine::Object*> objects(const std::vector<engine::Ref<engine::Object>>& refs) {
  std::vector<const engine::Object*> out;
  for (const auto& r : refs) out.push_back(r.get());
  return out;
}

// Counts a component's scene-object references, set and unset, through its field list.
struct ObjectRefCount {
  // Both counters are needed: a total alone would not tell a reference that the level left empty
  // from one that it filled.
  int set = 0;
  int unset = 0;
  template <class T>
  void operator()(std::string_view, T& value) {
    // The conditional picks one of the two counters and the increment acts on that one. Fields of
    // other types, references to components among them, compile to nothing here and are not
    // counted.
    if constexpr (std::is_same_v<T, engine::Ref<engine::Object>>) ++(value ? set : unset);
  }
};

// A bought thing is child 0 of an object that carries BedelOdendiScripti; the pay zone's group is
// child 1 of the same object. A root has no parent and gives false before anything is
// dereferenced.
bool isBoughtThing(const engine::Object& o) {
  const engine::Object* group = o.parent();
  return group != nullptr && group->getComponent<game::BedelOdendiScripti>() != nullptr &&
         group->child(0) == &o;
}

// Each test gets its own empty store and a freshly built level. No frame has run when a test body
// starts, so activity flags, tags and positions are those of the scene file unless the test itself
// runs frames.
class LevelStructure : public ::testing::Test {
 protected:
  // The order of these members matters: the level is built on the store and the world reference
  // comes from the level. Destruction runs backwards, so the store outlives the level as Level
  // requires.
  engine::Store store;
  Level level{store};
  engine::World& world = level.world();
  // The bag's kind templates: entry k - 1 is the template of kind k.
  std::vector<std::string> kindMarks() const {
    std::vector<std::string> marks;
    for (const auto& t :
         level.player().getComponent<game::ObjeToplamaPlayer>()->_stacklenebilirObjeler)
      marks.push_back(mark(*t));
    return marks;
  }
};

// Game code and tests fetch these objects by tag and expect a single answer, so each tag has to be
// borne by exactly one object.
TEST_F(LevelStructure, TheTaggedObjectsAndTheStartButtonAreThere) {
  for (const char* tag :
       {"Player", "MainCamera", "ClientAI", "OnBoardingController", "ArastirmaBinasi"}) {
    EXPECT_EQ(world.findAllWithTag(tag).size(), 1u) << tag;
  }
  const auto& button = level.component<engine::Button>("UI/TapToStartPanel/TapToStartButton");
  // The button holds its target as a reference but its component and operation as text. No
  // compiler checks that text, so renaming the component or the operation has to be followed in
  // the level data.
  EXPECT_EQ(button.target.get(), &level.at("UIController"));
  EXPECT_EQ(button.component, "UIController");
  EXPECT_EQ(button.operation, "TapToStartButtonClick");
  EXPECT_NE(world.findWithTag("MainCamera")->getComponent<game::CameraMovement>(), nullptr);
  EXPECT_NE(world.findWithTag("OnBoardingController")->getComponent<game::OnBoardingController>(),
            nullptr);
  EXPECT_TRUE(world.findWithTag("ArastirmaBinasi")->isStatic());
}

// The order of the template list is the numbering of the kinds for the whole game: trucks,
// machines, shelves and saved slots all refer to it. Inserting a kind in the middle shifts the
// ones after it.
TEST_F(LevelStructure, ThePlayerCarriesTwelveSlotsAndKnowsTheFourteenKinds) {
  const engine::Object& player = level.player();
  const auto& bag = *player.getComponent<game::ObjeToplamaPlayer>();
  ASSERT_GE(bag._playerStackAlanlari.size(), 12u);
  std::set<const engine::Object*> slots;
  for (const auto& s : bag._playerStackAlanlari) {
    ASSERT_TRUE(s);
    EXPECT_EQ(s->parent(), bag._playerStackAlanlari[0]->parent());
    EXPECT_EQ(s->childCount(), 0u);
    slots.insert(s.get());
  }
  // The set drops repeats, so equal sizes mean that no slot is listed twice; two items would
  // otherwise be sent to one place.
  EXPECT_EQ(slots.size(), bag._playerStackAlanlari.size());

  const std::vector<std::string> marks = kindMarks();
  ASSERT_EQ(marks.size(), 14u);
  // Marks must differ because kinds are recognised by mark alone. With two equal marks a search
  // would stop at the first and report the wrong kind.
  EXPECT_EQ(std::set<std::string>(marks.begin(), marks.end()).size(), 14u);
  for (const auto& t : bag._stacklenebilirObjeler) EXPECT_EQ(t->tag(), "toplanabilirler");
  // Shoes: finished look at child 1, free ("Bos") and hidden, the box at child 2.
  for (std::size_t k = 8; k < 14; ++k) {
    const engine::Object& shoe = *bag._stacklenebilirObjeler[k];
    ASSERT_GE(shoe.childCount(), 3u);
    EXPECT_EQ(shoe.child(1)->tag(), "Bos");
    EXPECT_FALSE(shoe.child(1)->activeSelf());
    EXPECT_FALSE(shoe.child(2)->activeSelf());
  }

  const auto* body = player.getComponent<engine::Body>();
  ASSERT_NE(body, nullptr);
  // The player is moved as a dynamic body, so collisions act on it; the three frozen axes keep
  // those collisions from tipping it over.
  EXPECT_FALSE(body->isKinematic);
  EXPECT_TRUE(body->freezeRotationX && body->freezeRotationY && body->freezeRotationZ);
  EXPECT_TRUE(hasTrigger(player));
  const auto& joystick = *player.getComponent<game::JoystickController>();
  EXPECT_TRUE(joystick._floatingJoystick && joystick._rigidbody && joystick._animator);
  const auto& pay = *player.getComponent<game::PlayerController>();
  EXPECT_TRUE(pay._moneyEfektSpawnPoint && pay._moneyEfektObject && pay._gidecekParaObject &&
              pay._paraUI && pay._bedelOdemePara && pay._moneySpawnPoint);
  EXPECT_EQ(pay._bedelOdemePara->tag(), "BedelOdemeMoney");
  EXPECT_EQ(pay._gidecegiKonum->parent(), pay._gidecekParaParent.get());
}

// An input area is found from its container by position: child 0 is the area and the slots start
// at index 2. Adding a child before the slots would shift them for whoever looks them up by index.
TEST_F(LevelStructure, EveryInputAreaIsChildZeroOfItsContainerWithItsSlotsFromChildTwo) {
  const std::vector<std::string> marks = kindMarks();
  std::set<std::string> prefixes;
  const auto areas = world.each<game::MakineGirisStackAlanlariKontrol>().all();
  EXPECT_EQ(areas.size(), 4u + 8u + 9u);
  for (const auto* area : areas) {
    const engine::Object& o = area->object();
    SCOPED_TRACE(o.path());
    EXPECT_EQ(o.tag(), "GirisAlani");
    EXPECT_TRUE(hasTrigger(o));
    EXPECT_EQ(o.childCount(), 0u);  // a worker tests child 0 of the container like a slot
    ASSERT_NE(o.parent(), nullptr);
    EXPECT_EQ(o.parent()->child(0), &o);
    // Order counts as well as content: the save records a slot under its index in this list, so
    // entry 0 has to be child 2, entry 1 child 3, and so on.
    EXPECT_EQ(objects(area->_girisSirasi1), slotsOf(*o.parent()));
    EXPECT_EQ(area->_girisSirasi1.size(), 10u);
    ASSERT_EQ(area->_stackObjesi.size(), 14u);
    // A saved slot holds the kind minus one, or -1 when empty, so a shoe of kind 9 is stored as 8.
    // The area's list and the bag's must therefore agree entry by entry, not merely hold the same
    // kinds.
    for (std::size_t k = 0; k < 14; ++k) EXPECT_EQ(mark(*area->_stackObjesi[k]), marks[k]);
    EXPECT_GE(area->_stacklenecekObjeNumarasi, 1);
    EXPECT_LE(area->_stacklenecekObjeNumarasi, 14);
    EXPECT_TRUE(area->_adetYazilacak && area->_adetText);
    EXPECT_EQ(area->_makineAdi.back(), '_');  // prefix + slot index never meets another prefix
    // insert() reports false for a prefix already seen. Two areas with one prefix would write
    // their slots under the same keys and overwrite each other's contents.
    EXPECT_TRUE(prefixes.insert(area->_makineAdi).second);
  }
}

// Each truck's load, price, drive and pile are tied to its number, which also forms its save keys.
TEST_F(LevelStructure, FourTrucksEachWithFortyEightStackingPointsAndADriveThatComesBack) {
  const auto trucks = world.each<game::KamyonTetikleme>().all();
  ASSERT_EQ(trucks.size(), 4u);
  const std::vector<std::string> marks = kindMarks();
  std::set<int> numbers;
  for (const auto* t : trucks) {
    SCOPED_TRACE(t->object().path());
    EXPECT_EQ(t->object().name(), "Kamyoncu");
    EXPECT_TRUE(hasTrigger(t->object()));
    numbers.insert(t->_kamyonNo);
    ASSERT_GE(t->_stackNoktalari.size(), 48u);
    std::set<const engine::Object*> points;
    for (const auto& p : t->_stackNoktalari) points.insert(p.get());
    // As many distinct points as list entries means that no stacking point appears twice.
    EXPECT_EQ(points.size(), t->_stackNoktalari.size());
    // Raw material only: kinds 1, 3, 5, 7 for trucks 1 to 4.
    ASSERT_TRUE(t->_tasinanObj);
    // The index is the kind minus one: truck 1 gives 0 and so kind 1, truck 2 gives 2 and so kind
    // 3, truck 4 gives 6 and so kind 7.
    EXPECT_EQ(mark(*t->_tasinanObj), marks[static_cast<std::size_t>(2 * t->_kamyonNo - 2)]);
    EXPECT_EQ(t->_tasinanObj->tag(), "toplanabilirler");
    EXPECT_EQ(t->_bedelTextDegeri % 10, 0);
    // Comparing the two conditions checks both directions at once: truck 1 must be free, and a
    // truck with another number must have a price above zero.
    EXPECT_EQ(t->_bedelTextDegeri > 0, t->_kamyonNo != 1);
    EXPECT_TRUE(t->_kareAlanBedel && t->_buyText && t->_hareketNoktasi && t->_StacklemeBaslangici &&
                t->_fullObjesi);

    // The drive: a "runforward" clip on the truck that starts and ends where it is parked.
    ASSERT_TRUE(t->_kamyonObj);
    const engine::Object& truck = *t->_kamyonObj;
    EXPECT_NE(truck.getComponent<engine::Animator>(), nullptr);
    const auto* drive = truck.getComponent<engine::AnimClip>();
    ASSERT_NE(drive, nullptr);
    EXPECT_EQ(drive->flag, "runforward");
    EXPECT_TRUE(drive->fault().empty());
    // Both ends of the clip must equal the parked position. A different first key would make the
    // truck jump as it sets off, and a different last key would leave it parked elsewhere after
    // the drive.
    EXPECT_EQ(drive->positions.front(), truck.localPosition());
    EXPECT_EQ(drive->positions.back(), truck.localPosition());
    ASSERT_TRUE(t->_yukIndırmeColliderObj);
    // As a child of the truck, the unloading collider travels with it through the drive.
    EXPECT_EQ(t->_yukIndırmeColliderObj->parent(), &truck);
    // Its pile for workers: a container whose child 0 bears "StackAlani".
    const engine::Object* pile = t->_stackNoktalari[0]->parent();
    EXPECT_EQ(pile->child(0)->tag(), "StackAlani");
    // The truck's stacking points and the container's slots must be the same list in the same
    // order, since the truck fills by its list while a worker looks through the container.
    EXPECT_EQ(slotsOf(*pile), objects(t->_stackNoktalari));
  }
  // With four trucks asserted above, this set can only match when each number from 1 to 4 is used
  // once.
  EXPECT_EQ(numbers, (std::set<int>{1, 2, 3, 4}));
}

// Follows each press from its input areas to its product. Raw kinds are odd, their processed forms
// are the next even number, and the shoes are 9 to 14.
TEST_F(LevelStructure, TheMachinesMakeEverySixShoeModelsFromTheFourMaterials) {
  const std::vector<std::string> marks = kindMarks();
  const auto kindOf = [&](const engine::Object& item) {
    // Turns a position in the mark list into a kind number. With fourteen marks, an unknown mark
    // lands on the end and gives 15, which lies outside the range of kinds.
    return static_cast<int>(std::find(marks.begin(), marks.end(), mark(item)) - marks.begin()) + 1;
  };
  const auto presses = world.each<game::PresinCalismasi>().all();
  ASSERT_EQ(presses.size(), 10u);
  std::set<int> processed;
  std::set<int> shoes;
  int twoInput = 0;
  for (const auto* p : presses) {
    const engine::Object& carrier = p->object();
    SCOPED_TRACE(carrier.path());
    ASSERT_TRUE(p->_baslangicNoktasi && p->_ortaNoktasi && p->_finishNoktasi && p->_presUcu &&
                p->_presBacaklari);
    // Local positions can be compared because the points are checked just below to share the
    // carrier's parent; under different parents equal numbers would mean different places.
    EXPECT_EQ(carrier.localPosition(), p->_baslangicNoktasi->localPosition());
    for (const auto* point :
         {p->_baslangicNoktasi.get(), p->_ortaNoktasi.get(), p->_finishNoktasi.get()}) {
      EXPECT_EQ(point->parent(), carrier.parent());
    }
    EXPECT_TRUE(hasTrigger(carrier));
    EXPECT_TRUE(hasTrigger(*p->_presUcu));
    EXPECT_TRUE(p->_presBasmaEfect && p->_renkPuskurtmeEfect && p->_uyariUnlemObj);
    EXPECT_FALSE(p->_presBasmaEfect->activeSelf());
    ASSERT_FALSE(p->_cikisSirasi.empty());
    EXPECT_EQ(objects(p->_cikisSirasi), slotsOf(*p->_cikisSirasi[0]->parent()));
    EXPECT_EQ(p->_cikisSirasi[0]->parent()->child(0)->tag(), "StackAlani");

    // Inputs are the slots of input areas that take what this machine presses.
    const auto inputKind = [&](const std::vector<engine::Ref<engine::Object>>& row) {
      const engine::Object* container = row.at(0)->parent();
      EXPECT_EQ(objects(row), slotsOf(*container));
      return container->child(0)
          ->getComponent<game::MakineGirisStackAlanlariKontrol>()
          ->_stacklenecekObjeNumarasi;
    };
    const int product = kindOf(*p->_degisekObje1);
    const int in1 = inputKind(p->_girisSirasi);
    if (p->_ikiliIhtiyacVar) {
      ++twoInput;
      // The two inputs must take different kinds, or the machine would ask for one material twice.
      EXPECT_NE(inputKind(p->_girisSirasi2), in1);
    }
    if (p->_ayakkabiUretimMakinesi) {
      ASSERT_TRUE(p->_spreyNoktasi);
      EXPECT_TRUE(hasTrigger(*p->_spreyNoktasi));
      EXPECT_EQ(p->_spreyNoktasi->parent(), carrier.parent());
      EXPECT_TRUE(product >= 9 && product <= 14);
      // Shoe machines take processed material only, hence the even kinds 2, 4, 6 and 8.
      EXPECT_TRUE(in1 == 2 || in1 == 4 || in1 == 6 || in1 == 8);
      shoes.insert(product);
    } else {
      EXPECT_FALSE(p->_spreyNoktasi);
      // For example, input 1 must give product 2 and input 7 product 8. The oddness check below is
      // needed too, since a machine turning 2 into 3 would pass this line alone.
      EXPECT_EQ(product, in1 + 1);  // raw in, processed out
      EXPECT_EQ(in1 % 2, 1);
      processed.insert(product);
    }

    // The animation: belts with a texture whose offset scrolls, gears.
    ASSERT_TRUE(p->_MakineAnimasyonScripti);
    const auto* anim = p->_MakineAnimasyonScripti->getComponent<game::MakineAnimasyonlari>();
    ASSERT_NE(anim, nullptr);
    for (const auto* belt : {anim->_ustBant.get(), anim->_altBant.get()}) {
      ASSERT_NE(belt, nullptr);
      ASSERT_NE(belt->getComponent<engine::Renderer>(), nullptr);
      EXPECT_FALSE(belt->getComponent<engine::Renderer>()->texture.empty());
    }
    EXPECT_FALSE(anim->_carkListesi.empty());
    // The extra bellows and lamp parts are required only where this flag is set, and such a
    // machine must take kind 3.
    if (anim->pamukMakinesiMi) {
      EXPECT_EQ(in1, 3);
      EXPECT_TRUE(anim->_koruk1 && anim->_koruk2 && anim->_lamba && anim->_korukefekt1 &&
                  anim->_korukefekt2);
    }
  }
  // Sets ignore repeats, so this checks that each processed kind has a maker, and the next line
  // does the same for the shoe kinds, whichever machine makes them.
  EXPECT_EQ(processed, (std::set<int>{2, 4, 6, 8}));
  EXPECT_EQ(shoes, (std::set<int>{9, 10, 11, 12, 13, 14}));
  EXPECT_GE(twoInput, 1);
  int cotton = 0;
  // Counts over the whole world rather than through the presses, so a flag set on an animation
  // that no press refers to is noticed as well.
  for (const auto& a : world.each<game::MakineAnimasyonlari>()) cotton += a.pamukMakinesiMi ? 1 : 0;
  EXPECT_EQ(cotton, 1);
}

// The many keys built from names and numbers in the level data share one store. A collision would
// let one thing's price or bought flag be read as another's.
TEST_F(LevelStructure, PayZonesFollowTheHierarchyThePlayerRecognisesAndKeysNeverCollide) {
  std::set<std::string> keys;
  // One set collects the keys of all the groups below, so a clash between, say, a shelf's name and
  // a zone's name is caught as well as one within a group. The failing key is printed.
  const auto unique = [&](const std::string& k) { EXPECT_TRUE(keys.insert(k).second) << k; };
  for (const auto& area : world.each<game::MakineGirisStackAlanlariKontrol>()) {
    unique(game::keys::inputAreaInitialised(area._makineAdi));
    for (int i = 0; i < 10; ++i) unique(game::keys::inputAreaSlot(area._makineAdi, i));
  }
  for (const auto& t : world.each<game::KamyonTetikleme>()) {
    unique(game::keys::truckPrice(t._kamyonNo));
    unique(game::keys::truckPriceInitialised(t._kamyonNo));
  }

  const auto zones = world.each<game::BedelOdemeScrit>().all();
  EXPECT_EQ(zones.size(), 13u);
  for (const auto* z : zones) {
    const engine::Object& o = z->object();
    SCOPED_TRACE(o.path());
    EXPECT_EQ(o.name(), "Cube");
    EXPECT_TRUE(hasTrigger(o));
    const engine::Object& group = *o.parent();
    ASSERT_GE(group.childCount(), 1u);
    EXPECT_EQ(group.child(0)->name(), "BedelCanvas");
    // Compares the component itself, not its text: the zone has to write to the very label that
    // stands first on its canvas.
    EXPECT_EQ(z->_bedelAlaniTexti.get(), group.child(0)->child(0)->getComponent<engine::Text>());
    // The zone group is child 1 of the bought-thing activation.
    const engine::Object& activation = *group.parent();
    const auto* bought = activation.getComponent<game::BedelOdendiScripti>();
    ASSERT_NE(bought, nullptr);
    // Child 0 is the thing being sold and child 1 the zone that sells it; isBoughtThing() relies
    // on the same order.
    EXPECT_EQ(activation.child(1), &group);
    EXPECT_GT(z->_bedelDegeri, 0);
    EXPECT_EQ(z->_bedelDegeri % 10, 0);
    unique(game::keys::zonePrice(z->_bedelTextiPlayerPrefAdi));
    unique(game::keys::zonePriceInitialised(z->_bedelTextiPlayerPrefAdi));
    unique(game::keys::zoneFullPrice(z->_bedelTextiPlayerPrefAdi));
    unique(game::keys::bought(bought->_makinePlayerPrefAdi));
  }
  const auto shelves = world.each<game::ReyonKontrol>().all();
  EXPECT_EQ(shelves.size(), 8u);
  for (const auto* r : shelves) {
    SCOPED_TRACE(r->object().path());
    EXPECT_EQ(r->object().name(), "BedelCollider");
    EXPECT_TRUE(hasTrigger(r->object()));
    EXPECT_GT(r->_reyonAcilisBedeli, 0);
    EXPECT_EQ(r->_reyonAcilisBedeli % 10, 0);
    EXPECT_TRUE(r->_reyonBedelText && r->_acilacakObje && r->_kapanacakObj);
    unique(game::keys::shelfPrice(r->_reyonAdi));
    unique(game::keys::shelfPriceInitialised(r->_reyonAdi));
    unique(game::keys::shelfOpened(r->_reyonAdi));
  }
  // The fixed keys go into the same set, so a name in the level that happens to produce one of
  // them fails here.
  for (const std::string_view k :
       {game::keys::kMoney, game::keys::kHediyeParaVerildi, game::keys::kHamDeriIsleme,
        game::keys::kAyakkabiUretimi, game::keys::kReyonaTasi, game::keys::kAcilanSayisi}) {
    unique(std::string(k));
  }
}

// Ties the customers' side together: the path they walk, the desks with their money piles, and the
// shelves from which they claim shoes.
TEST_F(LevelStructure, TheShopHasItsPathDesksPilesAndEveryShelfSlotInTheSpawnersList) {
  const auto& ai = level.component<game::ClientAI>("Magaza/MusteriYonetici");
  // validate() returns its complaint as text, so an empty result means that it found none; the
  // text is printed on failure.
  EXPECT_TRUE(ai.validate().empty()) << ai.validate();
  ASSERT_EQ(ai._birinciYol.size(), 6u);
  for (const auto& p : ai._birinciYol) EXPECT_TRUE(hasTrigger(*p)) << p->path();
  EXPECT_TRUE(hasTrigger(*ai.SiraPointleri.at(0)));
  EXPECT_GT(ai._spawnHizi, 0.0f);
  for (const auto& c : ai.ClientsList) {
    EXPECT_NE(c->getComponent<engine::NavAgent>(), nullptr);
    ASSERT_NE(c->getComponent<engine::Body>(), nullptr);
    // Customers are moved by their navigation agents. A dynamic body would have physics moving the
    // same object as well.
    EXPECT_TRUE(c->getComponent<engine::Body>()->isKinematic);
  }

  ASSERT_EQ(ai.KasaPointleri.size(), 2u);
  for (const auto& desk : ai.KasaPointleri) {
    SCOPED_TRACE(desk->path());
    EXPECT_TRUE(hasTrigger(*desk));
    EXPECT_NE(desk->getComponent<game::siraDoluluk>(), nullptr);
    ASSERT_NE(desk->getComponent<game::KasaScript>(), nullptr);
    EXPECT_TRUE(desk->getComponent<game::KasaScript>()->validate().empty());
  }
  EXPECT_FALSE(isBoughtThing(*ai.KasaPointleri[0]));  // the first desk works without buying
  EXPECT_TRUE(isBoughtThing(*ai.KasaPointleri[1]));   // its own flag off until bought
  EXPECT_TRUE(ai.Kasiyer1 && ai.Kasiyer2);
  for (const engine::Object* pile : {ai.paraGrubu1.get(), ai.paraGrubu2.get()}) {
    ASSERT_NE(pile, nullptr);
    EXPECT_NE(pile->getComponent<game::moneyGrubuKontrolu>(), nullptr);
    // A pile's bundles exist from the start and are hidden; one is switched on when a customer
    // pays. The number of children is thus how many bundles the pile can show at once.
    EXPECT_GE(pile->childCount(), 12u);
    for (const engine::Object* bundle : pile->children()) {
      EXPECT_EQ(bundle->tag(), "money");
      EXPECT_TRUE(hasTrigger(*bundle));
      EXPECT_FALSE(bundle->activeSelf());
    }
  }

  // Shelf units open in threes; each shelf's area slots are all in the spawner's list.
  const auto& opener = level.component<game::ReyonAcmaKontrol>("Magaza/RafYonetici");
  EXPECT_TRUE(opener.validate().empty()) << opener.validate();
  std::vector<const engine::Object*> shelfSlots;
  // Gathers slots unit by unit in the opener's order, and within a unit in child order. The
  // spawner's list is compared with exactly this sequence.
  for (const engine::Object* unit : objects(opener.Reyonlar)) {
    const engine::Object& shelfArea = level.at(unit->path() + "/Raf/Giris");
    const auto* area = shelfArea.child(0)->getComponent<game::MakineGirisStackAlanlariKontrol>();
    ASSERT_NE(area, nullptr);
    EXPECT_GE(area->_stacklenecekObjeNumarasi, 9);
    for (const engine::Object* s : slotsOf(shelfArea)) shelfSlots.push_back(s);
  }
  // With ten slots to a shelf, the first slot of the third unit belongs at index 20. A list with
  // the same slots in another order fails.
  EXPECT_EQ(objects(ai.tempStackReyonListe), shelfSlots);
  std::set<int> shelvedKinds;
  for (const engine::Object* unit : objects(opener.Reyonlar)) {
    shelvedKinds.insert(
        level.component<game::MakineGirisStackAlanlariKontrol>(unit->path() + "/Raf/Giris/Alan")
            ._stacklenecekObjeNumarasi);
  }
  // Each shoe kind needs at least one shelf that accepts it, or its machine would make goods that
  // cannot be sold.
  EXPECT_EQ(shelvedKinds, (std::set<int>{9, 10, 11, 12, 13, 14}));
  for (const engine::Object* area : objects(opener._acilacakAlanlar)) {
    SCOPED_TRACE(area->path());
    EXPECT_TRUE(isBoughtThing(*area));
    // The first step down is the machine's input container, the second the area at that
    // container's child 0.
    EXPECT_NE(area->child(0)->child(0)->getComponent<game::MakineGirisStackAlanlariKontrol>(),
              nullptr);
  }
}

// A worker finds its way through two lists indexed by kind: where the goods wait and where they
// are needed.
TEST_F(LevelStructure, TwoWorkersAreBoughtTogetherAndKnowWhereTheirKindWaitsAndGoes) {
  const auto workers = world.each<game::WorkerAI>().all();
  ASSERT_EQ(workers.size(), 2u);
  for (const auto* w : workers) {
    const engine::Object& o = w->object();
    SCOPED_TRACE(o.path());
    EXPECT_TRUE(isBoughtThing(*o.parent()));
    EXPECT_EQ(w->_agent.get(), o.getComponent<engine::NavAgent>());
    EXPECT_NE(o.getComponent<game::WorkerEsyaToplama>(), nullptr);
    EXPECT_TRUE(hasTrigger(o));
    ASSERT_TRUE(w->_spawnPoint);
    // The bag's finder never names kinds 1 to 3, so a worker delivers kinds from 4 on.
    const auto k = static_cast<std::size_t>(w->_urunTipi1);
    ASSERT_GE(k, 4u);
    // These lists are indexed by the kind itself, not by kind minus one as the bag's templates
    // are. at() throws when a list is too short for the worker's kind.
    const engine::Object* need = w->_ihtiyacNoktalari.at(k).get();
    ASSERT_NE(need, nullptr);
    // The fetch search passes a need point by unless both exist and are switched on.
    ASSERT_NE(need->parent()->parent()->parent(), nullptr);
    // For a container such as Fabrika/Isleme/Isleme_Yilan/Makine/Giris, the second parent is
    // Isleme_Yilan and the fourth is Fabrika. Moving a machine nearer to the root would break this
    // chain.
    ASSERT_NE(need->parent()->parent()->parent()->parent(), nullptr);
    EXPECT_TRUE(need->parent()->parent()->activeSelf());
    // The need point must accept the worker's own kind, or the worker would bring items that the
    // area does not take.
    EXPECT_EQ(need->child(0)
                  ->getComponent<game::MakineGirisStackAlanlariKontrol>()
                  ->_stacklenecekObjeNumarasi,
              w->_urunTipi1);
    const engine::Object* collect = w->_toplamaNoktalari.at(k).get();
    ASSERT_NE(collect, nullptr);
    EXPECT_EQ(collect->child(0)->tag(), "StackAlani");
  }
}

TEST_F(LevelStructure, TheTutorialHasItsArrowAndEightPoints) {
  // The fields are private; the field list shows them.
  ObjectRefCount points;
  // fields() hands each listed field to the counter, which keeps its totals because it is passed
  // as a named object and read afterwards.
  world.findWithTag("OnBoardingController")
      ->getComponent<game::OnBoardingController>()
      ->fields(points);
  EXPECT_EQ(points.set, 9);  // the arrow and the eight points
  EXPECT_EQ(points.unset, 0);
}

// Clips of a child must name their own target: one without moves the animator's object,
// which for the player, customers and trucks would fight physics or navigation.
TEST_F(LevelStructure, ClipsOnChildrenPoseTheChildNotTheCharacter) {
  world.forEachObject([&](const engine::Object& o) {
    for (const auto* clip : o.getComponents<engine::AnimClip>()) {
      EXPECT_TRUE(clip->fault().empty()) << o.path();
      // An object with its own animator may leave the target empty, because moving that object is
      // then what the clip is meant to do.
      if (o.getComponent<engine::Animator>() == nullptr) {
        EXPECT_TRUE(clip->target) << o.path();
      }
    }
  });
}

// Nothing taps the start button here, so the figure's walk must run while the game still waits
// behind the start panel.
TEST_F(LevelStructure, TheResearchFigureWalksIntoItsBuildingBeforeTheFirstTap) {
  EXPECT_TRUE(level.at("Arastirma/YuruyenAdam").activeSelf());
  // The limit of 10 seconds is 500 frames of 0.02. The wait ends at the first frame that finds the
  // figure hidden, so a shorter walk does not slow the test.
  ASSERT_TRUE(
      level.runUntil([&] { return !level.at("Arastirma/YuruyenAdam").activeSelf(); }, 10.0f));
  EXPECT_TRUE(level.at("Arastirma/Masa").activeSelf());
  EXPECT_TRUE(level.at("Arastirma/DuranAdam").activeSelf());
  // Fifteen more frames give the sign time to change after the figure has gone in; its child 2 is
  // checked only then.
  level.run(0.3f);
  EXPECT_TRUE(level.at("Arastirma/Tabela").child(2)->activeSelf());
}

}  // namespace
}  // namespace level_test
