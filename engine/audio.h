#pragma once
// Audio: sounds and music by name, one-shot (flat, or at a place in the world, quieter with
// distance from the listener), looped hums that follow their source's distance, mute flags for
// sound and for music, and pause with the game.
//
//   engine::Audio& audio = world.service<engine::Audio>();
//   audio.play("tap");                                  // flat, at full volume
//   audio.playAt("press", machine.position(), 0.8f);    // quieter the farther the listener
//   audio.hum(machine, "hum", true);                    // a loop while the machine runs
//
// The engine plays nothing itself: a backend in the platform layer does (app/audio_openal.h).
// Without one (tests, a headless run, a machine without a sound device) every call returns at
// once after a test or two, and the state (mute flags, hums that would sound) is kept all the
// same, so a backend set later starts where the game is. The service never reads the world's
// random numbers and never changes the scene: a run sounds or not, and plays the same.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/service_order.h"
#include "engine/core/world.h"

namespace engine {

/// What plays the sounds: a platform's sound device. Sounds are named by their file's stem
/// ("pickup" for pickup.ogg); the backend loads them. All gains are linear, 0 to 1.
class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  /// Starts sound `name` at `gain` and `pitch` (1: as recorded), once or looped. Returns a
  /// voice id above 0, or 0 when it cannot play (unknown sound, no free voice).
  virtual std::uint32_t start(std::string_view name, float gain, float pitch, bool loop) = 0;
  /// Changes a playing voice's gain; a voice that has ended is ignored.
  virtual void setGain(std::uint32_t voice, float gain) = 0;
  /// Stops a voice; one that has ended is ignored.
  virtual void stop(std::uint32_t voice) = 0;
  /// Holds every voice where it is, or lets them go on.
  virtual void setPaused(bool paused) = 0;
};

class Audio final : public WorldService {
 public:
  /// How far a sound at a place carries: full within `near`, then falling as near / distance,
  /// silent past `far`.
  struct Falloff {
    float near = 6.0f;
    float far = 40.0f;
  };

  explicit Audio(World& world);
  ~Audio() override;
  int order() const override { return service_order::kAudio; }
  void frameStep(float dt) override;
  void objectDestroyed(Object& object) override;

  /// Plays through `backend` from now on (null: silent). The backend must outlive the service
  /// or be replaced with null first. Hums that should sound and the music start on it.
  void setBackend(AudioBackend* backend);
  bool hasBackend() const { return backend_ != nullptr; }

  /// The listener's place follows `listener` (the player); without one, sounds at a place
  /// play as if heard from where they are.
  void setListener(const Ref<Object>& listener) { listener_ = listener; }

  /// Plays sound `name` once, flat.
  void play(std::string_view name, float volume = 1.0f, float pitch = 1.0f);
  /// Plays sound `name` once at `position`: quieter with the listener's distance.
  void playAt(std::string_view name, const Vec3& position, float volume = 1.0f, float pitch = 1.0f);
  /// Plays it `delay` game seconds from now (a landing after a flight), as heard from where
  /// the listener is then; skipped if sound is muted by then.
  void playLater(float delay, std::string_view name, const Vec3& position, float volume = 1.0f);

  /// Turns the looped sound `name` of `source` on or off; while on, its gain is `volume`
  /// times the falloff of the source's distance from the listener. One hum per source.
  void hum(const Object& source, std::string_view name, bool on, float volume = 1.0f);
  /// How far hums carry (they are quieter close by than one-shots).
  void setHumFalloff(const Falloff& falloff) { humFalloff_ = falloff; }
  /// Sources whose hum is on (playing or not: muted, paused or without a backend).
  std::size_t humsOn() const { return hums_.size(); }

  /// Loops `name` as the music at `volume` (the one piece playing; an empty name stops it).
  void playMusic(std::string_view name, float volume = 1.0f);

  /// Sound (every one-shot and hum) off or on; what is muted is not played at all.
  void setSoundMuted(bool muted);
  bool soundMuted() const { return soundMuted_; }
  void setMusicMuted(bool muted);
  bool musicMuted() const { return musicMuted_; }

  /// Holds everything that plays (the game is paused: out of focus, hidden) or lets it go on.
  void setPaused(bool paused);
  bool paused() const { return paused_; }

 private:
  struct Later {
    double due = 0.0;
    std::string name;
    Vec3 position{0.0f};
    float volume = 1.0f;
  };
  struct Hum {
    Ref<Object> source;
    const Object* key = nullptr;
    std::string name;
    float volume = 1.0f;
    std::uint32_t voice = 0;
  };

  float falloff(const Vec3& position, const Falloff& f) const;
  void startHum(Hum& hum);
  void stopHum(Hum& hum);
  void startMusic();
  void stopMusic();

  World& world_;
  AudioBackend* backend_ = nullptr;
  std::vector<Later> later_;
  Ref<Object> listener_;
  Falloff falloff_;
  Falloff humFalloff_{3.0f, 16.0f};
  std::vector<Hum> hums_;
  std::string music_;
  float musicVolume_ = 1.0f;
  std::uint32_t musicVoice_ = 0;
  bool soundMuted_ = false;
  bool musicMuted_ = false;
  bool paused_ = false;
};

}  // namespace engine
