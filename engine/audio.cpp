/*
 * Turns requests for sounds into voices on a backend. The hums and the music are kept as records
 * of what should sound, apart from their voice ids, where 0 means not sounding now. Muting or
 * changing the backend therefore stops voices but keeps the records, from which they are started
 * again. The frame step plays delayed sounds that have come due and starts, stops or regains each
 * hum by its distance.
 */
#include "engine/audio.h"

#include <algorithm>

#include "engine/core/object.h"

namespace engine {
namespace {

// Below this a hum is inaudible: its voice is given back rather than kept at zero gain.
constexpr float kSilentGain = 1e-3f;

}  // namespace

Audio::Audio(World& world) : world_(world) {}

Audio::~Audio() { setBackend(nullptr); }

void Audio::setBackend(AudioBackend* backend) {
  // Voice ids belong to the backend that gave them, so they are stopped and zeroed before the
  // pointer changes.
  if (backend_ != nullptr) {
    for (Hum& h : hums_) stopHum(h);
    stopMusic();
    if (paused_) backend_->setPaused(false);
  }
  backend_ = backend;
  if (backend_ == nullptr) return;
  if (paused_) backend_->setPaused(true);
  startMusic();
  // A step of zero starts the audible hums at once instead of on the next frame.
  frameStep(0.0f);
}

float Audio::falloff(const Vec3& position, const Falloff& f) const {
  const Object* listener = listener_.get();
  if (listener == nullptr) return 1.0f;
  const float distance = glm::length(position - listener->position());
  if (distance >= f.far) return 0.0f;
  // With near 6 and far 40, a distance of 3 gives 1, 12 gives 0.5, and 40 or more has already
  // returned 0. The max keeps the gain from rising above 1 close by.
  return f.near / std::max(f.near, distance);
}

void Audio::play(std::string_view name, float volume, float pitch) {
  // A one-shot asked for while paused is dropped, not kept for later.
  if (backend_ == nullptr || soundMuted_ || paused_) return;
  backend_->start(name, volume, pitch, false);
}

void Audio::playAt(std::string_view name, const Vec3& position, float volume, float pitch) {
  if (backend_ == nullptr || soundMuted_ || paused_) return;
  const float gain = volume * falloff(position, falloff_);
  if (gain > kSilentGain) backend_->start(name, gain, pitch, false);
}

void Audio::playLater(float delay, std::string_view name, const Vec3& position, float volume) {
  if (backend_ == nullptr || soundMuted_) return;
  later_.push_back({world_.time() + delay, std::string(name), position, volume});
}

void Audio::hum(const Object& source, std::string_view name, bool on, float volume) {
  // Source and name together identify a hum, so turning one on again only updates its volume,
  // which the next frame step applies. The key is only compared, never dereferenced.
  const auto it = std::find_if(hums_.begin(), hums_.end(),
                               [&](const Hum& h) { return h.key == &source && h.name == name; });
  if (!on) {
    if (it == hums_.end()) return;
    stopHum(*it);
    hums_.erase(it);
    return;
  }
  if (it != hums_.end()) {
    it->volume = volume;
    return;
  }
  // Only read (its place), never changed: a handle is what keeps it across frames.
  hums_.push_back(
      {Ref<Object>(const_cast<Object*>(&source)), &source, std::string(name), volume, 0});
  startHum(hums_.back());
}

void Audio::startHum(Hum& h) {
  // The voice stays 0 if the hum is too quiet or the backend refuses it, and frameStep() then
  // tries again each frame.
  if (backend_ == nullptr || soundMuted_ || h.voice != 0) return;
  const Object* source = h.source.get();
  if (source == nullptr) return;
  const float gain = h.volume * falloff(source->position(), humFalloff_);
  if (gain > kSilentGain) h.voice = backend_->start(h.name, gain, 1.0f, true);
}

void Audio::stopHum(Hum& h) {
  if (h.voice != 0 && backend_ != nullptr) backend_->stop(h.voice);
  h.voice = 0;
}

void Audio::frameStep(float /*dt*/) {
  if (backend_ == nullptr || soundMuted_) {
    // Pending one-shots are dropped, so they do not sound late; hums_ is left alone.
    later_.clear();
    return;
  }
  if (!later_.empty()) {
    const double now = world_.time();
    std::erase_if(later_, [&](const Later& l) {
      if (l.due > now) return false;
      // playAt() does not touch later_, so it can be called while entries are being erased.
      playAt(l.name, l.position, l.volume);
      return true;
    });
  }
  for (Hum& h : hums_) {
    const Object* source = h.source.get();
    const float gain =
        source != nullptr ? h.volume * falloff(source->position(), humFalloff_) : 0.0f;
    // A hum out of range gives up its voice but stays in hums_, and gets a new voice when the
    // listener comes near again.
    if (gain <= kSilentGain) {
      stopHum(h);
    } else if (h.voice == 0) {
      startHum(h);
    } else {
      backend_->setGain(h.voice, gain);
    }
  }
}

void Audio::objectDestroyed(Object& object) {
  std::erase_if(hums_, [&](Hum& h) {
    if (h.key != &object) return false;
    stopHum(h);
    return true;
  });
}

void Audio::playMusic(std::string_view name, float volume) {
  // Asking again for the piece that is sounding must not restart it. A different volume does stop
  // it and start it anew.
  if (name == music_ && volume == musicVolume_ && (musicVoice_ != 0 || name.empty())) return;
  stopMusic();
  music_ = std::string(name);
  musicVolume_ = volume;
  startMusic();
}

void Audio::startMusic() {
  if (backend_ == nullptr || musicMuted_ || music_.empty() || musicVoice_ != 0) return;
  musicVoice_ = backend_->start(music_, musicVolume_, 1.0f, true);
}

// music_ keeps its name, so startMusic() can bring the piece back after muting or a backend
// change.
void Audio::stopMusic() {
  if (musicVoice_ != 0 && backend_ != nullptr) backend_->stop(musicVoice_);
  musicVoice_ = 0;
}

void Audio::setSoundMuted(bool muted) {
  if (muted == soundMuted_) return;
  soundMuted_ = muted;
  if (muted) {
    for (Hum& h : hums_) stopHum(h);
  } else {
    // soundMuted_ must already be clear here, as frameStep() starts no hum while it is set.
    frameStep(0.0f);
  }
}

void Audio::setMusicMuted(bool muted) {
  if (muted == musicMuted_) return;
  musicMuted_ = muted;
  if (muted) {
    stopMusic();
  } else {
    startMusic();
  }
}

void Audio::setPaused(bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  if (backend_ != nullptr) backend_->setPaused(paused);
}

}  // namespace engine
