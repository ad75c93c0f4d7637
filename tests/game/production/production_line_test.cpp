/*
 * Loads a scene from JSON and plays it through the joystick, from two raw hides to a shoe on the
 * shoe machine's output. SetUp runs the start-up frame before it sets the game running, and walks
 * and waits then advance that same world in kStep frames. Along the way the test checks what the
 * player carries, what lies in the output slots and which integers the world's store holds for the
 * input areas.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/core/world.h"
#include "engine/scenefile/load_world.h"
#include "engine/ui/text.h"
#include "game/carry/ObjeToplamaPlayer.h"
#include "game/core/GameController.h"
#include "game/core/keys.h"
#include "game/game_components.h"

namespace game {
namespace {

constexpr float kStep = 0.02f;

// The scene file's line, played through the joystick as a person would: walk, wait, walk on.
class ProductionLine : public ::testing::Test {
 protected:
  void SetUp() override {
    world.frame(kStep);
    ASSERT_NE(GameController::instance(world), nullptr);
    GameController::instance(world)->isContinue = true;
    player = world.find("Player");
    ASSERT_NE(player, nullptr);
    bag = player->getComponent<ObjeToplamaPlayer>();
  }

  engine::Object& at(std::string_view path) {
    engine::Object* o = world.find(path);
    EXPECT_NE(o, nullptr) << path;
    return *o;
  }
  std::size_t carried() const { return bag->_cantadakilerinSayisiIcinListe.size(); }
  int key(const std::string& k) { return world.store().getInt(k); }

  /// Steers the joystick straight at (x, z) until the character stands there.
  void walkTo(float x, float z) {
    for (int i = 0; i < 2000; ++i) {
      const engine::Vec3 p = player->position();
      const engine::Vec2 d(x - p.x, z - p.z);
      const float length = glm::length(d);
      // Stopping within 0.1 units also keeps the divisions below away from a zero length.
      if (length < 0.1f) break;
      world.input().horizontal = d.x / length;
      world.input().vertical = d.y / length;
      world.frame(kStep);
    }
    // Without this reset the stick would stay pushed and the character would walk on during the
    // next wait.
    world.input().horizontal = 0.0f;
    world.input().vertical = 0.0f;
    world.frame(kStep);
  }
  /// Runs frames until `done` holds, for at most `seconds`.
  bool waitFor(float seconds, const std::function<bool()>& done) {
    // A wait of 1 s is about 50 frames; the condition is tested before each one and once more
    // after the last.
    for (int i = 0; i < static_cast<int>(seconds / kStep); ++i) {
      if (done()) return true;
      world.frame(kStep);
    }
    return done();
  }
  static bool collectable(engine::Object& slot) {
    // The count comes first, so an empty slot never has its child 0 read.
    return slot.childCount() == 1 && slot.child(0)->compareTag("toplanabilirler");
  }

  std::unique_ptr<engine::World> owned = engine::scenefile::loadWorld(
      std::string(SF_SOURCE_DIR) + "/tests/game/production/production_line.json", gameRegistry());
  // Bound to *owned, so it must stay declared after it: members are initialised in declaration
  // order.
  engine::World& world = *owned;
  engine::Object* player = nullptr;
  ObjeToplamaPlayer* bag = nullptr;
};

TEST_F(ProductionLine, RawHidesBecomeAFinishedShoe) {
  EXPECT_EQ(key(keys::inputAreaInitialised("Pres")), 1);
  EXPECT_EQ(key(keys::inputAreaSlot("Pres", 0)), -1);
  EXPECT_EQ(key(keys::inputAreaSlot("AyakkabiMakinesi", 2)), -1);

  walkTo(0.15f, 3);
  ASSERT_TRUE(waitFor(1, [&] { return carried() == 2; }));

  // Both hides go into the processing machine's area; the machine takes the first at once,
  // so the second waits in slot 0 and is what the area records when the character leaves.
  walkTo(6, 3);
  ASSERT_TRUE(waitFor(3, [&] { return carried() == 0; }));
  walkTo(9, 9);
  EXPECT_EQ(key(keys::inputAreaSlot("Pres", 0)), 0);
  EXPECT_EQ(key(keys::inputAreaSlot("Pres", 1)), -1);
  EXPECT_EQ(at("PressInput/Label").getComponent<engine::Text>()->text(), "1/10");

  engine::Object& pressOut1 = at("Press/Output/O1");
  // Waiting for the second slot means both hides are through, so O0 can be checked without a wait
  // of its own.
  ASSERT_TRUE(waitFor(12, [&] { return collectable(pressOut1); }));
  EXPECT_TRUE(collectable(at("Press/Output/O0")));
  EXPECT_EQ(pressOut1.child(0)->child(0)->name(), "IslenmisManda");
  EXPECT_EQ(key(keys::inputAreaSlot("Pres", 0)), 0)
      << "taken by the machine, recorded till the next event";

  walkTo(14.3f, 7);
  ASSERT_TRUE(waitFor(1, [&] { return carried() == 2; }));
  EXPECT_EQ(bag->_islenmisManda.size(), 2u);

  // walkTo steers straight and plans no route, so the way to the shoe machine is split into legs.
  walkTo(18, 7);
  walkTo(18, -8);
  walkTo(6, -8);
  walkTo(6, -4);
  ASSERT_TRUE(waitFor(3, [&] { return carried() == 0; }));
  walkTo(0, -8);
  EXPECT_EQ(key(keys::inputAreaSlot("AyakkabiMakinesi", 0)), 1);

  engine::Object& shoeSlot = at("ShoeMachine/Output/O0");
  ASSERT_TRUE(waitFor(8, [&] { return collectable(shoeSlot); }));
  const engine::Object& shoe = *shoeSlot.child(0);
  EXPECT_EQ(shoe.child(0)->name(), "Ayakkabi1");
  EXPECT_FALSE(shoe.child(0)->activeSelf());
  // Child 1 is the look shown at this stage, with children 0 and 2 hidden.
  EXPECT_TRUE(shoe.child(1)->activeSelf());
  EXPECT_TRUE(shoe.child(1)->compareTag("Bos"));
  EXPECT_FALSE(shoe.child(2)->activeSelf());
  EXPECT_LT(glm::length(shoe.position() - shoeSlot.position()), 1e-4f);
}

}  // namespace
}  // namespace game
