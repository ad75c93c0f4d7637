/*
 * Gathers the end-of-run figures from the world, its store and the caller's wall time into one
 * JSON object.
 */
#include "app/summary.h"

#include "game/core/keys.h"

namespace app {

nlohmann::json makeSummary(engine::World& world, const RunStats& stats) {
  nlohmann::json s;
  s["game_seconds"] = world.time();
  s["wall_seconds"] = stats.wallSeconds;
  s["frames"] = world.frameCount();
  s["fixed_steps"] = world.fixedStepCount();
  // The balance in the store, so a run on an existing save includes money from earlier runs.
  s["money"] = world.store().getInt(game::keys::kMoney);
  s["objects"] = world.objectCount();
  s["haptic_pulses"] = world.haptics().pulses();
  s["log_lines"] = world.log().count();
  nlohmann::json tutorial;
  for (const std::string_view key : {game::keys::kHediyeParaVerildi, game::keys::kHamDeriIsleme,
                                     game::keys::kAyakkabiUretimi, game::keys::kReyonaTasi}) {
    tutorial[std::string(key)] = world.store().getInt(key);
  }
  s["tutorial"] = tutorial;
  return s;
}

}  // namespace app
