#include "game/core/GameSounds.h"

#include <algorithm>

#include "engine/core/world.h"
#include "game/carry/BagLogic.h"
#include "game/core/keys.h"
#include "game/core/tags.h"

namespace game {
namespace {

constexpr float kPickupPitchStep = 0.04f;
constexpr float kHighestPickupPitch = 1.8f;
// The music sits under the game's sounds; hums are a murmur beside a running machine.
constexpr float kMusicVolume = 0.35f;
constexpr float kHumVolume = 0.3f;
constexpr float kStepVolume = 0.6f;

}  // namespace

GameSounds::GameSounds(engine::World& world)
    : world_(world), audio_(world.service<engine::Audio>()) {
  subscription_ = world.service<GameEvents>().subscribe([this](const GameEvent& e) { hear(e); });
  if (engine::Object* player = world.findWithTag(kTagPlayer)) audio_.setListener(player->ref());
  // The player's stored choice holds from the first sound on, before any switch has started.
  audio_.setSoundMuted(world.store().getInt(keys::kSesKapali) != 0);
  audio_.setMusicMuted(world.store().getInt(keys::kMuzikKapali) != 0);
  audio_.playMusic(sounds::kMusic, kMusicVolume);
}

GameSounds::~GameSounds() { world_.service<GameEvents>().unsubscribe(subscription_); }

float GameSounds::pickupPitch(int carried) {
  return std::min(1.0f + kPickupPitchStep * static_cast<float>(std::max(0, carried - 1)),
                  kHighestPickupPitch);
}

void GameSounds::hear(const GameEvent& e) {
  using Kind = GameEventKind;
  switch (e.kind) {
    case Kind::ItemPickedUp:
      audio_.playAt(sounds::kPickup, e.position, kStepVolume, pickupPitch(e.value));
      break;
    case Kind::ItemDelivered:
      if (e.place == DeliveryPlace::Shelf) {
        // The knock of a shoe landing on the shelf, at the end of its flight.
        audio_.playLater(kHandOverFlight, sounds::kShelf, e.position, kStepVolume);
      } else {
        audio_.playAt(sounds::kHandOver, e.position, kStepVolume);
      }
      break;
    case Kind::PressStroke: audio_.playAt(sounds::kPress, e.position, kStepVolume); break;
    case Kind::MachineRunning:
      if (e.object != nullptr) audio_.hum(*e.object, sounds::kHum, e.value != 0, kHumVolume);
      break;
    case Kind::ShoeSold: audio_.playAt(sounds::kRegister, e.position); break;
    case Kind::BundleCollected: audio_.play(sounds::kCollect); break;
    case Kind::TokenThrown: audio_.play(sounds::kToken, kStepVolume); break;
    case Kind::ZoneBought: audio_.play(sounds::kUnlock); break;
    case Kind::TruckArrived: audio_.playAt(sounds::kHorn, e.position); break;
    case Kind::GameStarted: audio_.play(sounds::kTap); break;
    case Kind::CustomerServed:
    case Kind::TruckDeparted: break;
  }
}

}  // namespace game
