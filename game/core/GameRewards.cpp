/*
 * Turns game events and stored prices into marks in the world's Flourishes service. hear() adds a
 * rising text or a confetti burst at the moment an event is posted, while update() rebuilds the
 * rings and moves the money count on by one frame. The zones are gathered once, in the
 * constructor, so a pad added to the scene later gets no ring. The listener captures this object,
 * which is why the destructor has to unsubscribe it.
 */
#include "game/core/GameRewards.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "engine/core/world.h"
#include "engine/physics/volume.h"
#include "engine/ui/text.h"
#include "game/core/UIController.h"
#include "game/core/keys.h"
#include "game/economy/BedelOdemeScrit.h"
#include "game/economy/ReyonKontrol.h"
#include "game/production/KamyonTetikleme.h"

namespace game {
namespace {

const engine::Vec4 kRiseColor{0.55f, 1.0f, 0.45f, 1.0f};
// The "+10" starts a little over the bundle, where the player's eye is.
constexpr float kRiseStart = 0.8f;
// Figures rising together stand this far apart (a little over a line).
constexpr float kRiseSpacing = 1.0f;
constexpr int kConfettiParticles = 70;
constexpr float kConfettiSpeed = 6.0f;
// A ring lies just over its pad, inside its edge.
constexpr float kRingLift = 0.06f;
// A share of the pad's shorter side, used as a radius: 0.5 would touch the edge, so 0.42 leaves a
// margin of 0.08 of that side.
constexpr float kRingInset = 0.42f;

// Walks the tree depth first. A template is skipped together with everything below it, while a
// zone's own children are still searched.
void collectZones(engine::Object& o, std::vector<engine::Object*>& out) {
  if (o.isTemplate()) return;
  if (o.getComponent<BedelOdemeScrit>() != nullptr || o.getComponent<ReyonKontrol>() != nullptr ||
      o.getComponent<KamyonTetikleme>() != nullptr)
    out.push_back(&o);
  for (engine::Object* child : o.children()) collectZones(*child, out);
}

// Succeeds only when the whole text is one integer: "120" passes, while "120k" and an empty text
// fail. On failure `out` may already hold the leading digits, so callers must check the result
// first.
bool parseInt(const std::string& text, int& out) {
  const char* end = text.data() + text.size();
  const auto [at, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && at == end;
}

}  // namespace

GameRewards::GameRewards(engine::World& world)
    : world_(world), marks_(world.service<engine::Flourishes>()) {
  subscription_ = world.service<GameEvents>().subscribe([this](const GameEvent& e) { hear(e); });
  std::vector<engine::Object*> found;
  for (engine::Object* root : world.roots()) collectZones(*root, found);
  for (engine::Object* o : found) {
    Zone zone;
    zone.object = o->ref();
    // The volume's size is scaled by the object's local scale only. A zone without a volume keeps
    // the default radius of 1.
    if (const auto* volume = o->getComponent<engine::Volume>()) {
      const engine::Vec3 size = volume->size() * o->localScale();
      zone.radius = kRingInset * std::min(size.x, size.z);
    }
    // A generic zone reads its full price from the store on each update; shelf and truck zones
    // copy it from their component here, once.
    if (const auto* generic = o->getComponent<BedelOdemeScrit>()) {
      zone.priceKey = keys::zonePrice(generic->_bedelTextiPlayerPrefAdi);
      zone.fullKey = keys::zoneFullPrice(generic->_bedelTextiPlayerPrefAdi);
    } else if (const auto* shelf = o->getComponent<ReyonKontrol>()) {
      zone.priceKey = keys::shelfPrice(shelf->_reyonAdi);
      zone.full = shelf->_reyonAcilisBedeli;
    } else if (const auto* truck = o->getComponent<KamyonTetikleme>()) {
      // Truck 1 runs free: there is nothing to fill.
      if (truck->_kamyonNo == 1) continue;
      zone.priceKey = keys::truckPrice(truck->_kamyonNo);
      zone.full = truck->_bedelTextDegeri;
    }
    zones_.push_back(std::move(zone));
  }
}

GameRewards::~GameRewards() { world_.service<GameEvents>().unsubscribe(subscription_); }

float GameRewards::paidFraction(int remaining, int full) {
  // Guards the division. With a full price of 100 and 25 still due the result is 0.75; a remainder
  // above the full price clamps to 0.
  if (full <= 0) return 0.0f;
  return std::clamp(1.0f - static_cast<float>(remaining) / static_cast<float>(full), 0.0f, 1.0f);
}

void GameRewards::hear(const GameEvent& e) {
  switch (e.kind) {
    case GameEventKind::BundleCollected: {
      std::string text(1, '+');
      text += std::to_string(e.value);
      // Bundles taken together would print over each other: each starts above the ones
      // still rising near it, and they climb as a column.
      engine::Vec3 at = e.position + engine::Vec3(0, kRiseStart, 0);
      // Only texts in the first half of their rise and within one spacing on both x and z count.
      // The height is only ever raised: a neighbour at y 2.0 moves a new text from 1.5 to 3.0.
      for (const engine::Flourishes::RisingText& other : marks_.texts()) {
        const engine::Vec3 apart = other.position - at;
        const bool young = world_.time() - other.start < 0.5 * kRiseDuration;
        if (young && std::abs(apart.x) < kRiseSpacing && std::abs(apart.z) < kRiseSpacing)
          at.y = std::max(at.y, other.position.y + kRiseSpacing);
      }
      marks_.rise({std::move(text), at, 0.0, kRiseDuration, kRiseColor});
      break;
    }
    case GameEventKind::ZoneBought: {
      engine::Flourishes::Burst confetti;
      confetti.style = engine::EffectStyle::Confetti;
      confetti.position = e.position + engine::Vec3(0, 0.3f, 0);
      confetti.duration = kConfettiDuration;
      confetti.particles = kConfettiParticles;
      confetti.speed = kConfettiSpeed;
      marks_.burst(confetti);
      break;
    }
    default: break;
  }
}

void GameRewards::update() {
  // The rings are rebuilt from nothing each time, so a zone whose object is gone or inactive loses
  // its ring simply by not being added again.
  marks_.gauges.clear();
  for (const Zone& zone : zones_) {
    const engine::Object* o = zone.object.get();
    if (o == nullptr || !o->activeInHierarchy()) continue;
    const engine::Store& store = world_.store();
    const int remaining = store.getInt(zone.priceKey);
    const int full = zone.fullKey.empty() ? zone.full : store.getInt(zone.fullKey);
    if (full <= 0) continue;
    marks_.gauges.push_back({o->position() + engine::Vec3(0, kRingLift, 0), zone.radius,
                             paidFraction(remaining, full)});
  }
  countMoney();
}

// Eases shownMoney_ toward the number in the label and leaves the label's own text alone: the
// figure to draw goes into marks_.shownText under the label's serial.
void GameRewards::countMoney() {
  UIController* ui = UIController::instance(world_);
  const engine::Text* label = ui != nullptr ? ui->gamePlayScoreText.get() : nullptr;
  int target = 0;
  // Without a label that reads as a number the override is dropped and counting ends, so the next
  // readable label starts at its balance instead of counting up from an old figure.
  if (label == nullptr || !parseInt(label->text(), target)) {
    if (labelSerial_ != 0) marks_.shownText.erase(labelSerial_);
    counting_ = false;
    return;
  }
  const std::uint64_t serial = label->object().serial();
  // A first or different label snaps to its target, and the entry of the previous one is erased so
  // that it does not linger.
  if (!counting_ || serial != labelSerial_) {
    if (labelSerial_ != 0) marks_.shownText.erase(labelSerial_);
    labelSerial_ = serial;
    shownMoney_ = static_cast<float>(target);
    counting_ = true;
  }
  // Each frame closes a share of the remaining gap: with 100 to go and a frame of 0.035 s the step
  // is 0.1, so 10 is added, then 9. The cap at 1 keeps a long frame from overshooting.
  const float gap = static_cast<float>(target) - shownMoney_;
  const float step = std::min(1.0f, world_.deltaTime() / kCountTime);
  shownMoney_ += gap * step;
  // The last unit goes at once, so the count lands on the balance and stops.
  if (std::abs(static_cast<float>(target) - shownMoney_) < 1.0f)
    shownMoney_ = static_cast<float>(target);
  const int shown = static_cast<int>(std::lround(shownMoney_));
  // Once the figures agree the override goes, and the label's own text stands again.
  if (shown == target) {
    marks_.shownText.erase(serial);
  } else {
    marks_.shownText[serial] = std::to_string(shown);
  }
}

}  // namespace game
