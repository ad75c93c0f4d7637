/*
 * Plays named sounds through OpenAL from a fixed pool of sources. Opening silences stderr while
 * the device is found, makes the context current, decodes every .ogg of a folder into a buffer and
 * only then creates the sources, since each of those steps needs the one before it. After that,
 * starting a sound looks up its buffer, claims a voice and returns an id, and the later calls find
 * the voice again by that id. The pause flag, the held marks and the age list of one-shots are
 * shared by these calls and must stay in step.
 */
#include "app/audio_openal.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <vector>

#ifndef __EMSCRIPTEN__
#include <fcntl.h>
#include <unistd.h>
#endif

#include <stb/stb_vorbis.h>

namespace app {
namespace {

// Enough for the music, a hum for every machine of the level and a burst of one-shots.
constexpr int kVoices = 32;

// What OpenAL Soft and ALSA print while looking for a device (no sound card, no server) is
// meant for a developer, not the player: stderr goes to /dev/null while the device opens, and
// the program says one line of its own instead.
class QuietStderr {
 public:
  QuietStderr() {
#ifndef __EMSCRIPTEN__
    // Flushed first, so text already buffered still reaches the real stderr before descriptor 2 is
    // redirected.
    std::fflush(stderr);
    saved_ = ::dup(2);
    const int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) {
      ::dup2(null, 2);
      ::close(null);
    }
#endif
  }
  ~QuietStderr() {
#ifndef __EMSCRIPTEN__
    // Whatever is still buffered has to go to /dev/null, so it is flushed before the old
    // descriptor comes back.
    std::fflush(stderr);
    if (saved_ >= 0) {
      ::dup2(saved_, 2);
      ::close(saved_);
    }
#endif
  }
  // A copy would restore and close the same saved descriptor a second time.
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

#ifndef __EMSCRIPTEN__
 private:
  int saved_ = -1;
#endif
};

}  // namespace

std::string defaultSoundDir() {
  // A variable that is set but empty counts as unset.
  if (const char* dir = std::getenv("SF_SOUND_DIR"); dir != nullptr && *dir != '\0') return dir;
  return SF_SOUND_DIR;
}

struct OpenAlAudio::Device {
  struct Voice {
    ALuint source = 0;
    // The handle given to callers; 0 means the voice belongs to nobody.
    std::uint32_t id = 0;
    bool loop = false;
    // Paused by setPaused(true), to be played again on resume.
    bool held = false;
  };

  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  // The transparent comparator lets start() look up a string_view without building a string.
  std::map<std::string, ALuint, std::less<>> buffers;
  std::vector<Voice> voices;
  // One-shot voices by age, oldest first: the one to take when every voice is busy.
  std::vector<std::size_t> oneShots;
  std::uint32_t lastId = 0;
  int failed = 0;
  bool paused = false;

  // Order matters: a buffer still attached to a source cannot be deleted, both need the current
  // context, and the context must go before its device.
  ~Device() {
    if (context != nullptr) {
      for (Voice& v : voices) alDeleteSources(1, &v.source);
      for (auto& [name, buffer] : buffers) alDeleteBuffers(1, &buffer);
      alcMakeContextCurrent(nullptr);
      alcDestroyContext(context);
    }
    if (device != nullptr) alcCloseDevice(device);
  }

  // A held voice counts as busy even if its source never played, as happens to a sound started
  // during a pause.
  bool busy(const Voice& v) const {
    if (v.id == 0) return false;
    ALint state = AL_STOPPED;
    alGetSourcei(v.source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING || state == AL_PAUSED || v.held;
  }

  Voice* find(std::uint32_t id) {
    if (id == 0) return nullptr;
    for (Voice& v : voices) {
      if (v.id == id) return &v;
    }
    return nullptr;
  }

  // Returns voices.size() when every voice is busy and none is a one-shot, so loops are never cut
  // off. With oneShots {4, 7, 2}, voice 4 is stopped and returned, and start() then leaves {7, 2,
  // 4}.
  std::size_t freeVoice() {
    for (std::size_t i = 0; i < voices.size(); ++i) {
      if (!busy(voices[i])) return i;
    }
    // The oldest one-shot still sounding gives way.
    std::erase_if(oneShots, [&](std::size_t i) { return !busy(voices[i]); });
    if (oneShots.empty()) return voices.size();
    const std::size_t oldest = oneShots.front();
    alSourceStop(voices[oldest].source);
    voices[oldest].held = false;
    return oldest;
  }

  void load(const std::filesystem::path& file) {
    int channels = 0, rate = 0;
    short* samples = nullptr;
    const int frames =
        stb_vorbis_decode_filename(file.string().c_str(), &channels, &rate, &samples);
    if (frames <= 0 || samples == nullptr || (channels != 1 && channels != 2)) {
      std::free(samples);
      ++failed;
      return;
    }
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    // The size is in bytes and frames count per channel: 22050 stereo frames give 22050 * 2 * 2 =
    // 88200.
    alBufferData(buffer, channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, samples,
                 static_cast<ALsizei>(frames * channels * static_cast<int>(sizeof(short))), rate);
    std::free(samples);
    if (alGetError() != AL_NO_ERROR) {
      alDeleteBuffers(1, &buffer);
      ++failed;
      return;
    }
    buffers.emplace(file.stem().string(), buffer);
  }
};

std::unique_ptr<OpenAlAudio> OpenAlAudio::open(const std::string& soundDir, std::string& why) {
  // OpenAL Soft's own log, unless a developer asked for it.
  setenv("ALSOFT_LOGLEVEL", "0", 0);
  // Every early return below destroys this Device, which releases whatever was opened so far.
  auto d = std::make_unique<Device>();
  {
    const QuietStderr quiet;
    d->device = alcOpenDevice(nullptr);
    if (d->device != nullptr) d->context = alcCreateContext(d->device, nullptr);
  }
  if (d->device == nullptr) {
    why = "no sound device";
    return nullptr;
  }
  if (d->context == nullptr || alcMakeContextCurrent(d->context) == ALC_FALSE) {
    why = "the sound device gave no context";
    return nullptr;
  }

  std::error_code ec;
  std::vector<std::filesystem::path> files;
  // With the error code, a folder that cannot be opened yields no entries, and the backend opens
  // with no sounds.
  for (const auto& entry : std::filesystem::directory_iterator(soundDir, ec)) {
    if (entry.path().extension() == ".ogg") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  for (const auto& file : files) d->load(file);

  d->voices.resize(kVoices);
  for (Device::Voice& v : d->voices) {
    alGenSources(1, &v.source);
    // Every voice plays flat, at the listener: the engine works out how far a sound carries.
    alSourcei(v.source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(v.source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSourcef(v.source, AL_ROLLOFF_FACTOR, 0.0f);
  }
  if (alGetError() != AL_NO_ERROR) {
    why = "the sound device gave too few voices";
    return nullptr;
  }
  return std::unique_ptr<OpenAlAudio>(new OpenAlAudio(std::move(d)));
}

OpenAlAudio::OpenAlAudio(std::unique_ptr<Device> device) : d_(std::move(device)) {}

// Defined here because Device is incomplete in the header and unique_ptr needs the full type to
// delete it.
OpenAlAudio::~OpenAlAudio() = default;

int OpenAlAudio::soundCount() const { return static_cast<int>(d_->buffers.size()); }

int OpenAlAudio::failedSounds() const { return d_->failed; }

std::uint32_t OpenAlAudio::start(std::string_view name, float gain, float pitch, bool loop) {
  const auto buffer = d_->buffers.find(name);
  if (buffer == d_->buffers.end()) return 0;
  const std::size_t index = d_->freeVoice();
  if (index >= d_->voices.size()) return 0;
  Device::Voice& v = d_->voices[index];
  // Incremented before use, so the first id is 1 and 0 stays free to mean that nothing was
  // started.
  v.id = ++d_->lastId;
  v.loop = loop;
  // OpenAL refuses to change the buffer of a playing or paused source.
  alSourceStop(v.source);
  alSourcei(v.source, AL_BUFFER, static_cast<ALint>(buffer->second));
  alSourcei(v.source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
  alSourcef(v.source, AL_GAIN, std::clamp(gain, 0.0f, 1.0f));
  alSourcef(v.source, AL_PITCH, std::clamp(pitch, 0.5f, 2.0f));
  // Drops the slot's earlier entry, so an index is listed at most once and a loop reusing the slot
  // is not mistaken for a one-shot.
  std::erase(d_->oneShots, index);
  if (!loop) d_->oneShots.push_back(index);
  if (d_->paused) {
    v.held = true;
  } else {
    alSourcePlay(v.source);
  }
  return v.id;
}

void OpenAlAudio::setGain(std::uint32_t voice, float gain) {
  if (Device::Voice* v = d_->find(voice))
    alSourcef(v->source, AL_GAIN, std::clamp(gain, 0.0f, 1.0f));
}

void OpenAlAudio::stop(std::uint32_t voice) {
  if (Device::Voice* v = d_->find(voice)) {
    alSourceStop(v->source);
    // Clearing the id makes the caller's old handle match nothing from now on.
    v->id = 0;
    v->held = false;
  }
}

void OpenAlAudio::setPaused(bool paused) {
  if (paused == d_->paused) return;
  d_->paused = paused;
  for (Device::Voice& v : d_->voices) {
    if (v.id == 0) continue;
    if (paused) {
      ALint state = AL_STOPPED;
      alGetSourcei(v.source, AL_SOURCE_STATE, &state);
      // Only voices actually playing are held, so a sound that had already ended does not start
      // again on resume.
      if (state == AL_PLAYING) {
        alSourcePause(v.source);
        v.held = true;
      }
    } else if (v.held) {
      v.held = false;
      alSourcePlay(v.source);
    }
  }
}

}  // namespace app
