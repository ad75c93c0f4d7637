#pragma once
// The run's summary (--summary json): one JSON object on stdout.

#include <nlohmann/json.hpp>

#include "app/bot/run_stats.h"
#include "engine/core/world.h"

namespace app {

/// Game and wall seconds, frames, the stored money, what the run achieved (`stats`: money
/// earned, shoes sold, customers served, deliveries by kind, purchases), the four tutorial
/// keys, and under "bot" the autoplay bot's counters when it played (`bot` is null otherwise).
nlohmann::json makeSummary(engine::World& world, const RunStats& stats, double wallSeconds,
                           const nlohmann::json& bot = nullptr);

}  // namespace app
