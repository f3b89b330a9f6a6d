// The screens' spoken lines in whole runs of the real game on the generated
// data, read from the headless host's sound trace. One run goes title, intro
// (to the end of the intro recording), a death, and two wins: one waited out,
// one left with Enter while quest voice 7 still plays. The same keys on the
// same frames without data/screens.bor must give the same trace, less the
// lines. Play is not under test here: the wins are reached by putting the
// player on target A in state 6.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/file_io.h"
#include "engine/hosts/headless/headless_host.h"
#include "engine/core/keys.h"
#include "engine/sound/sound.h"
#include "game/asset_pack.h"
#include "game/game.h"
#include "game/level.h"
#include "game/screen_lines.h"
#include "game/screen_voice.h"
#include "support/headless_child.h"

namespace nevrin::test {
namespace {

namespace fs = std::filesystem;
using velkor::headless::KeyEvent;

constexpr int64_t kTolerance = 3;  // frames: a play ends with the mixer buffer that runs out

int64_t Frames(double seconds) { return static_cast<int64_t>(std::ceil(seconds * 60)); }

double Seconds(const velkor::Sound& sound) {
  return sound.IsEmpty() ? 0 : static_cast<double>(sound.instance_->FrameCount()) / 44100;
}

double PackSoundSeconds(const AssetPack& pack, const char* name) {
  const auto it = pack.find(name);
  if (it == pack.end()) return 0;
  velkor::Sound sound;
  sound.Load(name, true, it->second);
  return Seconds(sound);
}

// The frames of the run, from the lengths of the real recordings. A key sent
// at frame f is seen by the game in frame f + 1, whose commands carry f + 1.
struct Schedule {
  double title_line = 0, intro_line = 0, death_line = 0, win_line = 0, intro = 0, quest7 = 0;
  int64_t title_key = 0, intro_start = 0, intro_key = 0, escape_key = 0, death_key = 0, title2_key = 0,
          intro2_key = 0, win1_teleport = 0, win1_key = 0, title3_key = 0, intro3_key = 0, win2_teleport = 0,
          win2_key = 0, last = 0;

  Schedule() {
    ScreenLines lines;
    LoadScreenLines(lines, (std::string(NEVRIN_DATA_DIR) + "/screens.bor").c_str());
    title_line = Seconds(lines.title_);
    intro_line = Seconds(lines.intro_);
    death_line = Seconds(lines.death_);
    win_line = Seconds(lines.win_);
    const std::vector<uint8_t> bytes = velkor::ReadFile((std::string(NEVRIN_DATA_DIR) + "/ruvar.bor").c_str(), true);
    AssetPack pack;
    std::string error;
    if (ParseAssetPack(bytes.data(), bytes.size(), pack, error)) {
      intro = PackSoundSeconds(pack, "data/intro.ogg");
      quest7 = PackSoundSeconds(pack, "data/nevrin_quest_7.ogg");
    }
    // Each waiting screen is left a second into its line's second saying.
    title_key = 1 + Frames(title_line + kScreenLinePause + 1.0);
    intro_start = title_key + 1;
    intro_key = intro_start + Frames(intro + intro_line + kScreenLinePause + 1.0);
    escape_key = intro_key + 10;
    death_key = escape_key + 1 + Frames(death_line + kScreenLinePause + 1.0);
    title2_key = death_key + 30;
    intro2_key = title2_key + 30;  // the intro recording still plays
    win1_teleport = intro2_key + 10;
    win1_key = win1_teleport + 1 + Frames(quest7 + win_line + kScreenLinePause + 1.0);
    title3_key = win1_key + 30;
    intro3_key = title3_key + 30;
    win2_teleport = intro3_key + 10;
    win2_key = win2_teleport + 1 + 30;  // quest voice 7 still plays
    last = win2_key + 60;
  }

  bool Valid() const { return title_line > 0 && intro_line > 0 && death_line > 0 && win_line > 0 && intro > 0 && quest7 > 0; }
};

const Schedule& TheSchedule() {
  static const Schedule schedule;
  return schedule;
}

using velkor::test::TraceLine;

struct GameRun {
  int exit_code = -1;
  std::vector<std::string> lines;

  std::vector<TraceLine> Parsed() const { return velkor::test::ParseTrace(lines); }
};

// Runs the game in a forked child, in a folder holding the real data (the
// screens' pack only when asked), with the schedule's keys.
GameRun RunGame(bool with_lines) {
  const Schedule& s = TheSchedule();
  const fs::path folder = fs::temp_directory_path() / ("nevrin_screen_trace_" + std::to_string(::getpid()) +
                                                       (with_lines ? "_with" : "_without"));
  fs::remove_all(folder);
  fs::create_directories(folder / "data");
  for (const fs::directory_entry& entry : fs::directory_iterator(NEVRIN_DATA_DIR)) {
    const std::string name = entry.path().filename().string();
    if (name == "screens.bor" && !with_lines) continue;
    fs::create_symlink(entry.path(), folder / "data" / name);
  }
  const velkor::test::HeadlessRun child = velkor::test::RunHeadlessInChild(
      folder.string(), (folder / "trace.txt").string(), [&s](velkor::headless::Options& options) {
        options.seed = 7;
        options.frame_limit = s.last;
        const std::map<int64_t, int32_t> taps = {
            {s.title_key, velkor::kKeyEnter},  {s.intro_key, velkor::kKeyEnter},  {s.escape_key, velkor::kKeyEscape},
            {s.death_key, velkor::kKeyEnter},  {s.title2_key, velkor::kKeySpace}, {s.intro2_key, velkor::kKeyEnter},
            {s.win1_key, velkor::kKeyEnter},   {s.title3_key, velkor::kKeyEnter}, {s.intro3_key, velkor::kKeyEnter},
            {s.win2_key, velkor::kKeyEnter}};
        options.on_frame = [&s, taps](int64_t frame, const std::vector<int16_t>&) {
          std::vector<KeyEvent> keys;
          if (const auto it = taps.find(frame); it != taps.end()) keys.push_back({it->second, true});
          if (const auto it = taps.find(frame - 1); it != taps.end()) keys.push_back({it->second, false});
          if (frame == s.win1_teleport || frame == s.win2_teleport) {
            Game& game = TheGame();
            if (game.emitters_.size() != 7) {
              std::fprintf(stderr, "frame %lld: not in play\n", static_cast<long long>(frame));
              std::_Exit(4);
            }
            const Cell a = TargetACell(game.level_);
            game.state_ = 6;
            game.player_.position = CellToWorld(a.column + 0.5f, a.row + 0.5f);
          }
          return keys;
        };
      });
  GameRun run;
  run.exit_code = child.exit_code;
  run.lines = child.trace;
  fs::remove_all(folder);
  return run;
}

const GameRun& WithLines() {
  static const GameRun run = RunGame(true);
  return run;
}

// The frames at which `file` got `action` within [from, to].
std::vector<int64_t> FramesOf(const GameRun& run, const std::string& action, const std::string& file, int64_t from,
                              int64_t to) {
  std::vector<int64_t> frames;
  for (const TraceLine& t : run.Parsed()) {
    if (t.action == action && t.file == file && t.frame >= from && t.frame <= to) frames.push_back(t.frame);
  }
  return frames;
}

class ScreenTrace : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TheSchedule().Valid()) GTEST_FAIL() << "the generated data lack a screen line, the intro or quest voice 7";
  }
};

TEST_F(ScreenTrace, EachScreenSpeaksAgainAfterACalmPauseStopsWhenLeftAndEnterEndsQuestVoiceSeven) {
  const Schedule& s = TheSchedule();
  const GameRun& run = WithLines();
  ASSERT_EQ(run.exit_code, 0);
  const int64_t none = -1;
  const struct {
    const char* screen;
    const char* file;
    int64_t from, left;   // the screen's first frame and the frame that leaves it
    int64_t first;        // when the line should first start (none: never)
    double line_seconds;  // a second saying follows its end by the pause
  } screens[] = {
      {"title", kTitleLineName, 1, s.title_key + 1, 1, s.title_line},
      {"intro, waited out", kIntroLineName, s.intro_start, s.intro_key + 1, s.intro_start + Frames(s.intro),
       s.intro_line},
      {"death", kDeathLineName, s.escape_key + 1, s.death_key + 1, s.escape_key + 1, s.death_line},
      {"title again", kTitleLineName, s.death_key + 1, s.title2_key + 1, s.death_key + 1, s.title_line},
      {"intro, skipped", kIntroLineName, s.title2_key + 1, s.intro2_key + 1, none, 0},
      {"win, waited out", kWinLineName, s.win1_teleport + 1, s.win1_key + 1, s.win1_teleport + 1 + Frames(s.quest7),
       s.win_line},
      {"win, left during quest voice 7", kWinLineName, s.win2_teleport + 1, s.win2_key + 1, none, 0},
  };
  for (const auto& screen : screens) {
    SCOPED_TRACE(screen.screen);
    const std::vector<int64_t> plays = FramesOf(run, "play", screen.file, screen.from, screen.left);
    const std::vector<int64_t> stops = FramesOf(run, "stop", screen.file, screen.from, screen.left);
    if (screen.first == none) {
      EXPECT_TRUE(plays.empty());
      EXPECT_TRUE(stops.empty());
      continue;
    }
    const int64_t second = screen.first + Frames(screen.line_seconds + kScreenLinePause);
    // Leaving a second into the second saying: exactly two, then a stop.
    const bool says_twice = screen.left > second;
    ASSERT_EQ(plays.size(), says_twice ? 2u : 1u);
    EXPECT_NEAR(plays[0], screen.first, kTolerance);
    if (says_twice) {
      EXPECT_NEAR(plays[1], second, kTolerance);
    }
    EXPECT_EQ(stops, std::vector<int64_t>{screen.left});
  }
  // Quest voice 7 starts each win (the line waited for its end above).
  EXPECT_EQ(FramesOf(run, "play", "data/nevrin_quest_7.ogg", 0, s.last),
            (std::vector<int64_t>{s.win1_teleport + 1, s.win2_teleport + 1}));
  // Enter stops it when it still plays; the death screen stops every quest
  // voice, so count from after it.
  EXPECT_EQ(FramesOf(run, "stop", "data/nevrin_quest_7.ogg", s.death_key, s.last),
            std::vector<int64_t>{s.win2_key + 1});
}

TEST_F(ScreenTrace, WithoutTheScreensPackTheTraceIsTheSameLessTheLines) {
  const GameRun& with_lines = WithLines();
  const GameRun without = RunGame(false);
  ASSERT_EQ(with_lines.exit_code, 0);
  ASSERT_EQ(without.exit_code, 0);
  std::vector<std::string> less_the_lines;
  for (const std::string& line : with_lines.lines) {
    if (line.find(" data/screen_") == std::string::npos) less_the_lines.push_back(line);
  }
  EXPECT_LT(less_the_lines.size(), with_lines.lines.size());
  EXPECT_EQ(without.lines, less_the_lines);
}

}  // namespace
}  // namespace nevrin::test
