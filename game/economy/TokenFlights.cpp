/*
 * Keeps an entry for each thrown token until a zone destroys it, it is refused after landing, or
 * it is recalled. The counts of refused and recalled tokens go back to the caller, which can then
 * return their worth.
 */
#include "game/economy/TokenFlights.h"

#include <algorithm>

#include "engine/core/world.h"

namespace game {

bool TokenFlights::taken(const Flight& flight) {
  const engine::Object* token = flight.token.get();
  return token == nullptr || token->destroyPending();
}

void TokenFlights::add(engine::Object& token, engine::Object& zone, engine::Tween jump) {
  flights_.push_back(Flight{token, zone, jump});
}

int TokenFlights::aimedAt(const engine::Object& zone) const {
  return static_cast<int>(std::count_if(flights_.begin(), flights_.end(), [&zone](const Flight& f) {
    return !taken(f) && f.zone.get() == &zone;
  }));
}

int TokenFlights::settle(engine::World& world) {
  const std::uint64_t steps = world.fixedStepCount();
  int refused = 0;
  std::erase_if(flights_, [&](Flight& f) {
    if (taken(f)) return true;
    if (!f.landed) {
      if (f.jump.active()) return false;
      f.landed = true;
      f.landedAfterStep = steps;
      return false;
    }
    // A landing first seen at step count 7 is kept while the count is 7 and refused once it reads
    // 8.
    if (steps <= f.landedAfterStep) return false;
    world.destroy(*f.token);
    ++refused;
    return true;
  });
  return refused;
}

int TokenFlights::recallAll(engine::World& world) {
  int out = 0;
  for (Flight& f : flights_) {
    if (taken(f)) continue;
    world.destroy(*f.token);
    ++out;
  }
  flights_.clear();
  return out;
}

}  // namespace game
