/*
 * Follows money from a bundle on the floor to the balance: the touch hides the bundle and launches
 * a banknote, and the 10 arrives about a second later with a label refresh. The tests place the
 * player by hand, step fixed frames of 0.02 s and compare the state between them, so the expected
 * times are frame counts. The later tests cover the pile itself, where a request flag brings
 * hidden bundles back one at a time.
 */
#include <gtest/gtest.h>

#include "engine/tween.h"
#include "tests/game/economy/economy_fixture.h"

namespace game::economy_test {
namespace {

const engine::Vec3 kPileAt{-20, 0.5f, 0};

struct MoneyCollection : EconomyWorld, ::testing::Test {
  engine::Object& bundle(moneyGrubuKontrolu& pile, int i) {
    return *pile.object().child(static_cast<std::size_t>(i));
  }
  // Bundles lie 0.5 above the floor, so this puts the player's feet at height 0. The player's box
  // is 1 wide and bundles are 2 apart, so standing on one does not reach its neighbours.
  void standOn(const engine::Object& b) { moveTo(b.position() - engine::Vec3(0, 0.5f, 0)); }
  void standAway() { moveTo({-20, 0, 30}); }
  std::vector<bool> shown(moneyGrubuKontrolu& pile) {
    std::vector<bool> out;
    for (const engine::Object* b : pile.object().children()) out.push_back(b->activeSelf());
    return out;
  }
};

TEST_F(MoneyCollection, StartUpPlacesThePlayerAtTheOriginAndShowsTheStoredBalance) {
  // A moved and turned parent shows that start-up resets the holder as well as the player's own x
  // and z. The disabled volume and the score of 7 are likewise states that start-up must undo.
  engine::Object& holder = world.createObject("PlayerRoot");
  holder.setPosition({5, 0, 5});
  holder.setEulerAngles({0, 30, 0});
  player.setParent(&holder, false);
  player.setLocalPosition({3, 1.5f, -4});
  player.getComponent<engine::Volume>()->setEnabled(false);
  game.score = 7;
  setMoney(120);

  world.frame(kStep);

  EXPECT_EQ(holder.position(), engine::Vec3(0));
  EXPECT_NEAR(glm::length(holder.eulerAngles()), 0.0f, 1e-4f);
  EXPECT_NEAR(player.position().x, 0.0f, 1e-5f);
  EXPECT_NEAR(player.position().y, 1.5f, 1e-5f);
  EXPECT_NEAR(player.position().z, 0.0f, 1e-5f);
  EXPECT_TRUE(player.getComponent<engine::Volume>()->enabled());
  EXPECT_FALSE(game.isContinue);
  EXPECT_EQ(game.score, 0);
  EXPECT_EQ(gameLabel.text(), "120");
  EXPECT_EQ(tapLabel.text(), "120");
}

TEST_F(MoneyCollection, OneBundleVanishesAtOnceAndPaysTenOneSecondLater) {
  moneyGrubuKontrolu& pile = makePile(3, 3, kPileAt);
  setMoney(40);
  startGame();
  // Banknotes are counted relative to this number, so the check does not depend on what else hangs
  // under the parent.
  const std::size_t banknotesBefore = banknoteParent.childCount();

  standOn(bundle(pile, 1));
  world.frame(kStep);
  EXPECT_FALSE(bundle(pile, 1).activeSelf());
  EXPECT_TRUE(bundle(pile, 0).activeSelf());
  EXPECT_EQ(world.haptics().pulses(), 1u);
  ASSERT_EQ(banknoteParent.childCount(), banknotesBefore + 1);
  engine::Object& banknote = *banknoteParent.children().back();
  EXPECT_EQ(banknote.name(), "Banknote");
  EXPECT_NEAR(banknote.eulerAngles().z, 20.0f, 1e-3f);
  EXPECT_EQ(money(), 40);
  standAway();

  // The balance is checked on either side of the one-second mark instead of on an exact frame,
  // which leaves room for rounding in the summed time steps.
  frames(47);  // 0.96 s after the touch
  EXPECT_EQ(money(), 40);
  EXPECT_EQ(gameLabel.text(), "40");
  EXPECT_EQ(paraUI.localScale(), engine::Vec3(1.0f));
  frames(4);  // 1.04 s
  EXPECT_EQ(money(), 50);
  EXPECT_EQ(gameLabel.text(), "50");
  EXPECT_EQ(tapLabel.text(), "40") << "only the game panel's label is refreshed";
  EXPECT_EQ(banknoteParent.childCount(), banknotesBefore)
      << "the banknote is gone after its flight";
  EXPECT_EQ(world.haptics().pulses(), 1u);

  // The money icon swells only after the payment and must be back at exactly its normal size when
  // the pulse ends.
  frames(5);
  EXPECT_GT(paraUI.localScale().x, 1.0f);
  frames(25);
  EXPECT_EQ(paraUI.localScale(), engine::Vec3(1.0f));
}

// The destination stands at (400, 900, 7) and the banknote's parent at (100, 200, 0). The note
// ends at local (400, 900, 0), so the destination's x and y are used unconverted, not reduced to
// (300, 700), and its depth of 7 is ignored.
TEST_F(MoneyCollection, TheBanknoteFliesToTheDestinationInItsParentsSpace) {
  makePile(1, 1, kPileAt);
  startGame();
  standOn(*world.find("MoneyPile/Bundle0"));
  world.frame(kStep);
  standAway();
  engine::Object& banknote = *banknoteParent.children().back();
  frames(25);
  const engine::Vec3 half = banknote.localPosition();
  EXPECT_GT(half.x, 0.0f);
  EXPECT_GT(half.y, 0.0f);
  frames(23);
  EXPECT_NEAR(banknote.localPosition().x, 400.0f, 1.0f);
  EXPECT_NEAR(banknote.localPosition().y, 900.0f, 1.0f);
  EXPECT_NEAR(banknote.localPosition().z, 0.0f, 1e-4f);
  // The plain reference dangles once the note is destroyed, so the last check goes through a Ref,
  // which then tests false.
  const engine::Ref<engine::Object> flying(banknote);
  world.frame(kStep);
  EXPECT_FALSE(flying) << "destroyed when its flight ends";
}

TEST_F(MoneyCollection, FiveBundlesInQuickSuccessionRiseFiveTimesEachASecondAfterItsTouch) {
  moneyGrubuKontrolu& pile = makePile(5, 5, kPileAt);
  startGame();
  const std::size_t banknotesBefore = banknoteParent.childCount();
  std::vector<std::uint64_t> touched;
  std::vector<std::uint64_t> rose;
  int last = money();
  for (int f = 0; f < 120; ++f) {
    // The player steps onto bundles 0 to 4 at f = 0, 5, 10, 15 and 20, and walks off at 25. The
    // last touch thus comes well before the first payment, at about f = 50, and all five banknotes
    // are in the air at f = 21.
    if (f % 5 == 0 && f / 5 < 5) standOn(bundle(pile, f / 5));
    if (f == 25) standAway();
    const std::vector<bool> before = shown(pile);
    world.frame(kStep);
    if (shown(pile) != before) touched.push_back(world.frameCount());
    if (f == 21) {
      EXPECT_EQ(banknoteParent.childCount(), banknotesBefore + 5);
    }
    // Each rise must be exactly 10, so two payments merged into one frame would fail here.
    if (money() != last) {
      EXPECT_EQ(money(), last + 10);
      EXPECT_EQ(gameLabel.text(), std::to_string(money()));
      rose.push_back(world.frameCount());
      last = money();
    }
  }
  ASSERT_EQ(touched.size(), 5u);
  ASSERT_EQ(rose.size(), 5u);
  // Fifty frames of 0.02 s make one second; one frame either way is allowed.
  for (std::size_t i = 0; i < 5; ++i) EXPECT_NEAR(double(rose[i] - touched[i]), 50.0, 1.0) << i;
  EXPECT_EQ(money(), 50);
  EXPECT_EQ(world.haptics().pulses(), 5u);
}

TEST_F(MoneyCollection, AFullPileKeepsOneRequestAndShowsExactlyOneBundleAfterACollection) {
  moneyGrubuKontrolu& pile = makePile(3, 3, kPileAt);
  startGame();
  for (int customer = 0; customer < 3; ++customer) {
    // The request is a single flag, so three customers at a full pile leave one request, not
    // three.
    pile.paraEklensinMi = true;
    frames(3);
  }
  EXPECT_TRUE(pile.paraEklensinMi) << "the request waits while every bundle is shown";

  // One touch collects bundles 0 and 1 together.
  moveTo(kPileAt + engine::Vec3(1, -0.5f, 0));
  // At x = -19 a box 3 wide covers -20.5 to -17.5. That reaches the bundles at -20 and -18 but not
  // the one at -16. The waiting request is then served in the same frame and shows bundle 0 again.
  player.getComponent<engine::Volume>()->setSize({3, 2, 1});
  world.frame(kStep);
  standAway();
  EXPECT_EQ(shown(pile), (std::vector<bool>{true, false, true}));
  EXPECT_FALSE(pile.paraEklensinMi);
  frames(60);
  EXPECT_EQ(shown(pile), (std::vector<bool>{true, false, true}));
  EXPECT_EQ(money(), 20) << "both touched bundles count";
}

TEST_F(MoneyCollection, BundlesReappearFromTheFront) {
  moneyGrubuKontrolu& pile = makePile(3, 0, kPileAt);
  startGame();
  for (int i = 0; i < 3; ++i) {
    // One request shows one bundle and is used up, so it has to be raised again before each frame.
    pile.paraEklensinMi = true;
    world.frame(kStep);
  }
  EXPECT_EQ(shown(pile), (std::vector<bool>{true, true, true}));

  standOn(bundle(pile, 0));
  world.frame(kStep);
  standOn(bundle(pile, 1));
  world.frame(kStep);
  standAway();
  EXPECT_EQ(shown(pile), (std::vector<bool>{false, false, true}));

  // With bundles 0 and 1 hidden, the lowest index returns first, whatever the order in which they
  // were taken.
  pile.paraEklensinMi = true;
  world.frame(kStep);
  EXPECT_EQ(shown(pile), (std::vector<bool>{true, false, true}));
  pile.paraEklensinMi = true;
  world.frame(kStep);
  EXPECT_EQ(shown(pile), (std::vector<bool>{true, true, true}));
}

}  // namespace
}  // namespace game::economy_test
