#pragma once
// What the game sounds like: hears the world's game events and plays the sound of each
// through the engine's audio service. Which event makes which sound, how loud and at what
// pitch is the game's; playing it (and whether anything plays: mute, pause, a device) is the
// engine's.
//
// Made by the program for a world that has a sound backend; without it nothing listens and
// nothing is built. The listener is the player, so sounds at a place (a press, a desk, a
// truck) carry by their distance from the player; the music plays from the start screen on.

#include <string_view>

#include "engine/audio.h"
#include "engine/events.h"
#include "game/core/GameEvents.h"

namespace game {

/// The sounds' names: each is assets/sounds/NAME.ogg.
namespace sounds {
inline constexpr std::string_view kPickup = "pickup";
inline constexpr std::string_view kHandOver = "handover";
inline constexpr std::string_view kPress = "press";
inline constexpr std::string_view kHum = "hum";
inline constexpr std::string_view kShelf = "shelf";
inline constexpr std::string_view kRegister = "register";
inline constexpr std::string_view kCollect = "collect";
inline constexpr std::string_view kToken = "token";
inline constexpr std::string_view kUnlock = "unlock";
inline constexpr std::string_view kHorn = "horn";
inline constexpr std::string_view kTap = "tap";
inline constexpr std::string_view kMusic = "music";
}  // namespace sounds

class GameSounds {
 public:
  /// Subscribes to `world`'s game events, makes the player the listener, mutes what the save
  /// says the player muted ("SesKapali", "MuzikKapali") and starts the music.
  explicit GameSounds(engine::World& world);
  ~GameSounds();
  GameSounds(const GameSounds&) = delete;
  GameSounds& operator=(const GameSounds&) = delete;

  /// The pitch of a pickup into a bag that then holds `carried` items: each one a little
  /// higher, up to a ceiling, so a growing stack is heard climbing.
  static float pickupPitch(int carried);

 private:
  void hear(const GameEvent& e);

  engine::World& world_;
  engine::Audio& audio_;
  engine::Subscription subscription_;
};

}  // namespace game
