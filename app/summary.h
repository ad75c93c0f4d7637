#pragma once
// The run's summary (--summary json): one JSON object on stdout.

#include <nlohmann/json.hpp>

#include "engine/world.h"

namespace app {

struct RunStats {
  double wallSeconds = 0.0;
};

/// Game and wall seconds, frames, money, sales, what was bought, and the bot's counters.
nlohmann::json makeSummary(engine::World& world, const RunStats& stats);

}  // namespace app
