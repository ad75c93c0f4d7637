// The game's sound through the real OpenAL, heard without a sound card: OpenAL Soft's wave
// writer (named by ALSOFT_CONF) records the mix it plays to a WAV file in real time, so these
// tests read the samples a player would hear. A short real-time play with the bot must sound
// where the game's events made sounds and be silent before the first one; muted, it must be
// silent throughout; and a machine with no device plays on with one line saying so.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/frame_loop.h"
#include "app/platform.h"
#include "app/session.h"
#include "engine/audio.h"
#include "game/core/GameEvents.h"
#include "game/core/keys.h"
#include "tests/e2e/program_run.h"
#include "tests/recording_audio.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRate = 22050;
constexpr float kFrameDt = 0.02f;
const std::string kFactoryLevel = SF_SOURCE_DIR "/scenes/factory.json";
// Quieter than this a sample is silence (16-bit full scale is 32767; this is about -60 dBFS).
constexpr int kSilence = 32;

fs::path scratch(const std::string& name) {
  const fs::path dir =
      fs::temp_directory_path() / ("sf_sound_" + std::to_string(::getpid()) + "_" + name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// An OpenAL Soft config that writes its mix, mono 16-bit and undithered (silence is 0), to
// `wav`.
fs::path waveConfig(const fs::path& dir, const fs::path& wav) {
  const fs::path conf = dir / "alsoft.conf";
  std::ofstream(conf) << "[general]\ndrivers=wave\nchannels=mono\nsample-type=int16\ndither=false\n"
                      << "frequency=" << kRate << "\n[wave]\nfile=" << wav.string() << "\n";
  return conf;
}

// The 16-bit samples of a WAV file's data chunk.
std::vector<std::int16_t> samplesOf(const fs::path& wav) {
  const std::string bytes = e2e::readFile(wav);
  std::size_t at = 12;
  while (at + 8 <= bytes.size()) {
    std::uint32_t size = 0;
    std::memcpy(&size, bytes.data() + at + 4, 4);
    if (bytes.compare(at, 4, "data") == 0) {
      const std::size_t n = std::min<std::size_t>(size, bytes.size() - at - 8) / 2;
      std::vector<std::int16_t> samples(n);
      std::memcpy(samples.data(), bytes.data() + at + 8, n * 2);
      return samples;
    }
    at += 8 + size + (size & 1);
  }
  return {};
}

// The loudest sample between `from` and `to` seconds into the recording.
int peak(const std::vector<std::int16_t>& samples, double from, double to) {
  const auto begin = static_cast<std::size_t>(std::max(0.0, from) * kRate);
  const auto end = std::min(samples.size(), static_cast<std::size_t>(to * kRate));
  int loudest = 0;
  for (std::size_t i = begin; i < end; ++i) loudest = std::max(loudest, std::abs(int(samples[i])));
  return loudest;
}

// When (seconds since the device opened) the game did something that sounds.
struct Heard {
  std::string what;
  double at;
};

// Sets ALSOFT_CONF for the sound device this process opens. OpenAL Soft reads its config
// once, at the first device: every test here that opens one in-process names the same file.
void useConfig(const fs::path& conf) { ::setenv("ALSOFT_CONF", conf.c_str(), 1); }

TEST(SoundDeviceTest, AShortRealTimePlaySoundsWhereTheGameMadeSoundsAndIsSilentBefore) {
  ASSERT_TRUE(fs::exists(kFactoryLevel)) << kFactoryLevel << " is missing";
  const fs::path dir = scratch("heard");
  const fs::path wav = dir / "out.wav";
  useConfig(waveConfig(dir, wav));

  app::Options options;
  options.headless = true;
  options.autoplay = true;
  options.audio = true;
  options.fresh = true;
  options.frameDt = kFrameDt;
  options.scene = kFactoryLevel;
  options.seed = 1;
  options.seconds = 29.0;
  app::Session session(options);
  // Music off, so the sounds stand out against silence.
  session.world().store().setInt(game::keys::kMuzikKapali, 1);

  std::vector<Heard> heard;
  std::optional<Clock::time_point> opened;
  const engine::Subscription listening =
      session.world().service<game::GameEvents>().subscribe([&](const game::GameEvent& e) {
        using Kind = game::GameEventKind;
        const char* what = e.kind == Kind::GameStarted                      ? "tap"
                           : e.kind == Kind::TruckArrived                   ? "horn"
                           : e.kind == Kind::ItemPickedUp                   ? "pickup"
                           : e.kind == Kind::ItemDelivered                  ? "hand-over"
                           : e.kind == Kind::PressStroke                    ? "press"
                           : e.kind == Kind::MachineRunning && e.value != 0 ? "hum"
                                                                            : nullptr;
        if (what != nullptr && opened)
          heard.push_back({what, std::chrono::duration<double>(Clock::now() - *opened).count()});
      });
  {
    app::FrameLoop loop(session, options, nullptr);
    opened = Clock::now();
    ASSERT_TRUE(session.world().service<engine::Audio>().hasBackend())
        << "the wave writer is a device";
    // As headless --audio does: one frame per frame time of wall clock.
    auto next = Clock::now();
    while (loop.step(0.0)) std::this_thread::sleep_until(next += std::chrono::milliseconds(20));
    testing::internal::CaptureStdout();
    loop.finish();
    testing::internal::GetCapturedStdout();
  }  // the device closes: the WAV is complete
  session.world().service<game::GameEvents>().unsubscribe(listening);

  const std::vector<std::int16_t> samples = samplesOf(wav);
  ASSERT_GT(samples.size(), static_cast<std::size_t>(25 * kRate)) << "recorded too little";
  auto first = [&](const std::string& what) -> std::optional<double> {
    for (const Heard& h : heard) {
      if (h.what == what) return h.at;
    }
    return std::nullopt;
  };
  for (const char* what : {"tap", "horn", "pickup", "hand-over", "press"}) {
    const std::optional<double> at = first(what);
    ASSERT_TRUE(at) << "no " << what << " in the first seconds of play";
    EXPECT_GT(peak(samples, *at - 0.05, *at + 0.4), 10 * kSilence)
        << "the " << what << " at " << *at << " s is not heard";
  }
  const double tap = *first("tap");
  EXPECT_LE(peak(samples, 0.05, tap - 0.05), kSilence) << "something sounded before the tap";
  // Between two sounds far enough apart, before any machine hums, the recording is silent
  // once the first has rung out (no one-shot lasts a second). There are such gaps: the bot
  // walks to the truck and waits for it.
  const std::optional<double> hum = first("hum");
  int quietGaps = 0;
  for (std::size_t i = 1; i < heard.size(); ++i) {
    const double from = heard[i - 1].at + 1.0;
    const double to = heard[i].at - 0.1;
    if (hum && heard[i].at > *hum) break;
    if (to - from < 0.5) continue;
    ++quietGaps;
    EXPECT_LE(peak(samples, from, to), kSilence)
        << "silence expected from " << from << " to " << to << " s (after the " << heard[i - 1].what
        << ", before the " << heard[i].what << ")";
  }
  EXPECT_GT(quietGaps, 0) << "no quiet stretch to check";
  if (!HasFailure()) fs::remove_all(dir);
}

// The program, as a player runs it: `--audio` headless plays in real time through the device.
TEST(SoundDeviceTest, TheMutedGameRecordsSilenceAndNoDeviceIsNoError) {
  const fs::path dir = scratch("muted");
  const fs::path save = dir / "save.db";
  const fs::path timeline = dir / "mute.json";
  std::ofstream(timeline)
      << R"([{ "t": 0, "tap": "SesButonu" }, { "t": 0, "tap": "MuzikButonu" }])";
  {
    e2e::Program mute({"--headless", "--fresh", "--save", save.string(), "--seconds", "0.1",
                       "--input", timeline.string()},
                      dir);
    ASSERT_EQ(mute.wait(), 0) << mute.err();
  }
  const fs::path wav = dir / "muted.wav";
  {
    e2e::Program muted({"--headless", "--audio", "--autoplay", "--save", save.string(), "--seconds",
                        "20", "--frame-dt", "0.02", "--seed", "1"},
                       dir, {"ALSOFT_CONF=" + waveConfig(dir, wav).string()});
    ASSERT_EQ(muted.wait(), 0) << muted.err();
    EXPECT_EQ(muted.err(), "") << "a device that opens says nothing";
  }
  const std::vector<std::int16_t> samples = samplesOf(wav);
  ASSERT_GT(samples.size(), static_cast<std::size_t>(15 * kRate)) << "recorded too little";
  EXPECT_EQ(peak(samples, 0.0, 1e9), 0) << "a muted game plays nothing at all";

  const fs::path none = dir / "none.conf";
  std::ofstream(none) << "[general]\ndrivers=nosuchdriver\n";
  e2e::Program silent({"--headless", "--audio", "--fresh", "--seconds", "0.5", "--summary", "json"},
                      dir, {"ALSOFT_CONF=" + none.string()});
  ASSERT_EQ(silent.wait(), 0);
  EXPECT_EQ(e2e::linesOf(silent.err()),
            std::vector<std::string>{"shoefactory: no sound device: playing without sound"});
  EXPECT_FALSE(silent.out().empty()) << "the run went on to its summary";
  if (!HasFailure()) fs::remove_all(dir);
}

// Focus lost or the page hidden: the frame loop pauses the world's audio with the game.
struct PausingPlatform : app::Platform {
  bool pausedNow = false;
  bool poll(engine::World&) override { return true; }
  bool paused() const override { return pausedNow; }
  void idle(engine::World&) override {}
  void fillInput(engine::World&, bool) override {}
  bool present(engine::World&, const std::string&) override { return true; }
};

TEST(SoundDeviceTest, AudioPausesWithThePlatformAndGoesOnWithIt) {
  app::Options options;
  options.fresh = true;
  options.frameDt = kFrameDt;
  options.scene = kFactoryLevel;
  app::Session session(options);
  engine::Audio& audio = session.world().service<engine::Audio>();
  test::RecordingAudio device;
  audio.setBackend(&device);
  PausingPlatform platform;
  {
    app::FrameLoop loop(session, options, &platform);
    ASSERT_TRUE(loop.step(1.0));
    EXPECT_FALSE(device.paused);
    platform.pausedNow = true;
    ASSERT_TRUE(loop.step(1.1));
    EXPECT_TRUE(device.paused);
    EXPECT_TRUE(audio.paused());
    platform.pausedNow = false;
    ASSERT_TRUE(loop.step(5.0));
    EXPECT_FALSE(device.paused);
  }
  audio.setBackend(nullptr);
}

}  // namespace
