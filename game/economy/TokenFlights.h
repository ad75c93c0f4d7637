#pragma once
// The money tokens that the player has thrown and that no zone has settled yet.
//
// A token is aimed at one pay zone and counts toward that zone's price from the throw until
// a zone takes it (the zone destroys it) or it has landed untaken. A landed token is judged
// only after a physics step has seen it where it landed, since the landing overlap is
// reported in the step after the tween's end; one still untaken then was refused and is
// handed back.

#include <cstdint>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/tween.h"

namespace engine {
class World;
}

namespace game {

class TokenFlights {
 public:
  /// Notes `token`, flying at `zone` by `jump`. Both objects stay the world's.
  void add(engine::Object& token, engine::Object& zone, engine::Tween jump);
  /// Tokens thrown at `zone` that no zone has taken and that are not yet handed back.
  int aimedAt(const engine::Object& zone) const;
  /// Forgets taken tokens and destroys the refused ones; returns how many were refused.
  /// Call once per physics step, before the step's reports.
  int settle(engine::World& world);
  /// Destroys every token still out and returns how many there were (the game is quitting).
  int recallAll(engine::World& world);
  /// Tokens still out.
  std::size_t size() const { return flights_.size(); }

 private:
  struct Flight {
    engine::Ref<engine::Object> token;
    engine::Ref<engine::Object> zone;
    engine::Tween jump;
    bool landed = false;
    // Physics steps done when the landing was first seen.
    std::uint64_t landedAfterStep = 0;
  };

  static bool taken(const Flight& flight);

  std::vector<Flight> flights_;
};

}  // namespace game
