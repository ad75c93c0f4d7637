// The audio service between the game and a sound device: what reaches the device (one-shots
// with their gain and pitch, loops that follow their source), and what never does (muted,
// paused, no device at all).

#include "engine/audio.h"

#include <gtest/gtest.h>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "tests/recording_audio.h"

namespace {

using engine::Vec3;

// A world whose audio service plays into a recording device, with the listener left at the origin
// so that a sound's x coordinate is its distance.
struct AudioTest : ::testing::Test {
  AudioTest() : audio(world.service<engine::Audio>()) {
    listener = &world.createObject("Listener");
    audio.setListener(listener->ref());
    audio.setBackend(&device);
  }
  // The device is declared after the world and so is destroyed first; detaching it here keeps the
  // service from holding a pointer to a dead device.
  ~AudioTest() override { audio.setBackend(nullptr); }

  engine::World world;
  engine::Audio& audio;
  test::RecordingAudio device;
  engine::Object* listener = nullptr;
};

TEST_F(AudioTest, ASoundAtAPlaceIsQuieterTheFartherTheListenerAndUnheardPastTheFarEdge) {
  const engine::Audio::Falloff f;
  struct Case {
    float distance;
    float gain;
  };
  // Gain is full up to the near distance and then near / distance, so twice as far halves it. It
  // multiplies the caller's volume: 0.8 at 2 * near reaches the device as 0.4.
  for (const Case c : {Case{0.0f, 1.0f}, Case{f.near, 1.0f}, Case{2.0f * f.near, 0.5f},
                       Case{4.0f * f.near, 0.25f}}) {
    // Emptied for each case so that voices[0] is the sound just played.
    device.voices.clear();
    audio.playAt("press", Vec3(c.distance, 0.0f, 0.0f), 0.8f, 1.25f);
    ASSERT_EQ(device.voices.size(), 1u) << "at " << c.distance;
    EXPECT_FLOAT_EQ(device.voices[0].gain, 0.8f * c.gain) << "at " << c.distance;
    EXPECT_FLOAT_EQ(device.voices[0].pitch, 1.25f);
    EXPECT_FALSE(device.voices[0].loop);
  }
  device.voices.clear();
  audio.playAt("press", Vec3(0.0f, 0.0f, f.far + 1.0f));
  EXPECT_TRUE(device.voices.empty()) << "beyond the far edge nothing starts";
  audio.play("tap", 0.5f);
  ASSERT_EQ(device.oneShots(), std::vector<std::string>{"tap"});
  EXPECT_FLOAT_EQ(device.voices[0].gain, 0.5f) << "a flat sound ignores distance";
}

TEST_F(AudioTest, ALaterSoundPlaysOnceItsTimeHasComeAndAMuteMeanwhileDropsIt) {
  audio.playLater(0.1f, "shelf", Vec3(0.0f), 0.5f);
  // Two frames of 0.06 s straddle the 0.1 s delay: 0.06 is too early, 0.12 is past it.
  world.frame(0.06f);
  EXPECT_TRUE(device.voices.empty()) << "not yet";
  world.frame(0.06f);
  ASSERT_EQ(device.oneShots(), std::vector<std::string>{"shelf"});
  EXPECT_FLOAT_EQ(device.voices[0].gain, 0.5f);
  world.frame(0.2f);
  EXPECT_EQ(device.voices.size(), 1u) << "once";

  audio.playLater(0.1f, "shelf", Vec3(0.0f));
  audio.setSoundMuted(true);
  // The sound's time passes during the mute, and it is dropped then rather than kept for the
  // unmute. The count of 1 below is still the earlier shelf sound.
  world.frame(0.2f);
  audio.setSoundMuted(false);
  world.frame(0.2f);
  EXPECT_EQ(device.voices.size(), 1u) << "muted meanwhile: never played";
}

TEST_F(AudioTest, AHumFollowsItsSourceStopsWhenOffOrGoneAndStartsAgainInRange) {
  // Near 2, far 10: at distance 4 the falloff is 2 / 4, which with volume 0.5 gives 0.25. At
  // distance 1 the full 0.5 is heard, and 20 is out of range.
  audio.setHumFalloff({2.0f, 10.0f});
  engine::Object& machine = world.createObject("Machine");
  machine.setPosition(Vec3(4.0f, 0.0f, 0.0f));
  audio.hum(machine, "hum", true, 0.5f);
  audio.hum(machine, "hum", true, 0.5f);
  EXPECT_EQ(device.loopsPlaying("hum"), 1) << "one hum per source";
  EXPECT_FLOAT_EQ(device.voices[0].gain, 0.25f);

  machine.setPosition(Vec3(1.0f, 0.0f, 0.0f));
  // Hums are re-measured once a frame, so a move is heard only after world.frame(). The gain
  // changes on the voice already playing.
  world.frame(0.02f);
  EXPECT_FLOAT_EQ(device.voices[0].gain, 0.5f) << "closer is louder";
  machine.setPosition(Vec3(20.0f, 0.0f, 0.0f));
  world.frame(0.02f);
  EXPECT_EQ(device.loopsPlaying("hum"), 0) << "out of range the voice is given back";
  EXPECT_EQ(audio.humsOn(), 1u) << "but the hum stays on";
  machine.setPosition(Vec3(0.0f));
  world.frame(0.02f);
  EXPECT_EQ(device.loopsPlaying("hum"), 1) << "and sounds again in range";

  audio.hum(machine, "hum", false);
  EXPECT_EQ(device.loopsPlaying("hum"), 0);
  audio.hum(machine, "hum", true);
  // Destroyed with its hum still on: the next frame has to notice the missing source and drop the
  // hum itself.
  world.destroy(machine);
  world.frame(0.02f);
  EXPECT_EQ(device.loopsPlaying("hum"), 0) << "a destroyed source's hum ends";
  EXPECT_EQ(audio.humsOn(), 0u);
}

TEST_F(AudioTest, MutedSoundAndMusicReachNoDeviceAndComeBackWhenUnmuted) {
  engine::Object& machine = world.createObject("Machine");
  audio.playMusic("music", 0.3f);
  audio.hum(machine, "hum", true);
  // Muting takes effect at once, with no frame in between.
  audio.setSoundMuted(true);
  EXPECT_EQ(device.loopsPlaying("hum"), 0) << "muting sound stops the hums";
  EXPECT_EQ(device.loopsPlaying("music"), 1) << "but not the music";
  audio.play("tap");
  audio.playAt("press", Vec3(0.0f));
  EXPECT_TRUE(device.oneShots().empty());

  audio.setMusicMuted(true);
  EXPECT_EQ(device.loopsPlaying("music"), 0);
  // Music is unmuted last, so its loop is the newest voice and voices.back() reads it. The 0.3
  // given to playMusic must survive the mute.
  audio.setSoundMuted(false);
  audio.setMusicMuted(false);
  EXPECT_EQ(device.loopsPlaying("hum"), 1);
  EXPECT_EQ(device.loopsPlaying("music"), 1);
  EXPECT_FLOAT_EQ(device.voices.back().gain, 0.3f);
}

TEST_F(AudioTest, PausingHoldsTheDeviceAndNoNewSoundStartsUntilResumed) {
  audio.setPaused(true);
  EXPECT_TRUE(device.paused);
  // A sound asked for while paused is dropped, not queued: after resuming, only the second tap is
  // recorded.
  audio.play("tap");
  EXPECT_TRUE(device.voices.empty());
  audio.setPaused(false);
  EXPECT_FALSE(device.paused);
  audio.play("tap");
  EXPECT_EQ(device.oneShots(), std::vector<std::string>{"tap"});
}

TEST(AudioWithoutDevice, KeepsItsStateSilentlyAndADeviceSetLaterStartsWhereTheGameIs) {
  engine::World world;
  engine::Audio& audio = world.service<engine::Audio>();
  engine::Object& machine = world.createObject("Machine");
  // All of this happens with no device. The music, the hum and the pause are lasting state and
  // must be remembered, while the tap is a moment that is lost.
  audio.play("tap");
  audio.playMusic("music");
  audio.hum(machine, "hum", true);
  audio.setPaused(true);
  world.frame(0.02f);
  EXPECT_FALSE(audio.hasBackend());

  test::RecordingAudio device;
  audio.setBackend(&device);
  EXPECT_TRUE(device.paused) << "a device set while paused starts paused";
  EXPECT_EQ(device.loopsPlaying("music"), 1);
  EXPECT_EQ(device.loopsPlaying("hum"), 1);
  EXPECT_TRUE(device.oneShots().empty()) << "a one-shot of the past is not played late";
  // The service must let go before the local device goes out of scope. Detaching also lifts the
  // pause on the device, though the service was never resumed.
  audio.setBackend(nullptr);
  EXPECT_EQ(device.loopsPlaying("music") + device.loopsPlaying("hum"), 0)
      << "letting go of a device stops what it plays";
  EXPECT_FALSE(device.paused);
}

}  // namespace
