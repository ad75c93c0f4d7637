#pragma once
// The real level, loaded as the program loads it (scene file, navigation settings, both
// component registries), on a store that the test owns, with a scripted walker that steers
// the player through the joystick input as a person would.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/core/world.h"
#include "engine/scenefile/load_world.h"
#include "engine/store.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/carry/ObjeToplamaPlayer.h"
#include "game/core/GameController.h"
#include "game/game_components.h"

namespace level_test {

inline std::string levelPath() { return std::string(SF_SOURCE_DIR) + "/scenes/factory.json"; }

constexpr float kFrame = 0.02f;

class Level {
 public:
  /// Builds the level into a new world on `store`; the store must outlive the level.
  explicit Level(engine::Store& store) {
    engine::scenefile::WorldSetup setup;
    setup.store = &store;
    world_ = engine::scenefile::loadWorld(levelPath(), game::gameRegistry(), setup);
  }

  engine::World& world() { return *world_; }
  engine::Store& store() { return world_->store(); }
  int key(std::string_view k) const { return world_->store().getInt(k); }

  /// The object at `path` (from a root, no leading slash); throws when the level lacks it.
  engine::Object& at(std::string_view path) const {
    engine::Object* o = world_->find(path);
    if (o == nullptr) throw std::runtime_error("the level has no object " + std::string(path));
    return *o;
  }
  template <class T>
  T& component(std::string_view path) const {
    T* c = at(path).getComponent<T>();
    if (c == nullptr) throw std::runtime_error(std::string(path) + " lacks the component");
    return *c;
  }
  std::string text(std::string_view path) const { return component<engine::Text>(path).text(); }

  engine::Object& player() const { return *world_->findWithTag("Player"); }
  std::size_t carried() const {
    return player().getComponent<game::ObjeToplamaPlayer>()->_cantadakilerinSayisiIcinListe.size();
  }
  bool playerHeld() const {
    const game::GameController* g = game::GameController::instance(*world_);
    return g == nullptr || !g->isContinue || g->_kameraHareketli;
  }

  void frames(int n) {
    for (int i = 0; i < n; ++i) world_->frame(kFrame);
  }
  void run(float seconds) { frames(static_cast<int>(std::lround(seconds / kFrame))); }

  /// Runs frames until `done` holds, at most `maxSeconds`; tells whether it came true.
  bool runUntil(const std::function<bool()>& done, float maxSeconds) {
    const int limit = static_cast<int>(std::lround(maxSeconds / kFrame));
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      world_->frame(kFrame);
    }
    return done();
  }

  /// Steers straight at (x, z) until the player stands within `tolerance` of it, then lets
  /// go of the joystick. Waits out the tutorial's holds; false after `maxSeconds`.
  bool walkTo(float x, float z, float maxSeconds = 20.0f, float tolerance = 0.2f) {
    engine::Input& input = world_->input();
    const bool arrived = runUntil(
        [&] {
          const engine::Vec3 p = player().position();
          const engine::Vec2 d(x - p.x, z - p.z);
          const float length = glm::length(d);
          if (length < tolerance) return true;
          input.horizontal = d.x / length;
          input.vertical = d.y / length;
          return false;
        },
        maxSeconds);
    input.horizontal = 0.0f;
    input.vertical = 0.0f;
    frames(1);
    return arrived;
  }

  struct Point {
    float x;
    float z;
  };
  /// Walks a list of waypoints, each leg bounded.
  bool walk(std::initializer_list<Point> route, float maxSecondsPerLeg = 20.0f) {
    for (const Point& p : route) {
      if (!walkTo(p.x, p.z, maxSecondsPerLeg)) return false;
    }
    return true;
  }

  /// Taps the start button as a player would.
  bool tapToStart() {
    const bool clicked = engine::clickButton(*world_, "TapToStartButton");
    frames(1);
    return clicked;
  }

 private:
  std::unique_ptr<engine::World> world_;
};

}  // namespace level_test
