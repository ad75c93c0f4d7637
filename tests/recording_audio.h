#pragma once
// A sound backend that keeps what it is asked to play instead of playing it: the engine's
// audio service is the same, only the device is a list. Voices that ended are stopped by
// hand (stop()), never by time.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio.h"

namespace test {

class RecordingAudio final : public engine::AudioBackend {
 public:
  struct Voice {
    std::uint32_t id = 0;
    std::string name;
    float gain = 0.0f;
    float pitch = 0.0f;
    bool loop = false;
    bool playing = true;
  };

  std::uint32_t start(std::string_view name, float gain, float pitch, bool loop) override {
    voices.push_back({static_cast<std::uint32_t>(voices.size() + 1), std::string(name), gain, pitch,
                      loop, true});
    return voices.back().id;
  }
  void setGain(std::uint32_t voice, float gain) override {
    if (Voice* v = find(voice)) v->gain = gain;
  }
  void stop(std::uint32_t voice) override {
    if (Voice* v = find(voice)) v->playing = false;
  }
  void setPaused(bool p) override { paused = p; }

  /// The names of the one-shots started, in order.
  std::vector<std::string> oneShots() const {
    std::vector<std::string> names;
    for (const Voice& v : voices) {
      if (!v.loop) names.push_back(v.name);
    }
    return names;
  }
  /// The loops of `name` still playing.
  int loopsPlaying(std::string_view name) const {
    int n = 0;
    for (const Voice& v : voices) n += v.loop && v.playing && v.name == name ? 1 : 0;
    return n;
  }
  Voice* find(std::uint32_t id) {
    return id >= 1 && id <= voices.size() ? &voices[id - 1] : nullptr;
  }

  std::vector<Voice> voices;
  bool paused = false;
};

}  // namespace test
