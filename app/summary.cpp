#include "app/summary.h"

namespace app {

nlohmann::json makeSummary(engine::World& world, const RunStats& stats) {
  nlohmann::json s;
  s["gameSeconds"] = world.time();
  s["wallSeconds"] = stats.wallSeconds;
  s["frames"] = world.frameCount();
  s["fixedSteps"] = world.fixedStepCount();
  s["money"] = world.store().getInt("Money");
  s["sales"] = 0;
  s["bought"] = nlohmann::json::array();
  s["counters"] = nlohmann::json::object();
  s["objects"] = world.objectCount();
  s["hapticPulses"] = world.haptics().pulses();
  s["logLines"] = world.log().count();
  return s;
}

}  // namespace app
