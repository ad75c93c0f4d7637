#include "app/trace.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <stdexcept>

#include "app/bot/autoplay.h"
#include "game/core/keys.h"
#include "game/economy/BedelOdendiScripti.h"
#include "game/production/KamyonTetikleme.h"

namespace app {
namespace {

// The summary's rounding of a purchase's second, so the two read alike.
double hundredths(double seconds) { return std::round(seconds * 100.0) / 100.0; }

void appendNumber(std::string& out, double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  out += text;
}

void appendInt(std::string& out, long long value) { out += std::to_string(value); }

void appendKey(std::string& out, const char* key) {
  out += ",\"";
  out += key;
  out += "\":";
}

}  // namespace

TraceWriter::TraceWriter(engine::World& world, const std::string& path, const std::string& scene,
                         std::optional<std::uint64_t> seed, double frameDt)
    : world_(world), frameDt_(frameDt) {
  out_ = std::fopen(path.c_str(), "wb");
  if (out_ == nullptr) throw std::runtime_error("cannot write the trace to " + path);
  // A record a second and a few events: one write now and then is plenty.
  std::setvbuf(out_, nullptr, _IOFBF, 1 << 16);

  // Every pay zone with its full price, named as the summary names what it buys.
  nlohmann::json zones = nlohmann::json::array();
  world.forEachObject([&](engine::Object& o) {
    if (o.isTemplate()) return;
    if (auto* zone = o.getComponent<game::BedelOdemeScrit>()) {
      const auto* bought = o.getComponentInParent<game::BedelOdendiScripti>();
      const std::string name = bought != nullptr ? bought->object().name() : o.name();
      zones.push_back({{"name", name}, {"zone", "generic"}, {"price", zone->_bedelDegeri}});
      zones_.push_back({o.ref(), zone, nullptr});
    }
    if (auto* shelf = o.getComponent<game::ReyonKontrol>()) {
      zones.push_back(
          {{"name", shelf->_reyonAdi}, {"zone", "shelf"}, {"price", shelf->_reyonAcilisBedeli}});
      zones_.push_back({o.ref(), nullptr, shelf});
    }
    if (const auto* truck = o.getComponent<game::KamyonTetikleme>();
        truck != nullptr && truck->_kamyonNo != 1) {
      zones.push_back({{"name", "truck " + std::to_string(truck->_kamyonNo)},
                       {"zone", "truck"},
                       {"price", truck->_bedelTextDegeri}});
    }
  });
  // Six digits, as a person writes the frame time: not the float's expansion as a double.
  char frameDtText[32];
  std::snprintf(frameDtText, sizeof frameDtText, "%g", frameDt);
  const nlohmann::json header = {{"trace", 1},
                                 {"scene", scene},
                                 {"seed", seed ? nlohmann::json(*seed) : nlohmann::json()},
                                 {"frame_dt", std::strtod(frameDtText, nullptr)},
                                 {"zones", zones}};
  line(header.dump());
  subscription_ = world.service<game::GameEvents>().subscribe(
      [this](const game::GameEvent& event) { hear(event); });
}

TraceWriter::~TraceWriter() {
  world_.service<game::GameEvents>().unsubscribe(subscription_);
  if (out_ != nullptr) std::fclose(out_);
}

void TraceWriter::hear(const game::GameEvent& e) {
  using Kind = game::GameEventKind;
  tally_.count(e);
  switch (e.kind) {
    case Kind::ZoneBought:
      ++bought_;
      buffer_ = "{\"t\":";
      appendNumber(buffer_, hundredths(e.time));
      buffer_ += ",\"event\":\"bought\",\"name\":";
      // Named as the summary names it: a truck trip by its truck's number.
      buffer_ += nlohmann::json(game::purchaseName(e)).dump();
      buffer_ += ",\"zone\":\"";
      buffer_ += game::zoneKindName(e.zone);
      buffer_ += '"';
      appendKey(buffer_, "price");
      appendInt(buffer_, e.value);
      buffer_ += '}';
      line(buffer_);
      break;
    case Kind::TruckDeparted:
      buffer_ = "{\"t\":";
      appendNumber(buffer_, e.time);
      buffer_ += ",\"event\":\"truck_departed\"";
      appendKey(buffer_, "truck");
      appendInt(buffer_, e.truck);
      buffer_ += '}';
      line(buffer_);
      break;
    case Kind::BundleCollected:
    case Kind::ShoeSold:
    case Kind::CustomerServed:
    case Kind::ItemDelivered:
    case Kind::ItemPickedUp:
    case Kind::PressStroke:
    case Kind::MachineRunning:
    case Kind::TokenThrown:
    case Kind::TruckArrived:
    case Kind::GameStarted: break;
  }
}

void TraceWriter::appendCounts() {
  appendKey(buffer_, "earned");
  appendInt(buffer_, tally_.earned);
  appendKey(buffer_, "sold");
  appendInt(buffer_, tally_.shoesSold);
  appendKey(buffer_, "served");
  appendInt(buffer_, tally_.customersServed);
  appendKey(buffer_, "delivered");
  buffer_ += '[';
  for (int kind = 1; kind <= game::kItemKindCount; ++kind) {
    if (kind > 1) buffer_ += ',';
    appendInt(buffer_, tally_.delivered[static_cast<std::size_t>(kind)]);
  }
  buffer_ += ']';
}

void TraceWriter::line(const std::string& text) {
  if (std::fwrite(text.data(), 1, text.size(), out_) != text.size() ||
      std::fputc('\n', out_) == EOF) {
    failed_ = true;
  }
}

int TraceWriter::cheapestUnlockOnShow() const {
  int cheapest = std::numeric_limits<int>::max();
  for (const Zone& z : zones_) {
    const engine::Object* object = z.object.get();
    if (object == nullptr || !object->activeInHierarchy()) continue;
    int price = 0;
    if (const auto* generic = z.generic.get()) price = generic->remainingPrice();
    if (const auto* shelf = z.shelf.get()) price = shelf->remainingPrice();
    if (price > 0) cheapest = std::min(cheapest, price);
  }
  return cheapest == std::numeric_limits<int>::max() ? -1 : cheapest;
}

void TraceWriter::findCustomers() {
  waiting_ = 0;
  waitingForDesk_ = 0;
  // The spawner makes each customer a root of its own: the roots are few.
  for (engine::Object* o : world_.roots()) {
    auto* customer = o->isTemplate() ? nullptr : o->getComponent<game::ClientHareket>();
    if (customer == nullptr) continue;
    if (!customer->leavesEmptyHanded() && !customer->hasPaid()) ++waiting_;
    if (customer->_kasaAriyor) ++waitingForDesk_;
    const bool known = std::any_of(customers_.begin(), customers_.end(),
                                   [&](const Customer& c) { return c.customer.get() == customer; });
    // One seen first holding its desk or leaving was not watched from its start.
    if (!known && !customer->holdsDesk() && !customer->hasPaid()) {
      customers_.push_back({customer, -1.0});
    }
  }
}

void TraceWriter::observe(const Autoplay* bot) {
  const double now = world_.time();

  // The customers watched: a wait for a desk ends when the customer holds one; one that found
  // no shoe only walks out. Either way it is told once, and kept until it has gone so that
  // the next look for customers knows it.
  for (std::size_t i = 0; i < customers_.size();) {
    Customer& c = customers_[i];
    const game::ClientHareket* customer = c.customer.get();
    if (customer == nullptr) {
      customers_[i] = customers_.back();
      customers_.pop_back();
      continue;
    }
    ++i;
    if (c.told) continue;
    if (customer->leavesEmptyHanded()) {
      ++noShoe_;
      buffer_ = "{\"t\":";
      appendNumber(buffer_, now);
      buffer_ += ",\"event\":\"no_shoe\"}";
      line(buffer_);
      c.told = true;
    } else {
      if (c.waitingSince < 0.0 && customer->_kasaAriyor) c.waitingSince = now;
      if (customer->holdsDesk()) {
        // A desk free on arrival is taken in the same step: no wait at all.
        const double waited = c.waitingSince < 0.0 ? 0.0 : now - c.waitingSince;
        ++deskWaits_;
        buffer_ = "{\"t\":";
        appendNumber(buffer_, now);
        buffer_ += ",\"event\":\"desk_wait\",\"seconds\":";
        appendNumber(buffer_, waited);
        buffer_ += '}';
        line(buffer_);
        c.told = true;
      }
    }
  }

  if (now + frameDt_ * 0.5 < nextSecond_) return;
  // New customers walk in for many seconds before they reach a shelf: looking for them once
  // a second finds each before its wait for a desk can begin.
  findCustomers();
  writeSecond(nextSecond_);
  if (bot != nullptr && nextSecond_ % 60 == 0) writeBot(nextSecond_, *bot);
  ++nextSecond_;
}

void TraceWriter::writeSecond(int second) {
  buffer_ = "{\"t\":";
  appendInt(buffer_, second);
  appendKey(buffer_, "money");
  appendInt(buffer_, world_.store().getInt(game::keys::kMoney));
  appendCounts();
  appendKey(buffer_, "waiting");
  appendInt(buffer_, waiting_);
  appendKey(buffer_, "waiting_for_desk");
  appendInt(buffer_, waitingForDesk_);
  appendKey(buffer_, "cheapest");
  const int cheapest = cheapestUnlockOnShow();
  if (cheapest < 0) {
    buffer_ += "null";
  } else {
    appendInt(buffer_, cheapest);
  }
  buffer_ += '}';
  line(buffer_);
}

void TraceWriter::writeBot(double t, const Autoplay& bot) {
  buffer_ = "{\"t\":";
  appendNumber(buffer_, t);
  buffer_ += ",\"bot\":" + bot.counters().dump() + "}";
  line(buffer_);
}

bool TraceWriter::finish(const Autoplay* bot) {
  buffer_ = "{\"end\":true,\"t\":";
  appendNumber(buffer_, world_.time());
  appendKey(buffer_, "money");
  appendInt(buffer_, world_.store().getInt(game::keys::kMoney));
  appendCounts();
  appendKey(buffer_, "bought");
  appendInt(buffer_, bought_);
  appendKey(buffer_, "desk_waits");
  appendInt(buffer_, deskWaits_);
  appendKey(buffer_, "no_shoe");
  appendInt(buffer_, noShoe_);
  if (bot != nullptr) buffer_ += ",\"bot\":" + bot->counters().dump();
  buffer_ += '}';
  line(buffer_);
  const bool closed = std::fclose(out_) == 0;
  out_ = nullptr;
  return !failed_ && closed;
}

}  // namespace app
