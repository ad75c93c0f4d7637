#include "app/bot/run_stats.h"

#include <algorithm>
#include <cmath>

#include "app/bot/bot_bag_lists.h"
#include "game/core/keys.h"
#include "game/economy/ReyonKontrol.h"
#include "game/economy/moneyGrubuKontrolu.h"
#include "game/shop/ClientAI.h"

namespace app {
namespace {

engine::Object* itemIn(const engine::Object& slot) {
  return slot.childCount() > 0 ? slot.child(0) : nullptr;
}

}  // namespace

RunStats::RunStats(engine::World& world) : world_(world) {
  world.forEachObject([&](engine::Object& o) {
    if (o.isTemplate()) return;
    if (o.getComponent<game::moneyGrubuKontrolu>() != nullptr) {
      for (engine::Object* bundle : o.children()) {
        if (bundle->compareTag("money"))
          bundles_.push_back({bundle->ref(), bundle->activeSelf(), bundle->activeChanges()});
      }
    }
    if (auto* bag = o.getComponent<game::ObjeToplamaPlayer>()) bags_.push_back({bag, nullptr, {}});
    if (auto* bag = o.getComponent<game::WorkerEsyaToplama>()) bags_.push_back({nullptr, bag, {}});
    if (const auto* spawner = o.getComponent<game::ClientAI>()) {
      for (const engine::Ref<engine::Object>& slot : spawner->tempStackReyonListe) {
        if (slot) shelfSlots_.push_back({slot, itemIn(*slot)});
      }
    }
    // Named by what the scene calls the bought group, or the shelf zone's price key: the
    // things bought themselves are often all called alike ("Makine", "Raf").
    if (const auto* activation = o.getComponent<game::BedelOdendiScripti>()) {
      unlocks_.push_back({game::StoredInt(game::keys::bought(activation->_makinePlayerPrefAdi)),
                          o.name(), "generic", false});
    }
    if (const auto* shelf = o.getComponent<game::ReyonKontrol>()) {
      unlocks_.push_back({game::StoredInt(game::keys::shelfOpened(shelf->_reyonAdi)),
                          shelf->_reyonAdi, "shelf", false});
    }
    if (auto* truck = o.getComponent<game::KamyonTetikleme>();
        truck != nullptr && truck->_kamyonNo != 1) {
      trucks_.push_back({truck, "truck " + std::to_string(truck->_kamyonNo), truck->_gitti});
    }
  });
  money_ = game::StoredInt(std::string(game::keys::kMoney));
  lowestMoney_ = money_.get(world_.store());
}

void RunStats::noteCustomer(engine::Object& shoe) {
  auto* customer = shoe.getComponentInParent<game::ClientHareket>();
  if (customer == nullptr) return;
  const bool known = std::any_of(customers_.begin(), customers_.end(),
                                 [&](const Customer& c) { return c.customer.get() == customer; });
  if (!known) customers_.push_back({customer, false});
}

bool RunStats::holdsWhatItHeld(const Bag& bag) {
  std::size_t at = 0;
  const auto same = [&]<class B>(const B& b) {
    for (std::size_t k = 0; k < kKindListMembers<B>.size(); ++k) {
      for (const engine::Ref<engine::Object>& item : b.*kKindListMembers<B>[k]) {
        if (at == bag.carried.size()) return false;
        const Carried& before = bag.carried[at++];
        // Equal handles (slot and generation) point at the same item. Unequal ones point at
        // the same thing only when both point at nothing (items gone); that sends the bag to
        // the full look in watchBag, which compares what they point at.
        if (item.slot() != before.item.slot() || item.generation() != before.item.generation() ||
            before.kind != static_cast<int>(k) + 1) {
          return false;
        }
      }
    }
    return true;
  };
  if (const auto* player = bag.player.get(); player != nullptr && !same(*player)) return false;
  if (const auto* worker = bag.worker.get(); worker != nullptr && !same(*worker)) return false;
  return at == bag.carried.size();
}

void RunStats::watchBag(Bag& bag) {
  // Most frames a bag holds just what it held: then nothing was handed over.
  if (holdsWhatItHeld(bag)) return;
  carriedNow_.clear();
  const auto take = [&](const auto& b) {
    const KindLists lists = kindListsOf(b);
    for (std::size_t k = 0; k < lists.size(); ++k) {
      for (const engine::Ref<engine::Object>& item : *lists[k]) {
        carriedNow_.push_back({item, static_cast<int>(k) + 1});
      }
    }
  };
  if (const auto* player = bag.player.get()) take(*player);
  if (const auto* worker = bag.worker.get()) take(*worker);
  // Only a hand-over takes an item out of a kind list; a bag holds a dozen at most.
  for (const Carried& before : bag.carried) {
    const bool stillThere =
        std::any_of(carriedNow_.begin(), carriedNow_.end(),
                    [&](const Carried& now) { return now.item == before.item; });
    if (!stillThere) ++delivered_[static_cast<std::size_t>(before.kind)];
  }
  bag.carried.assign(carriedNow_.begin(), carriedNow_.end());
}

void RunStats::observe() {
  const double now = world_.time();
  const int money = money_.get(world_.store());
  lowestMoney_ = std::min(lowestMoney_, money);
  if (money % kBundleValue != 0) moneyInTens_ = false;

  // A bundle is shown or hidden by its own active flag: while no flag changed, none did.
  if (baseline_ || world_.activationVersion() != bundlesSeenAt_) {
    bundlesSeenAt_ = world_.activationVersion();
    for (Bundle& b : bundles_) {
      const engine::Object* bundle = b.object.get();
      if (bundle == nullptr) continue;
      const bool shown = bundle->activeSelf();
      const std::uint32_t changes = bundle->activeChanges();
      // Only the player's touch hides a shown bundle. The flag's changes alternate, so their
      // count tells the hides since the last look, one shown again in the same frame too.
      if (!baseline_) {
        bundlesCollected_ +=
            static_cast<int>((changes - b.changes + (b.shown ? 1u : 0u) - (shown ? 1u : 0u)) / 2u);
      }
      b.shown = shown;
      b.changes = changes;
    }
  }

  for (Bag& bag : bags_) watchBag(bag);

  // A shoe that leaves a shelf slot for a customer's hands brings that customer to notice.
  if (baseline_ || world_.hierarchyVersion() != shelvesSeenAt_) {
    shelvesSeenAt_ = world_.hierarchyVersion();
    for (Slot& s : shelfSlots_) {
      const engine::Object* slot = s.slot.get();
      if (slot == nullptr) continue;
      engine::Object* item = itemIn(*slot);
      if (item == s.item.get()) continue;
      if (engine::Object* left = s.item.get()) noteCustomer(*left);
      s.item = item;
    }
  }

  for (std::size_t i = 0; i < customers_.size();) {
    Customer& c = customers_[i];
    const game::ClientHareket* customer = c.customer.get();
    if (customer == nullptr) {
      if (c.paid) ++customersServed_;
      customers_[i] = customers_.back();
      customers_.pop_back();
      continue;
    }
    if (!c.paid && customer->hasPaid()) {
      c.paid = true;
      ++shoesSold_;
    }
    ++i;
  }

  for (Unlock& u : unlocks_) {
    const bool done = u.key.get(world_.store()) == 1;
    if (done && !u.done && !baseline_) bought_.push_back({u.name, u.zone, now});
    u.done = done;
  }

  for (Truck& t : trucks_) {
    const game::KamyonTetikleme* truck = t.truck.get();
    if (truck == nullptr) continue;
    // A paid truck sets off; truck 1 is free and is not a purchase.
    if (truck->_gitti && !t.away && !baseline_) bought_.push_back({t.name, "truck", now});
    t.away = truck->_gitti;
  }

  baseline_ = false;
}

nlohmann::json RunStats::toJson() const {
  nlohmann::json delivered = nlohmann::json::object();
  for (int kind = 1; kind <= game::kItemKindCount; ++kind) {
    if (delivered_[kind] > 0) delivered[std::to_string(kind)] = delivered_[kind];
  }
  nlohmann::json bought = nlohmann::json::array();
  for (const Purchase& p : bought_) {
    bought.push_back(
        {{"name", p.name}, {"zone", p.zone}, {"second", std::round(p.second * 100.0) / 100.0}});
  }
  return {
      {"earned", earned()},
      {"shoes_sold", shoesSold_},
      {"customers_served", customersServed_},
      {"delivered", delivered},
      {"bought", bought},
      {"money_lowest", lowestMoney_},
      {"money_always_in_tens", moneyInTens_},
  };
}

}  // namespace app
