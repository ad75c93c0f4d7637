/*
 * Puts the world's counters, the run's statistics and the tutorial's stored values into one JSON
 * object.
 */
#include "app/bot/summary.h"

#include "game/core/keys.h"

namespace app {

nlohmann::json makeSummary(engine::World& world, const RunStats& stats, double wallSeconds,
                           const nlohmann::json& bot) {
  nlohmann::json s;
  s["game_seconds"] = world.time();
  s["wall_seconds"] = wallSeconds;
  s["frames"] = world.frameCount();
  s["fixed_steps"] = world.fixedStepCount();
  s["money"] = world.store().getInt(game::keys::kMoney);
  // Merges the statistics into the top level, so a key of the same name set earlier would be
  // overwritten.
  s.update(stats.toJson());
  s["objects"] = world.objectCount();
  s["haptic_pulses"] = world.haptics().pulses();
  s["log_lines"] = world.log().count();
  nlohmann::json tutorial;
  for (const std::string_view key : {game::keys::kHediyeParaVerildi, game::keys::kHamDeriIsleme,
                                     game::keys::kAyakkabiUretimi, game::keys::kReyonaTasi}) {
    tutorial[std::string(key)] = world.store().getInt(key);
  }
  s["tutorial"] = tutorial;
  // A null value means there is no bot report, and the key is then absent rather than null.
  if (!bot.is_null()) s["bot"] = bot;
  return s;
}

}  // namespace app
