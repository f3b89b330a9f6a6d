/*
 * Checks when ScreenVoice starts, repeats and stops its line. Tests pass the time to Update
 * themselves, and EndPlays stands in for a sound that has run out. Two records are compared: the
 * plays still counted for the line, and the stop and play commands that the observer collected.
 */
#include "game/screen_voice.h"

#include <string>
#include <vector>

#include "engine/sound/sound_mixer.h"
#include "game_fixture.h"

namespace nevrin::testing {
namespace {

class ScreenVoiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    commands().clear();
    velkor::SetSoundCommandObserver([](const velkor::SoundTask& task) {
      commands().push_back(task.action == velkor::kSoundActionStop ? "stop" : "play");
    });
  }
  void TearDown() override { velkor::SetSoundCommandObserver(nullptr); }

  // Being static, the list can be reached from the observer, which captures nothing. It outlives a
  // single test, so SetUp has to clear it.
  static std::vector<std::string>& commands() {
    static std::vector<std::string> seen;
    return seen;
  }

  velkor::Sound line_ = FakeSound(44100);
};

TEST_F(ScreenVoiceTest, SpeaksAtOnceThenAgainOnlyAfterACalmPauseOfQuiet) {
  ScreenVoice voice(line_);
  voice.Update(0.0, true);
  EXPECT_EQ(PlayCount(line_), 1);
  voice.Update(0.5, true);  // still playing
  EXPECT_EQ(PlayCount(line_), 1);
  EndPlays(line_);
  // The pause runs from the first frame that finds the line ended.
  for (double t : {3.0, 3.0 + kScreenLinePause / 2, 3.0 + kScreenLinePause - 0.01}) {
    voice.Update(t, true);
    EXPECT_EQ(PlayCount(line_), 0) << t;
  }
  // The pause counts from 3.0, where the ended line was first noticed, and its exact end is
  // already late enough to speak.
  voice.Update(3.0 + kScreenLinePause, true);
  EXPECT_EQ(PlayCount(line_), 1);
  EXPECT_EQ(commands(), (std::vector<std::string>{"play", "play"}));
}

TEST_F(ScreenVoiceTest, HeldBackLineSpeaksTheFrameItIsLetGo) {
  ScreenVoice voice(line_);
  for (double t = 0; t < 40; t += 1) voice.Update(t, false);
  EXPECT_EQ(PlayCount(line_), 0);
  voice.Update(40.0, true);
  EXPECT_EQ(PlayCount(line_), 1);
}

TEST_F(ScreenVoiceTest, LeavingStopsAPlayingLineAndLeavesAnEndedOneAlone) {
  {
    ScreenVoice voice(line_);
    // A stop before the first play must queue nothing, or the list below would start with a stop.
    voice.Stop();  // never spoken
    voice.Update(0.0, true);
    voice.Stop();
  }
  EXPECT_EQ(commands(), (std::vector<std::string>{"play", "stop"}));
  EndPlays(line_);
  commands().clear();
  ScreenVoice voice(line_);
  voice.Update(0.0, true);
  EndPlays(line_);
  voice.Stop();
  // No stop follows, because the line had ended by itself.
  EXPECT_EQ(commands(), (std::vector<std::string>{"play"}));
}

TEST_F(ScreenVoiceTest, EmptyLineQueuesNothing) {
  ScreenVoice voice{velkor::Sound()};
  for (double t = 0; t < 60; t += 0.5) voice.Update(t, true);
  voice.Stop();
  EXPECT_TRUE(commands().empty());
}

}  // namespace
}  // namespace nevrin::testing
