// The rewards the game shows as it plays: a "+10" over a collected bundle for its time, a
// pad's ring that fills with what is paid, confetti where a zone is bought, and the money
// drawn counting toward the balance while the label itself holds the balance.

#include <gtest/gtest.h>

#include <optional>

#include "engine/flourish.h"
#include "game/core/GameRewards.h"
#include "tests/game/economy/economy_fixture.h"

namespace game::economy_test {
namespace {

const engine::Vec3 kZoneAt{10, 0, 0};
const engine::Vec3 kPileAt{-6, 0.5f, 4};

struct Rewards : EconomyWorld, ::testing::Test {
  // Made once the scene stands, as the program makes it: it finds the zones then.
  GameRewards& watch() { return rewards.emplace(world); }
  const engine::Flourishes& marks() { return world.service<engine::Flourishes>(); }
  // Frames as the program runs them: the world's frame, then the rewards'.
  void play(float seconds) {
    for (int i = 0; i < static_cast<int>(seconds / kStep + 0.5f); ++i) {
      world.frame(kStep);
      rewards->update();
    }
  }

  std::optional<GameRewards> rewards;
};

TEST_F(Rewards, ACollectedBundleRaisesItsWorthOverTheSpotUntilItsTimeIsUp) {
  moneyGrubuKontrolu& pile = makePile(2, 2, kPileAt);
  watch();
  startGame();
  const engine::Object& bundle = *pile.object().child(1);
  moveTo(bundle.position() - engine::Vec3(0, 0.5f, 0));
  play(kStep);
  moveTo({-20, 0, 30});
  ASSERT_EQ(marks().texts().size(), 1u);
  const engine::Flourishes::RisingText& rise = marks().texts()[0];
  EXPECT_EQ(rise.text, "+10");
  EXPECT_FLOAT_EQ(rise.position.x, bundle.position().x);
  EXPECT_FLOAT_EQ(rise.position.z, bundle.position().z);
  EXPECT_GT(rise.position.y, bundle.position().y);
  play(GameRewards::kRiseDuration - 2 * kStep);
  EXPECT_EQ(marks().texts().size(), 1u) << "still rising";
  play(3 * kStep);
  EXPECT_TRUE(marks().texts().empty());
  EXPECT_EQ(money(), kBundleValue) << "the balance is the game's, as ever";
}

TEST_F(Rewards, APadsRingShowsThePartOfItsPriceThatIsPaid) {
  const GenericZone zone = makeZone("PressPrice", 100, kZoneAt);
  watch();
  startGame();
  struct Case {
    int remaining;
    float fraction;
  };
  for (const Case c : {Case{100, 0.0f}, Case{50, 0.5f}, Case{0, 1.0f}}) {
    SCOPED_TRACE(c.remaining);
    store().setInt("PressPrice", c.remaining);
    play(kStep);
    ASSERT_EQ(marks().gauges.size(), 1u);
    EXPECT_FLOAT_EQ(marks().gauges[0].fraction, c.fraction);
    EXPECT_FLOAT_EQ(marks().gauges[0].centre.x, kZoneAt.x);
    EXPECT_FLOAT_EQ(marks().gauges[0].centre.z, kZoneAt.z);
    EXPECT_GT(marks().gauges[0].radius, 0.5f);
  }
  zone.group->setActive(false);
  play(kStep);
  EXPECT_TRUE(marks().gauges.empty()) << "a hidden zone shows no ring";
}

TEST_F(Rewards, TheRingFillsAsThrownTokensLand) {
  makeZone("PressPrice", 100, kZoneAt);
  watch();
  setMoney(50);
  startGame();
  moveTo(kZoneAt);
  play(0.5f);
  ASSERT_EQ(marks().gauges.size(), 1u);
  EXPECT_LT(marks().gauges[0].fraction, 0.5f) << "tokens count once they land, as the price does";
  play(2.0f);
  EXPECT_EQ(money(), 0);
  EXPECT_FLOAT_EQ(marks().gauges[0].fraction, 0.5f);
}

TEST_F(Rewards, ABoughtZoneBurstsIntoConfettiThatPlaysOut) {
  store().setInt("PressPriceilkSefer", 1);  // paid off in an earlier run, not yet bought
  const Purchase p = makePurchase("PressBought", "PressPrice", 50, kZoneAt);
  watch();
  world.frame(kStep);
  EXPECT_TRUE(marks().bursts().empty());
  ui.TapToStartButtonClick();
  play(kStep);
  ASSERT_EQ(marks().bursts().size(), 1u);
  EXPECT_EQ(marks().bursts()[0].style, engine::EffectStyle::Confetti);
  EXPECT_FLOAT_EQ(marks().bursts()[0].position.x, p.zone.cube->position().x);
  EXPECT_GT(marks().bursts()[0].particles, 0);
  EXPECT_TRUE(p.machine->activeSelf());
  play(GameRewards::kConfettiDuration + kStep);
  EXPECT_TRUE(marks().bursts().empty());
}

TEST_F(Rewards, TheMoneyIsDrawnCountingUpWhileItsLabelHoldsTheBalance) {
  watch();
  startGame();
  play(kStep);
  const std::uint64_t label = gameLabel.object().serial();
  EXPECT_FALSE(marks().shownText.contains(label));
  setMoney(100);
  ui.SetGamePlayScoreText();
  play(kStep);
  EXPECT_EQ(gameLabel.text(), "100");
  ASSERT_TRUE(marks().shownText.contains(label));
  const int first = std::stoi(marks().shownText.at(label));
  EXPECT_GT(first, 0);
  EXPECT_LT(first, 100);
  play(0.1f);
  ASSERT_TRUE(marks().shownText.contains(label));
  EXPECT_GT(std::stoi(marks().shownText.at(label)), first) << "counting up";
  play(2.0f);
  EXPECT_FALSE(marks().shownText.contains(label)) << "landed on the balance";
  EXPECT_EQ(gameLabel.text(), "100");
}

TEST_F(Rewards, BundlesTakenTogetherRiseAsAColumnNotOverEachOther) {
  moneyGrubuKontrolu& pile = makePile(2, 2, kPileAt);
  // Side by side as a desk's pile lays them, and both within the player's reach at once.
  pile.object().child(1)->setPosition(kPileAt + engine::Vec3(0.45f, 0, 0));
  watch();
  startGame();
  moveTo(kPileAt + engine::Vec3(0.2f, -0.5f, 0));
  play(kStep);
  ASSERT_EQ(marks().texts().size(), 2u);
  const engine::Vec3 a = marks().texts()[0].position, b = marks().texts()[1].position;
  EXPECT_GE(std::abs(a.y - b.y), 0.9f);
}

}  // namespace
}  // namespace game::economy_test
