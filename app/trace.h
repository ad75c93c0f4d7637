#pragma once
// The run's trace (`--trace FILE`): what the economy report draws, as JSON lines. A header
// names the scene, the seed and every pay zone with its price; then one record per game
// second (money in hand, money earned, shoes sold, customers served and waiting, the cheapest
// unlock on show, deliveries by kind), each purchase and each customer's desk wait as they
// happen, the bot's own time figures once a game minute, and an end record with the figures
// the summary prints. The format is in docs/report.md.
//
// Money earned, sales, customers served, deliveries, purchases and truck trips are the game's
// own events (game/core/GameEvents.h), heard as they are posted, the same the run's statistics
// count; the desk waits and the customers who found no shoe are the customers' own state; the
// bot's time is the bot's own tally. Without --trace none of it is made, so a run without it
// pays nothing.

#include <array>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/world.h"
#include "engine/events.h"
#include "game/carry/ItemKinds.h"
#include "game/core/EventTally.h"
#include "game/core/GameEvents.h"
#include "game/economy/BedelOdemeScrit.h"
#include "game/economy/ReyonKontrol.h"
#include "game/shop/ClientHareket.h"

namespace app {

class Autoplay;

class TraceWriter {
 public:
  /// Opens `path` for writing, writes the header and listens to the world's game events.
  /// Throws std::runtime_error when the file cannot be written. The world must be built and
  /// must outlive the writer.
  TraceWriter(engine::World& world, const std::string& path, const std::string& scene,
              std::optional<std::uint64_t> seed, double frameDt);
  ~TraceWriter();
  TraceWriter(const TraceWriter&) = delete;
  TraceWriter& operator=(const TraceWriter&) = delete;

  /// Call after every frame: writes the customers' waits that ended in it and, when a game
  /// second has passed, its record. Purchases and trips are written as they are posted.
  void observe(const Autoplay* bot);
  /// Writes the end record and closes the file: call after world.quit(), so money is what the
  /// summary reports. Returns false when the trace could not be written in full.
  bool finish(const Autoplay* bot);

 private:
  struct Zone {
    engine::Ref<engine::Object> object;
    engine::Ref<game::BedelOdemeScrit> generic;
    engine::Ref<game::ReyonKontrol> shelf;
  };
  struct Customer {
    engine::Ref<game::ClientHareket> customer;
    double waitingSince = -1.0;  // game second it began waiting at its shelf for a desk
    bool told = false;           // its desk wait, or that it found no shoe, is written
  };

  void hear(const game::GameEvent& event);
  void appendCounts();
  void writeSecond(int second);
  void writeBot(double t, const Autoplay& bot);
  void findCustomers();
  int cheapestUnlockOnShow() const;
  void line(const std::string& text);

  engine::World& world_;
  std::FILE* out_ = nullptr;
  bool failed_ = false;
  double frameDt_ = 0.0;
  engine::Subscription subscription_;
  std::vector<Zone> zones_;
  // The customers in the shop, found once a game second.
  std::vector<Customer> customers_;
  game::EventTally tally_;
  int bought_ = 0;
  int nextSecond_ = 1;
  int waiting_ = 0;
  int waitingForDesk_ = 0;
  int noShoe_ = 0;
  int deskWaits_ = 0;
  std::string buffer_;  // reused for every record
};

}  // namespace app
