// Every production line of the real level works once it is bought: a save in which every
// truck line and machine is bought, the paid trucks are paid off and every machine input
// holds three of its inputs. Each truck unloads ten items of its kind onto its own pile,
// and each machine drops its product, finished if it is a shoe, into its own output row.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/core/keys.h"
#include "game/economy/BedelOdendiScripti.h"
#include "game/production/KamyonTetikleme.h"
#include "game/production/MakineGirisStackAlanlariKontrol.h"
#include "game/production/PresinCalismasi.h"
#include "tests/game/level/level_fixture.h"

namespace level_test {
namespace {

int itemsOfKind(const std::vector<engine::Ref<engine::Object>>& slots, const std::string& mark) {
  int n = 0;
  for (const auto& s : slots)
    n += s->childCount() == 1 && s->child(0)->child(0)->name() == mark ? 1 : 0;
  return n;
}

TEST(LevelLines, EveryBoughtTruckAndMachineDeliversItsOwnKind) {
  engine::Store store;
  {
    // A first look at the level gives the names under which the save records it.
    Level names(store);
    for (const auto& b : names.world().each<game::BedelOdendiScripti>())
      store.setInt(game::keys::bought(b._makinePlayerPrefAdi), 1);
    for (const auto& t : names.world().each<game::KamyonTetikleme>()) {
      store.setInt(game::keys::truckPriceInitialised(t._kamyonNo), 1);
      store.setInt(game::keys::truckPrice(t._kamyonNo), 0);
    }
    for (const auto& a : names.world().each<game::MakineGirisStackAlanlariKontrol>()) {
      if (a._stacklenecekObjeNumarasi > 8) continue;  // shelves stay empty: no customers
      store.setInt(game::keys::inputAreaInitialised(a._makineAdi), 1);
      for (int i = 0; i < 10; ++i)
        store.setInt(game::keys::inputAreaSlot(a._makineAdi, i),
                     i < 3 ? a._stacklenecekObjeNumarasi - 1 : -1);
    }
  }

  Level level(store);
  engine::World& world = level.world();
  const std::vector<std::string> marks = [&] {
    std::vector<std::string> m;
    for (const auto& t :
         level.player().getComponent<game::ObjeToplamaPlayer>()->_stacklenebilirObjeler)
      m.push_back(t->child(0)->name());
    return m;
  }();
  level.frames(1);
  ASSERT_TRUE(level.tapToStart());

  // Paid-off trucks leave on their own; truck 1 waits for the player.
  const auto trucks = world.each<game::KamyonTetikleme>().all();
  ASSERT_TRUE(level.runUntil(
      [&] {
        for (const auto* t : trucks) {
          if (t->_kamyonNo != 1 &&
              itemsOfKind(t->_stackNoktalari, t->_tasinanObj->child(0)->name()) < 10)
            return false;
        }
        return true;
      },
      20.0f));
  for (const auto* t : trucks) {
    SCOPED_TRACE(t->_kamyonNo);
    const int expected = t->_kamyonNo == 1 ? 0 : 10;
    EXPECT_EQ(itemsOfKind(t->_stackNoktalari, t->_tasinanObj->child(0)->name()), expected);
    EXPECT_FALSE(t->_gitti);
  }

  const auto presses = world.each<game::PresinCalismasi>().all();
  ASSERT_EQ(presses.size(), 10u);
  const auto produced = [&](const game::PresinCalismasi& p) {
    return itemsOfKind(p._cikisSirasi, p._degisekObje1->child(0)->name());
  };
  ASSERT_TRUE(level.runUntil(
      [&] {
        for (const auto* p : presses) {
          if (produced(*p) < 2) return false;
        }
        return true;
      },
      40.0f));
  level.run(1.1f);
  for (const auto* p : presses) {
    SCOPED_TRACE(p->object().path());
    const engine::Object& product = *p->_cikisSirasi[0]->child(0);
    EXPECT_EQ(product.tag(), "toplanabilirler");
    if (p->_ayakkabiUretimMakinesi) {
      EXPECT_FALSE(product.child(0)->activeSelf());
      EXPECT_TRUE(product.child(1)->activeSelf());
    }
  }
}

int held(const engine::Object& container) {
  int n = 0;
  for (std::size_t i = 2; i < container.childCount(); ++i)
    n += static_cast<int>(container.child(i)->childCount());
  return n;
}

// The two workers, bought with their lines: each empties its pile into its press without the
// player, and the press turns the skins into processed ones.
TEST(LevelLines, TheWorkersCarryTheirRawSkinsToTheirPresses) {
  engine::Store store;
  for (const char* k : {"IscilerAlindi", "Kamyon3Alindi", "YilanMakinesiAlindi", "Kamyon4Alindi",
                        "TimsahMakinesiAlindi"}) {
    store.setInt(game::keys::bought(k), 1);
  }
  for (const int truck : {3, 4}) {
    store.setInt(game::keys::truckPriceInitialised(truck), 1);
    store.setInt(game::keys::truckPrice(truck), 0);
  }
  Level level(store);
  level.frames(1);
  ASSERT_TRUE(level.tapToStart());
  for (const char* line : {"Yilan", "Timsah"}) {
    SCOPED_TRACE(line);
    const std::string press = std::string("Fabrika/Isleme/Isleme_") + line + "/Makine";
    const std::string pile =
        std::string("Kamyonlar/Hat") + (line[0] == 'Y' ? "3" : "4") + "/Kamyoncu/Yigin";
    ASSERT_TRUE(level.runUntil([&] { return held(level.at(press + "/Pres/Cikis")) >= 5; }, 60.0f))
        << "pile " << held(level.at(pile)) << ", input " << held(level.at(press + "/Giris"));
    EXPECT_LE(held(level.at(pile)), 2);
  }
  EXPECT_EQ(level.carried(), 0u);  // the player never moved
}

}  // namespace
}  // namespace level_test
