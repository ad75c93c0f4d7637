/*
 * Drives the game, UI and player controllers together in a bare world and checks panels, labels,
 * stored values and the per-world singletons. The fixture wires the UI to two panels and two
 * labels; a first frame then runs start-up, after which the tests call the button handlers
 * directly. Money reaches the labels through the store, so a test that expects a balance at
 * start-up writes it before that frame. The last test uses worlds of its own to follow singletons
 * as objects and worlds go.
 */
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/sequence.h"
#include "engine/ui/text.h"
#include "game/core/GameController.h"
#include "game/core/UIController.h"
#include "game/core/keys.h"
#include "game/economy/PlayerController.h"
#include "game/tutorial/OnBoardingController.h"

namespace game {
namespace {

struct Frame : ::testing::Test {
  // Members are initialised in the order they are declared: the world comes first because
  // everything else is made in it, and `addUi` needs the panels and labels above it.
  engine::World world;
  GameController& game = world.createObject("Game").addComponent<GameController>();
  engine::Object& tapPanel = world.createObject("TapToStartPanel");
  engine::Object& gamePanel = world.createObject("GamePanel");
  engine::Text& tapLabel = world.createObject("TapLabel", &tapPanel).addComponent<engine::Text>();
  engine::Text& gameLabel =
      world.createObject("GameLabel", &gamePanel).addComponent<engine::Text>();
  UIController& ui = addUi();
  engine::Object& player = world.createObject("Player");
  PlayerController& playerController = player.addComponent<PlayerController>();

  UIController& addUi() {
    auto& u = world.createObject("UI").addComponent<UIController>();
    u.TapToStartPanel = tapPanel;
    u.GamePanel = gamePanel;
    u.tapToStartScoreText = tapLabel;
    u.gamePlayScoreText = gameLabel;
    return u;
  }
  engine::Store& store() { return world.store(); }
};

TEST_F(Frame, ANewInstallWaitsBehindTheTapToStartPanel) {
  player.setTag("Player");
  // Start-up resets x and z but keeps the height: (3, 1.5, -4) becomes (0, 1.5, 0).
  player.setPosition({3, 1.5f, -4});
  world.frame(0.02f);
  EXPECT_EQ(GameController::instance(world), &game);
  EXPECT_EQ(UIController::instance(world), &ui);
  EXPECT_EQ(PlayerController::instance(world), &playerController);
  EXPECT_FALSE(game.isContinue);
  EXPECT_TRUE(tapPanel.activeSelf());
  EXPECT_FALSE(gamePanel.activeSelf());
  EXPECT_EQ(tapLabel.text(), "0");
  EXPECT_EQ(gameLabel.text(), "0");
  EXPECT_EQ(player.position(), engine::Vec3(0, 1.5f, 0));
}

TEST_F(Frame, TheFirstTapStartsTheTutorialOnce) {
  engine::Object& tutorialObject = world.createObject("Tutorial");
  tutorialObject.setTag("OnBoardingController");
  tutorialObject.addComponent<OnBoardingController>();
  store().setInt(keys::kMoney, 120);
  world.frame(0.02f);
  EXPECT_EQ(tapLabel.text(), "120");

  ui.TapToStartButtonClick();
  EXPECT_TRUE(game.isContinue);
  EXPECT_FALSE(tapPanel.activeSelf());
  EXPECT_TRUE(gamePanel.activeSelf());
  EXPECT_EQ(gameLabel.text(), "120");
  EXPECT_EQ(store().getInt(keys::kHediyeParaVerildi), 1);
  EXPECT_TRUE(game._kameraHareketli);  // the opening holds the player
  // One running sequence is the opening. The count is compared again after the second tap, where 2
  // would mean that it had been started twice.
  EXPECT_EQ(world.sequences().running(), 1u);
  EXPECT_EQ(store().getInt(keys::kMoney), 120);  // no money is given

  ui.RestartButtonClick();
  EXPECT_TRUE(tapPanel.activeSelf());
  EXPECT_TRUE(game.isContinue);  // the game keeps running behind the panel
  ui.TapToStartButtonClick();
  EXPECT_EQ(world.sequences().running(), 1u);  // no second opening
}

TEST_F(Frame, LabelsRefreshOnlyWhenAsked) {
  world.frame(0.02f);
  // Writing to the store leaves both labels alone. `SetGamePlayScoreText` then updates just the
  // game label, and the tap label catches up in `NextLevelButtonClick`.
  store().setInt(keys::kMoney, 50);
  EXPECT_EQ(gameLabel.text(), "0");
  ui.SetGamePlayScoreText();
  EXPECT_EQ(gameLabel.text(), "50");
  EXPECT_EQ(tapLabel.text(), "0");
  ui.NextLevelButtonClick();
  EXPECT_EQ(tapLabel.text(), "50");
  ui.ActivateWinScreen();
  EXPECT_FALSE(gamePanel.activeSelf());
}

TEST_F(Frame, ScoreOperations) {
  world.frame(0.02f);
  struct Case {
    bool xVarMi;
    int expectedScore;
    int expectedTotal;
  };
  // Starting from a score of 5, `ScoreCarp(2)` gives 5 * 2 = 10 when `xVarMi` is set and leaves 5
  // when it is not. The stored total receives the resulting score in both cases, so it is reset to
  // 0 for each.
  for (const Case c : {Case{true, 10, 10}, Case{false, 5, 5}}) {
    store().setInt(keys::kTotalScore, 0);
    playerController.xVarMi = c.xVarMi;
    game.score = 5;
    game.ScoreCarp(2);
    EXPECT_EQ(game.score, c.expectedScore);
    EXPECT_EQ(store().getInt(keys::kTotalScore), c.expectedTotal);
  }
  // Calling it twice shows that the amount is added, 3 + 3 = 6, both in the field and in the
  // store.
  game.SetElmas(3);
  game.SetElmas(3);
  EXPECT_EQ(game.elmas, 6);
  EXPECT_EQ(store().getInt(keys::kTotalElmas), 6);
  playerController.collectibleVarMi = false;
  game.score = 0;
  game.SetScore(4);
  EXPECT_EQ(game.score, 0);
  playerController.collectibleVarMi = true;
  game.SetScore(4);
  EXPECT_EQ(game.score, 4);
}

TEST(Singletons, ASecondInstanceDoesNotReplaceTheFirstAndWorldsComeAndGo) {
  // The second round repeats everything in a new world, so an instance left over from the first
  // would fail the null check.
  for (int run = 0; run < 2; ++run) {
    engine::World world;
    EXPECT_EQ(GameController::instance(world), nullptr) << "a new world starts without one";
    auto& first = world.createObject("a").addComponent<GameController>();
    world.createObject("b").addComponent<GameController>();
    EXPECT_EQ(GameController::instance(world), &first);
    // The instance is cleared once the frame has carried out the destruction; the surviving
    // controller is not promoted in its place.
    world.destroy(first.object());
    world.frame(0.02f);
    EXPECT_EQ(GameController::instance(world), nullptr) << "cleared, and the second stays out";
  }
}

}  // namespace
}  // namespace game
