/*
 * Drives the global sound mixer from the test's own thread, one 220-frame stereo buffer at a time,
 * and checks exact output samples, the playing list and the instances' play counts. Commands such
 * as Play and Stop are queued, and the next Mix call applies them in order before it mixes. The
 * mixer is shared by all tests, so the fixture resets it before and after each one. Expected
 * levels include the master volume 0.7, so a sample of 20000 played at 1.0 comes out as 14000.
 */
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <vector>

#include "engine/sound/sound.h"
#include "engine/sound/sound_mixer.h"
#include "sound/ogg_fixture.h"
#include "sound/sound_test_util.h"

namespace velkor {
namespace {

using Buffer = std::array<int16_t, kMixSamples>;

class Mixer : public ::testing::Test {
 protected:
  void SetUp() override { ResetSoundMixer(); }
  void TearDown() override {
    // The observer outlives the test that set it, so it is removed here or it would be called for
    // the commands of later tests.
    SetSoundCommandObserver(nullptr);
    ResetSoundMixer();
  }
  static Buffer Mix() {
    Buffer out;
    // Preset to a value that no test expects, so a sample the mixer leaves unwritten fails instead
    // of passing as silence.
    out.fill(0x5555);
    MixSoundBuffer(out.data());
    return out;
  }
  static size_t Playing() { return CurrentSoundMixer().playing_.size(); }
  // Every frame of `out` from `from` to `to` holds (left, right).
  static void ExpectFrames(const Buffer& out, int from, int to, int16_t left, int16_t right) {
    // A failed ASSERT returns from this helper only: it stops at the first wrong frame, and the
    // calling test goes on.
    for (int k = from; k < to; ++k) {
      ASSERT_EQ(out[k * 2], left) << "frame " << k;
      ASSERT_EQ(out[k * 2 + 1], right) << "frame " << k;
    }
  }
};

TEST_F(Mixer, SilenceWhenNothingPlays) {
  ExpectFrames(Mix(), 0, kMixFrames, 0, 0);
}

TEST_F(Mixer, PlaysThroughAndRemovesTheEntry) {
  // 500 frames fill two buffers and 60 frames of a third: 220 + 220 + 60.
  const Sound sound = test::PcmSound(500, 20000, -10000);
  sound.Play(1.0f);
  EXPECT_TRUE(sound.IsPlaying());  // before any sample was mixed
  // The count is 1 before any buffer is mixed, so Play itself raises it.
  EXPECT_EQ(sound.instance_->play_count_.load(), 1);

  Buffer out = Mix();
  ExpectFrames(out, 0, 220, 14000, -7000);
  ExpectFrames(Mix(), 0, 220, 14000, -7000);
  EXPECT_EQ(Playing(), 1u);
  EXPECT_TRUE(sound.IsPlaying());
  out = Mix();
  ExpectFrames(out, 0, 60, 14000, -7000);
  // The rest of the buffer in which a sound ends must be silent, and its entry leaves the list in
  // that same buffer.
  ExpectFrames(out, 60, 220, 0, 0);
  EXPECT_EQ(Playing(), 0u);
  EXPECT_FALSE(sound.IsPlaying());
}

TEST_F(Mixer, SumsScalesAndClips) {
  // Plays add up before clipping: three at 14000 make 42000, which is cut to 32767. The negative
  // limit is -32767, not -32768. Fractions are dropped toward zero: -1001 x 0.5 x 0.7 = -350.35
  // gives -350, and 32767 x 0.7 = 22936.9 gives 22936.
  const struct {
    int plays;
    float volume;
    int16_t sample;
    int16_t expected;
  } cases[] = {
      {1, 1.0f, 20000, 14000},   {2, 1.0f, 20000, 28000},   {3, 1.0f, 20000, 32767},
      {3, 1.0f, -20000, -32767}, {1, 5.0f, 10000, 32767},   {1, 0.5f, -1001, -350},
      {2, 1.0f, -32768, -32767}, {1, 1.0f, 32767, 22936},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.plays << " x " << c.sample << " at " << c.volume);
    const Sound sound = test::PcmSound(1000, c.sample, c.sample);
    for (int i = 0; i < c.plays; ++i) sound.Play(c.volume);
    ExpectFrames(Mix(), 0, kMixFrames, c.expected, c.expected);
    sound.Stop();
    // The stop takes effect in this mix; without it the play would still sound in the next case.
    Mix();
    EXPECT_EQ(sound.instance_->play_count_.load(), 0);
  }
}

TEST_F(Mixer, OrderOfPlayAndStopInOneBuffer) {
  const Sound sound = test::PcmSound(1000, 1000, 1000);
  // The stop was queued after the play, so it ends that play before a single frame of it is heard.
  sound.Play(1.0f);
  sound.Stop();
  ExpectFrames(Mix(), 0, kMixFrames, 0, 0);
  EXPECT_FALSE(sound.IsPlaying());

  sound.Stop();  // stopping what does not play removes nothing
  sound.Play(1.0f);
  ExpectFrames(Mix(), 0, kMixFrames, 700, 700);
  EXPECT_TRUE(sound.IsPlaying());
}

TEST_F(Mixer, StopEndsPlaysOfEverySoundSharingTheInstance) {
  const Sound first = test::PcmSound(1000, 1000, 1000, "shared.wav");
  // The copy shares the instance of the first sound, so plays through either raise the same count
  // and a stop through either ends them all.
  const Sound copy = first;
  const Sound other = test::PcmSound(1000, 2000, 2000, "other.wav");
  first.Play(1.0f);
  copy.Play(1.0f);
  copy.PlayAt(1.0f, {0, 0, 1});
  other.Play(1.0f);
  Mix();
  EXPECT_EQ(first.instance_->play_count_.load(), 3);
  first.Stop();
  // Only the other sound is left: 2000 x 0.7 = 1400.
  ExpectFrames(Mix(), 0, kMixFrames, 1400, 1400);
  EXPECT_EQ(first.instance_->play_count_.load(), 0);
  EXPECT_EQ(Playing(), 1u);
  EXPECT_TRUE(other.IsPlaying());
  // Applied tasks go back to the pool holding nothing.
  EXPECT_EQ(first.instance_.use_count(), 2);
}

TEST_F(Mixer, SetPositionMovesOnlyPlaysOfThatInstance) {
  const Sound moved = test::PcmSound(100000, 1000, 1000);
  const Sound idle = test::PcmSound(100000, 1000, 1000);
  moved.PlayAt(1.0f, {0, 0, 5});
  idle.SetPosition({1, 2, 3});  // not playing: nothing changes, nothing starts
  Mix();
  ASSERT_EQ(Playing(), 1u);
  EXPECT_FALSE(idle.IsPlaying());
  // Copied, because the next mix changes the entry in place.
  const Transform before = CurrentSoundMixer().playing_[0].transform;
  EXPECT_EQ(before.position.z, 5.0f);

  moved.SetPosition({7, 8, 9});
  Mix();
  const Transform& after = CurrentSoundMixer().playing_[0].transform;
  EXPECT_EQ(after.position.x, 7.0f);
  EXPECT_EQ(after.position.y, 8.0f);
  EXPECT_EQ(after.position.z, 9.0f);
  EXPECT_EQ(after.last, 1.0f);
}

// Plays of four sounds start, end and are stopped in a random order, so that
// entries keep moving into the gaps; after every buffer each play, plain or
// positional, holds the last position given to its own sound.
TEST_F(Mixer, SetPositionReachesEveryPlayOfItsSoundWhilePlaysComeAndGo) {
  std::vector<Sound> sounds;
  // At 220 frames a buffer the first three lengths end by themselves after one, two or five
  // buffers. The last outlasts all 400 rounds (88000 frames), so only a Stop ends its plays.
  for (int frames : {150, 400, 900, 100000}) sounds.push_back(test::PcmSound(frames, 1000, 1000));
  std::mt19937 random(5);
  std::array<float, 4> latest{};
  float next_position = 1;
  for (int round = 0; round < 400; ++round) {
    for (int command = 0; command < 3; ++command) {
      const Sound& sound = sounds[random() % sounds.size()];
      switch (random() % 5) {
        case 0: sound.Stop(); break;
        case 1: sound.Play(1.0f); break;
        default: sound.PlayAt(1.0f, {0, 0, -1}); break;
      }
    }
    for (size_t i = 0; i < sounds.size(); ++i) {
      // Every position is used once, so an entry holding an old position or that of another sound
      // can't match by chance.
      latest[i] = next_position++;
      sounds[i].SetPosition({latest[i], 0, 0});
    }
    Mix();
    std::array<int, 4> plays{};
    for (const SoundTask& entry : CurrentSoundMixer().playing_) {
      // Finds the sound by its instance; this relies on the reset mixer holding plays of these
      // four sounds only.
      size_t i = 0;
      while (sounds[i].instance_ != entry.sound.instance_) ++i;
      ++plays[i];
      ASSERT_EQ(entry.transform.position.x, latest[i]) << "round " << round << ", sound " << i;
    }
    for (size_t i = 0; i < sounds.size(); ++i) {
      // The play count must agree with the entries really in the list, whether plays ended by
      // themselves or by a stop.
      ASSERT_EQ(plays[i], sounds[i].instance_->play_count_.load()) << "round " << round << ", sound " << i;
    }
  }
}

TEST_F(Mixer, EmptySoundQueuesNothing) {
  // Static, so the lambda can reach it without a capture; set to zero again below for repeated
  // runs in one process.
  static int commands = 0;
  commands = 0;
  SetSoundCommandObserver([](const SoundTask&) { ++commands; });
  const Sound empty;
  empty.Play(1.0f);
  empty.PlayAt(1.0f, {});
  empty.Stop();
  empty.SetPosition({});
  EXPECT_FALSE(empty.IsPlaying());
  EXPECT_EQ(commands, 0);
  ExpectFrames(Mix(), 0, kMixFrames, 0, 0);
}

TEST_F(Mixer, ObserverSeesEveryCommand) {
  static std::vector<std::string> seen;
  seen.clear();
  // Nothing is mixed in this test: the observer runs when a command is given. The first number is
  // the action: 0 for Play, 1 for Stop, 2 for SetListener, 3 for SetPosition and 4 for PlayAt. A
  // listener command has no sound, hence the empty name.
  SetSoundCommandObserver([](const SoundTask& task) {
    seen.push_back(std::to_string(task.action) + " " + task.sound.file_name_ + " " +
                   std::to_string(task.volume) + " " + std::to_string(task.transform.position.x) + " " +
                   std::to_string(task.positional));
  });
  const Sound sound = test::PcmSound(100, 1, 1, "step.wav");
  sound.Play(5.0f);
  sound.PlayAt(0.5f, {2, 0, 0});
  sound.SetPosition({3, 0, 0});
  sound.Stop();
  Transform listener;
  listener.position = {4, 0, 0};
  Sound::SetListener(listener);
  EXPECT_EQ(seen, (std::vector<std::string>{
                      "0 step.wav 5.000000 0.000000 0",
                      "4 step.wav 0.500000 2.000000 1",
                      "3 step.wav 1.000000 3.000000 0",
                      "1 step.wav 0.000000 0.000000 0",
                      "2  1.000000 4.000000 0",
                  }));
}

TEST_F(Mixer, AppliesAtMost4096CommandsPerBuffer) {
  const Sound quiet = test::PcmSound(1000, 1, 1);
  const Sound loud = test::PcmSound(1000, 1000, 1000);
  // These stops use up the first buffer's whole allowance, so the play, command 4097, has to wait
  // for the second buffer.
  for (int i = 0; i < 4096; ++i) quiet.Stop();
  loud.Play(1.0f);
  ExpectFrames(Mix(), 0, kMixFrames, 0, 0);
  ExpectFrames(Mix(), 0, kMixFrames, 700, 700);
}

TEST_F(Mixer, ManyPlaysAndTasksBeyondThePool) {
  // More commands than pooled tasks: the rest are allocated, and the pool
  // keeps 1024 of them afterwards.
  const Sound sound = test::PcmSound(300, 1, 1);
  // 3000 stays below the 4096 commands applied per buffer, so one mix starts them all; their 300
  // frames end in the second.
  for (int i = 0; i < 3000; ++i) sound.Play(1.0f);
  Mix();
  EXPECT_EQ(Playing(), 3000u);
  EXPECT_EQ(sound.instance_->play_count_.load(), 3000);
  Mix();
  EXPECT_EQ(Playing(), 0u);
  EXPECT_EQ(sound.instance_->play_count_.load(), 0);
}

TEST_F(Mixer, StreamedOggPlaysPlainAndIsSilentPositional) {
  const auto ogg = test::EncodeOgg(test::TestTones(600), 2, 44100);
  Sound streamed, decoded;
  streamed.Load("music.ogg", false, &ogg);
  // Decoded in full, this copy supplies the samples that the streamed play must reproduce exactly.
  decoded.Load("music.ogg", true, &ogg);
  const int16_t* whole = decoded.instance_->GetWavData();

  streamed.Play(1.0f);
  for (int buffer = 0; buffer < 3; ++buffer) {
    const Buffer out = Mix();
    // The last buffer holds only 600 - 440 = 160 frames of sound.
    const int frames = std::min(220, 600 - buffer * 220);
    for (int k = 0; k < frames * 2; ++k) {
      ASSERT_EQ(out[k], int16_t(0.7f * float(whole[buffer * 440 + k]))) << buffer << " " << k;
    }
  }
  EXPECT_FALSE(streamed.IsPlaying());

  // A streamed sound offers no frames to the positional mix, so its entry is dropped in the first
  // buffer instead of staying for good.
  streamed.PlayAt(1.0f, {0, 0, 1});
  EXPECT_TRUE(streamed.IsPlaying());
  ExpectFrames(Mix(), 0, kMixFrames, 0, 0);
  EXPECT_EQ(Playing(), 0u);
  EXPECT_FALSE(streamed.IsPlaying());
}

TEST_F(Mixer, PositionalPlayEndsWhenBothEarsPassedTheEnd) {
  const Sound sound = test::PcmSound(500, 10000, 10000);
  Transform listener;
  listener.orientation = {1, 0, 0, 0};
  Sound::SetListener(listener);
  sound.PlayAt(1.0f, {0, 0, 1});
  Mix();
  Mix();
  EXPECT_EQ(Playing(), 1u);
  // The delay to each ear is about 12 frames, so the 500 frames end near frame 512, inside this
  // third buffer (440 to 659).
  const Buffer out = Mix();
  EXPECT_EQ(Playing(), 0u);
  EXPECT_EQ(sound.instance_->play_count_.load(), 0);
  EXPECT_NE(out[2 * 20], 0);  // still sounding early in the last buffer
}

TEST_F(Mixer, PositionalBeforeAnyListenerAndMasterVolume) {
  // Until the first SetListener both ears sit at the origin with no facing:
  // gain 0.43 / distance, no filter; the master volume 0.7 applies as well.
  const Sound sound = test::PcmSound(1000, 10000, 10000);
  sound.PlayAt(1.0f, {0, 0, 1});
  // 10000 x 0.43 x 0.7 = 3010 at distance 1, and from the first frame on, as no delay applies.
  ExpectFrames(Mix(), 0, kMixFrames, 3010, 3010);
}

}  // namespace
}  // namespace velkor
