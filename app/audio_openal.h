#pragma once
// The platform's sound: an engine::AudioBackend over OpenAL (OpenAL Soft on the desktop, the
// one built into emscripten in the browser), with the sounds decoded from Ogg Vorbis files by
// stb_vorbis when the device opens.
//
// Every sound of a folder (name.ogg, named `name`) is decoded into one OpenAL buffer up front:
// the game's sounds are short, and a first play never waits for a file. Voices are OpenAL
// sources from a fixed pool; when all are busy, a new one-shot takes the voice of the oldest
// one-shot, so a burst of pickups never silences the music or a hum.

#include <memory>
#include <string>

#include "engine/audio.h"

namespace app {

class OpenAlAudio final : public engine::AudioBackend {
 public:
  /// Opens the default sound device and loads every .ogg in `soundDir`. Returns null, with
  /// `why` set to one short reason, when there is no device or no context; what the sound
  /// library prints while it looks for a device is kept off the terminal.
  static std::unique_ptr<OpenAlAudio> open(const std::string& soundDir, std::string& why);
  ~OpenAlAudio() override;

  std::uint32_t start(std::string_view name, float gain, float pitch, bool loop) override;
  void setGain(std::uint32_t voice, float gain) override;
  void stop(std::uint32_t voice) override;
  void setPaused(bool paused) override;

  /// The sounds loaded, and those that could not be decoded.
  int soundCount() const;
  int failedSounds() const;

  struct Device;

 private:
  explicit OpenAlAudio(std::unique_ptr<Device> device);
  std::unique_ptr<Device> d_;
};

/// Where the game's sounds are: $SF_SOUND_DIR when set, else the build's own assets/sounds.
std::string defaultSoundDir();

}  // namespace app
