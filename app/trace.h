#pragma once
// The run's trace (`--trace FILE`): what the economy report draws, as JSON lines. A header
// names the scene, the seed and every pay zone with its price; then one record per game
// second (money in hand, money earned, shoes sold, customers served and waiting, the cheapest
// unlock on show, deliveries by kind), each purchase and each customer's desk wait as they
// happen, the bot's own time figures once a game minute, and an end record with the figures
// the summary prints. The format is in docs/report.md.
//
// It counts nothing itself: sales, purchases and deliveries are RunStats' counts, the desk
// waits and the customers who found no shoe are the customers' own flags, the bot's time is
// the bot's own tally. Without --trace none of it is made, so a run without it pays nothing.

#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/bot/run_stats.h"
#include "engine/core/handle.h"
#include "engine/core/world.h"
#include "game/economy/BedelOdemeScrit.h"
#include "game/economy/ReyonKontrol.h"
#include "game/shop/ClientHareket.h"

namespace app {

class Autoplay;

class TraceWriter {
 public:
  /// Opens `path` for writing and writes the header. Throws std::runtime_error when the file
  /// cannot be written. The world must be built and must outlive the writer.
  TraceWriter(engine::World& world, const std::string& path, const std::string& scene,
              std::optional<std::uint64_t> seed, double frameDt);
  ~TraceWriter();
  TraceWriter(const TraceWriter&) = delete;
  TraceWriter& operator=(const TraceWriter&) = delete;

  /// Call after every frame, once `stats` has observed it: writes the purchases made in it,
  /// the customers' waits that ended in it and, when a game second has passed, its record.
  void observe(const RunStats& stats, const Autoplay* bot);
  /// Writes the end record and closes the file: call after world.quit(), so money is what the
  /// summary reports. Returns false when the trace could not be written in full.
  bool finish(const RunStats& stats, const Autoplay* bot);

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

  void writeSecond(const RunStats& stats, int second);
  void writeBot(double t, const Autoplay& bot);
  void findCustomers();
  int cheapestUnlockOnShow() const;
  int priceOf(const std::string& name) const;
  void line(const std::string& text);

  engine::World& world_;
  std::FILE* out_ = nullptr;
  bool failed_ = false;
  double frameDt_ = 0.0;
  std::vector<Zone> zones_;
  // What each purchase costs, by the name the summary gives it.
  std::vector<std::pair<std::string, int>> prices_;
  // The customers in the shop, found once a game second.
  std::vector<Customer> customers_;
  std::size_t purchasesWritten_ = 0;
  int nextSecond_ = 1;
  int waiting_ = 0;
  int waitingForDesk_ = 0;
  int noShoe_ = 0;
  int deskWaits_ = 0;
  std::string buffer_;  // reused for every record
};

}  // namespace app
