// Two worlds built from the level run side by side in one process, frame for frame: each has
// its own game state (the registered GameController, UIController and PlayerController, the
// running flag, the store), and a world that plays while another one runs beside it ends
// exactly as the same play ends in a world run alone.

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "engine/scenefile/dump.h"
#include "game/core/GameController.h"
#include "game/core/UIController.h"
#include "game/core/keys.h"
#include "game/economy/PlayerController.h"
#include "game/production/KamyonTetikleme.h"
#include "tests/game/level/level_fixture.h"

namespace level_test {
namespace {

// A play given frame by frame, so that worlds can take turns: the start tap once the first
// frame has set the game up, then the joystick steered at one waypoint after another (the walk to
// truck 1's zone), then hands off.
class Play {
 public:
  explicit Play(std::vector<engine::Vec2> route) : route_(std::move(route)) {}

  void frame(Level& level) {
    engine::Input& input = level.world().input();
    if (++frames_ == 2) {
      EXPECT_TRUE(engine::clickButton(level.world(), "TapToStartButton"));
    } else if (frames_ > 2 && next_ < route_.size()) {
      const engine::Vec3 p = level.player().position();
      const engine::Vec2 d(route_[next_].x - p.x, route_[next_].y - p.z);
      const float length = glm::length(d);
      if (length < 0.2f) {
        ++next_;
        input.horizontal = input.vertical = 0.0f;
      } else {
        input.horizontal = d.x / length;
        input.vertical = d.y / length;
      }
    }
    level.world().frame(kFrame);
  }

 private:
  std::vector<engine::Vec2> route_;
  std::size_t frames_ = 0;
  std::size_t next_ = 0;
};

const std::vector<engine::Vec2> kToTheFreeTruck{{-1.5f, 10}, {-1.5f, 24}, {-9.5f, 28.5f}};
constexpr int kFrames = 2500;

TEST(TwoWorlds, RunSideBySideApartAndEachEndsAsItWouldAlone) {
  engine::Store aloneStore;
  Level alone(aloneStore);
  Play alonePlay(kToTheFreeTruck);
  for (int i = 0; i < kFrames; ++i) alonePlay.frame(alone);

  engine::Store playingStore;
  engine::Store waitingStore;
  Level playing(playingStore);
  Level waiting(waitingStore);
  Play play(kToTheFreeTruck);
  for (int i = 0; i < kFrames; ++i) {
    play.frame(playing);
    waiting.frames(1);
  }

  // Each world's registered components are its own.
  for (Level* level : {&playing, &waiting}) {
    engine::World& world = level->world();
    ASSERT_NE(game::GameController::instance(world), nullptr);
    ASSERT_NE(game::UIController::instance(world), nullptr);
    ASSERT_NE(game::PlayerController::instance(world), nullptr);
    EXPECT_EQ(&game::GameController::instance(world)->world(), &world);
    EXPECT_EQ(&game::UIController::instance(world)->world(), &world);
    EXPECT_EQ(&game::PlayerController::instance(world)->world(), &world);
  }
  // The tap started one game only; the other still waits behind its start panel.
  EXPECT_TRUE(game::GameController::instance(playing.world())->isContinue);
  EXPECT_FALSE(game::GameController::instance(waiting.world())->isContinue);
  EXPECT_TRUE(waiting.at("UI/TapToStartPanel").activeSelf());
  EXPECT_EQ(waiting.player().position().x, 0.0f);
  EXPECT_EQ(waiting.player().position().z, 0.0f);
  const auto truck = [](Level& level) -> const game::KamyonTetikleme& {
    return level.component<game::KamyonTetikleme>("Kamyonlar/Hat1/Kamyoncu");
  };
  EXPECT_EQ(playing.key(game::keys::kHamDeriIsleme), 1) << "the played world's truck came back";
  EXPECT_FALSE(truck(waiting)._gitti);
  EXPECT_EQ(waiting.key(game::keys::kHediyeParaVerildi), 0);

  // The world played beside another is, object for object and field for field, the one
  // played alone.
  EXPECT_EQ(engine::scenefile::dump(playing.world()), engine::scenefile::dump(alone.world()));
  EXPECT_EQ(playing.world().time(), alone.world().time());
}

}  // namespace
}  // namespace level_test
