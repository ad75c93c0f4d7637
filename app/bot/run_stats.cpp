/*
 * Gathers a run's figures from two sources: posted game events feed the tally and the purchase
 * list through hear(), while observe() samples the stored balance. toJson() only reads what both
 * have gathered.
 */
#include "app/bot/run_stats.h"

#include <algorithm>
#include <cmath>

#include "game/core/keys.h"

namespace app {
namespace {

constexpr int kMoneyStep = 10;

}  // namespace

RunStats::RunStats(engine::World& world) : world_(world), money_(std::string(game::keys::kMoney)) {
  // The callback holds this object's address, so the destructor has to unsubscribe.
  subscription_ = world.service<game::GameEvents>().subscribe(
      [this](const game::GameEvent& event) { hear(event); });
  // Starts from the current balance; starting from 0 would keep the minimum at 0 for any positive
  // balance.
  lowestMoney_ = money_.get(world_.store());
}

RunStats::~RunStats() { world_.service<game::GameEvents>().unsubscribe(subscription_); }

void RunStats::hear(const game::GameEvent& e) {
  tally_.count(e);
  if (e.kind == game::GameEventKind::ZoneBought)
    bought_.push_back({game::purchaseName(e), game::zoneKindName(e.zone), e.time});
}

void RunStats::observe() {
  const int money = money_.get(world_.store());
  lowestMoney_ = std::min(lowestMoney_, money);
  if (money % kMoneyStep != 0) moneyInTens_ = false;
}

nlohmann::json RunStats::toJson() const {
  nlohmann::json delivered = nlohmann::json::object();
  // Kinds with no deliveries are left out of the summary.
  for (int kind = 1; kind <= game::kItemKindCount; ++kind) {
    if (tally_.delivered[kind] > 0) delivered[std::to_string(kind)] = tally_.delivered[kind];
  }
  nlohmann::json bought = nlohmann::json::array();
  for (const Purchase& p : bought_) {
    // Rounds to hundredths: 12.3456 becomes 12.35.
    bought.push_back(
        {{"name", p.name}, {"zone", p.zone}, {"second", std::round(p.second * 100.0) / 100.0}});
  }
  return {
      {"earned", earned()},
      {"shoes_sold", tally_.shoesSold},
      {"customers_served", tally_.customersServed},
      {"delivered", delivered},
      {"bought", bought},
      {"money_lowest", lowestMoney_},
      {"money_always_in_tens", moneyInTens_},
  };
}

}  // namespace app
