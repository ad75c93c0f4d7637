// What the player hears on the real level: the bot plays headless with the game's sounds
// listening to its events, and a recording device keeps every sound started, so the order of
// the first pickup, hand-over, press stroke, sale and collected bundle is checked, and the
// mute switches and their stored keys with them.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/bot/autoplay.h"
#include "app/session.h"
#include "engine/audio.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/core/GameSounds.h"
#include "game/core/keys.h"
#include "tests/recording_audio.h"

namespace {

constexpr float kFrameDt = 0.02f;
const std::string kFactoryLevel = SF_SOURCE_DIR "/scenes/factory.json";

// An empty save name asks for a fresh game, while a given path is kept and read back by a second
// run. The seed and the frame length are fixed, so a run does not hang on the clock or on chance.
app::Options optionsFor(const std::string& save) {
  app::Options options;
  options.headless = true;
  options.frameDt = kFrameDt;
  options.scene = kFactoryLevel;
  options.seed = 1;
  options.save = save;
  options.fresh = save.empty();
  return options;
}

// The level with its sounds on a recording device; the bot plays when asked.
struct HeardRun {
  // The device goes in before the sounds are built, because the music starts while they are being
  // built: the first test finds its loop playing before a single frame has run.
  explicit HeardRun(const std::string& save = {}) : session(optionsFor(save)) {
    world().service<engine::Audio>().setBackend(&device);
    sounds.emplace(world());
  }
  // Members die in reverse order, so the device would go before the session whose audio service
  // points at it. The sounds are dropped while the device still listens, and then the pointer is
  // cleared.
  ~HeardRun() {
    sounds.reset();
    world().service<engine::Audio>().setBackend(nullptr);
  }
  engine::World& world() { return session.world(); }

  void play(double seconds, bool withBot = true) {
    std::optional<app::Autoplay> bot;
    if (withBot) bot.emplace(world());
    const double end = world().time() + seconds;
    // Half a frame of slack keeps rounding in the summed time from adding a frame. For one second
    // from zero, 0.98 + 0.01 is below 1 and runs the 50th frame; 1.00 + 0.01 is not, and the loop
    // ends.
    while (world().time() + kFrameDt * 0.5 < end) {
      // The bot acts before the frame, so the frame already runs on what it chose.
      if (bot) bot->update();
      world().frame(kFrameDt);
    }
  }

  app::Session session;
  test::RecordingAudio device;
  // Optional so that it can be built after the backend is set and dropped before it is cleared.
  std::optional<game::GameSounds> sounds;
};

// Gives the index of the first sound with that name, or -1 when it was never heard.
std::ptrdiff_t firstOf(const std::vector<std::string>& heard, std::string_view name) {
  const auto it = std::find(heard.begin(), heard.end(), name);
  return it == heard.end() ? -1 : it - heard.begin();
}

TEST(GameSoundsTest, AShortPlayIsHeardAsPickupHandOverPressSaleCollectInThatOrder) {
  ASSERT_TRUE(std::filesystem::exists(kFactoryLevel)) << kFactoryLevel << " is missing";
  HeardRun run;
  EXPECT_EQ(run.device.loopsPlaying(game::sounds::kMusic), 1) << "music from the start screen";
  run.play(240.0);
  const std::vector<std::string> heard = run.device.oneShots();
  ASSERT_FALSE(heard.empty());
  EXPECT_EQ(heard.front(), game::sounds::kTap) << "the start button comes first";

  std::vector<std::ptrdiff_t> firsts;
  for (std::string_view name :
       {game::sounds::kPickup, game::sounds::kHandOver, game::sounds::kPress,
        game::sounds::kRegister, game::sounds::kCollect}) {
    firsts.push_back(firstOf(heard, name));
    // A missing sound gives -1, which could still pass the sorted check below if it came first, so
    // each index is checked by itself too.
    EXPECT_GE(firsts.back(), 0) << name << " never played";
  }
  EXPECT_TRUE(std::is_sorted(firsts.begin(), firsts.end()))
      << "first pickup, hand-over, press, sale, collect at " << firsts[0] << ", " << firsts[1]
      << ", " << firsts[2] << ", " << firsts[3] << ", " << firsts[4];
  // These two must be heard, but their place among the others is left open.
  for (std::string_view name : {game::sounds::kShelf, game::sounds::kHorn}) {
    EXPECT_GE(firstOf(heard, name), 0) << name << " never played";
  }
  // The hum is a loop, so it is looked for among all voices started, not in the list of one-shots.
  const auto humsStarted =
      std::count_if(run.device.voices.begin(), run.device.voices.end(),
                    [](const auto& v) { return v.loop && v.name == game::sounds::kHum; });
  EXPECT_GT(humsStarted, 0) << "a working machine hums";
}

TEST(GameSoundsTest, EachPickupOfAGrowingStackIsHigherUntilTheCeiling) {
  EXPECT_FLOAT_EQ(game::GameSounds::pickupPitch(1), 1.0f);
  float last = 1.0f;
  for (int carried = 2; carried <= 10; ++carried) {
    EXPECT_GT(game::GameSounds::pickupPitch(carried), last) << carried;
    last = game::GameSounds::pickupPitch(carried);
  }
  // Equal pitches for two stacks this far apart show that the rise has stopped by 500.
  EXPECT_EQ(game::GameSounds::pickupPitch(500), game::GameSounds::pickupPitch(1000));

  HeardRun run;
  run.play(120.0);
  // Two pickups in a row on a growing stack: the second is higher.
  const auto& v = run.device.voices;
  bool rising = false;
  // Only neighbours in the list count: any other sound between two pickups, a loop included,
  // breaks the pair.
  for (std::size_t i = 1; i < v.size() && !rising; ++i) {
    rising = v[i - 1].name == game::sounds::kPickup && v[i].name == game::sounds::kPickup &&
             v[i].pitch > v[i - 1].pitch;
  }
  EXPECT_TRUE(rising) << "no pickup was higher than the one before it";
}

TEST(GameSoundsTest, TheMuteSwitchesSilenceSoundAndMusicAndTheSaveKeepsThem) {
  const std::filesystem::path save =
      std::filesystem::temp_directory_path() / "sf_sound_test_mute.db";
  // A save left by an earlier broken-off run could hold the mutes already, and the clicks below
  // would then switch them off.
  std::filesystem::remove(save);
  {
    HeardRun run(save.string());
    engine::World& w = run.world();
    ASSERT_TRUE(engine::clickButton(w, "SesButonu"));
    ASSERT_TRUE(engine::clickButton(w, "MuzikButonu"));
    EXPECT_EQ(run.device.loopsPlaying(game::sounds::kMusic), 0);
    // Counted after the clicks, since the music had already started a voice before it was muted.
    const std::size_t before = run.device.voices.size();
    run.play(120.0);
    EXPECT_EQ(run.device.voices.size(), before) << "muted: not one sound reached the device";
    EXPECT_EQ(w.store().getInt(game::keys::kSesKapali), 1);
    EXPECT_EQ(w.store().getInt(game::keys::kMuzikKapali), 1);
    for (const auto& [path, shown] :
         {std::pair{"/UI/SesButonu", "SOUND OFF"}, std::pair{"/UI/MuzikButonu", "MUSIC OFF"}}) {
      const engine::Object* button = w.find(path);
      ASSERT_NE(button, nullptr) << path;
      EXPECT_EQ(button->getComponent<engine::Text>()->text(), shown) << path;
    }
    w.quit();
  }
  {
    HeardRun again(save.string());
    // Nothing may start even while the sounds are being built, which is when the music begins in
    // an unmuted run.
    EXPECT_TRUE(again.device.voices.empty()) << "the stored choice holds from the start";
    // Only the music is switched back, so the two choices are shown to be stored and applied apart
    // from each other.
    ASSERT_TRUE(engine::clickButton(again.world(), "MuzikButonu"));
    EXPECT_EQ(again.device.loopsPlaying(game::sounds::kMusic), 1) << "music back on";
    again.play(30.0);
    EXPECT_EQ(again.device.oneShots(), std::vector<std::string>{})
        << "sound stays off while music is on";
    again.world().quit();
  }
  std::filesystem::remove(save);
  for (const char* suffix : {"-wal", "-shm", ".log"})
    std::filesystem::remove(save.string() + suffix);
}

}  // namespace
