// The whole game played by ear: the real game runs in the headless host on
// the generated data, the player hears only the stereo output and answers
// only with keys. A win counts when the player heard quest voice 7 and the
// win screen's music after it, and the host's sound-command trace, which only
// the test reads, agrees.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/host.h"
#include "engine/hosts/headless/headless_host.h"
#include "player/ear_player.h"
#include "player/sound_pack.h"
#include "support/headless_child.h"

namespace earplay {
namespace {

constexpr int64_t kFramesPerSecond = 60;
// The bound of game time for a win: generous against the radio's pace and
// the random monsters of the last stretch.
constexpr int64_t kGameSecondsBound = 20 * 60;

// What a run asks of the player beyond playing.
struct PlayOptions {
  // The trace and journal are <stem>_<seed>.trace and .journal in the binary
  // dir: tests that may run at once play the same seed under different stems.
  const char* file_stem = "player_seed";
  double approach_shortfall = 0;  // units its walk to the first body falls short
  bool stop_at_body = false;      // end the run once the story says the body is reached
  int64_t game_seconds = kGameSecondsBound;
  // The player within human limits rather than the one that knows the
  // recordings' samples; PLAYER=human selects it too.
  bool human = false;
};

bool HumanFromEnvironment() {
  const char* player = std::getenv("PLAYER");
  return player && std::string(player) == "human";
}

struct RunResult {
  int exit_code = -1;
  std::vector<std::string> trace;
  std::string figures;
  std::string ended;  // why the run ended, as the journal's "ended" line says
};

// The player's own verdict: a win is quest voice 7 and then the music of the
// win screen, both heard in the mix.
constexpr const char* kEndedWinScreenHeard = "win_screen_heard";

// Runs the game in a child process with the player in the frame loop.
RunResult PlayGame(int64_t seed, const PlayOptions& play = {}) {
  const std::string dir = velkor::test::BinaryDir();
  const std::string stem = dir + "/" + play.file_stem + "_" + std::to_string(seed);
  const std::string figures_path = stem + ".journal";
  const velkor::test::HeadlessRun run =
      velkor::test::RunHeadlessInChild(dir, stem + ".trace", [&](velkor::headless::Options& options) {
        static SoundPack pack;
        std::string error;
        if (!pack.Open("data/ruvar.bor", &error)) {
          std::fprintf(stderr, "%s\n", error.c_str());
          _exit(4);
        }
        static std::unique_ptr<EarPlayer> player = EarPlayer::Create(pack, &error, play.human);
        if (!player) {
          std::fprintf(stderr, "%s\n", error.c_str());
          _exit(5);
        }
        if (std::getenv("PLAYER_VERBOSE")) player->SetVerbose(true);
        player->SetApproachShortfallForTest(play.approach_shortfall);
        static bool stop_at_body = play.stop_at_body;
        static std::string journal_path = figures_path;
        static double heard_win_at = -1;
        const double win_voice_seconds = pack.Find("data/nevrin_quest_7.ogg")
                                             ? pack.Find("data/nevrin_quest_7.ogg")->left.size() / 44100.0
                                             : 0.0;
        options.seed = seed;
        options.frame_limit = play.game_seconds * kFramesPerSecond;
        // For a closer look at a run: a shorter bound and the sound as a WAV.
        if (const char* frames = std::getenv("PLAYER_FRAME_LIMIT")) options.frame_limit = std::atoll(frames);
        if (const char* wav = std::getenv("PLAYER_WAV")) options.wav_path = wav;
        static int64_t last_frame = options.frame_limit - 1;
        options.on_frame = [win_voice_seconds](int64_t frame, const std::vector<int16_t>& samples) {
          std::vector<velkor::headless::KeyEvent> keys;
          for (const KeyChange& change : player->OnFrame(samples.data(), samples.size() / 2)) {
            keys.push_back({change.key, change.down});
          }
          const PlayerFigures& figures = player->Figures();
          if (heard_win_at < 0 && player->HeardWin()) heard_win_at = figures.seconds;
          // The run ends when the player has heard the music of the win screen
          // after quest voice 7, or the music without it (dead); or when no music
          // came well after quest voice 7 has ended.
          const char* ended = nullptr;
          if (player->HeardWinScreen()) {
            ended = kEndedWinScreenHeard;
          } else if (player->HeardDeath()) {
            ended = "end_music_heard";
          } else if (heard_win_at >= 0 && figures.seconds > heard_win_at + win_voice_seconds + 15.0) {
            ended = "no_win_music_heard";
          } else if (stop_at_body && player->ReachedBody()) {
            ended = "body_reached";
          } else if (frame >= last_frame) {
            ended = "time_bound";
          }
          if (ended) {
            std::ofstream out(journal_path);
            for (const std::string& line : figures.journal) out << line << "\n";
            out << "shots " << figures.shots << "\nkills_heard " << figures.kills_heard << "\nstop_calls_heard "
                << figures.stop_calls_heard << "\ndirections_heard " << figures.directions_heard << "\nwalls_felt "
                << figures.walls_felt << "\nseconds " << figures.seconds << "\nended " << ended << "\n";
            out.close();
            velkor::HostExitProcess(0);  // completes the host's files on the way out
          }
          return keys;
        };
      });
  RunResult result;
  result.exit_code = run.exit_code;
  result.trace = run.trace;
  result.figures = velkor::test::ReadText(figures_path);
  const size_t ended = result.figures.rfind("\nended ");
  if (ended != std::string::npos) {
    result.ended = result.figures.substr(ended + 7, result.figures.find('\n', ended + 7) - (ended + 7));
  }
  return result;
}

// The frame of a trace line ("<frame> <action> <file> ...").
int64_t FrameOf(const std::string& line) { return std::strtoll(line.c_str(), nullptr, 10); }

bool Is(const std::string& line, const char* action_and_file) {
  return line.find(action_and_file) != std::string::npos;
}

void ExpectWin(int64_t seed, const PlayOptions& play = {}) {
  const RunResult run = PlayGame(seed, play);
  ASSERT_EQ(run.exit_code, 0);
  // The game starts with quest voice 1; the win plays quest voice 7 and, once
  // it has ended, the win screen starts the music.
  int64_t start = -1, win = -1, win_screen = -1;
  int shots = 0, stop_calls = 0;
  for (const std::string& line : run.trace) {
    if (start < 0 && Is(line, " play data/nevrin_quest_1.ogg")) start = FrameOf(line);
    if (start < 0) continue;
    if (win < 0 && Is(line, " play data/nevrin_quest_7.ogg")) win = FrameOf(line);
    if (win >= 0 && win_screen < 0 && Is(line, " play data/music.ogg")) win_screen = FrameOf(line);
    if (win < 0 && Is(line, " play data/shot_")) ++shots;
    if (win < 0 && Is(line, " play data/zavize_stop_")) ++stop_calls;
  }
  ASSERT_GE(start, 0) << "the game never started\n" << run.figures;
  ASSERT_GE(win, 0) << "no quest voice 7 in the trace\n" << run.figures;
  EXPECT_GE(win_screen, 0) << "no win screen after quest voice 7";
  EXPECT_EQ(run.ended, kEndedWinScreenHeard) << "the player did not hear quest voice 7 and the win music after it\n"
                                             << run.figures;
  std::printf("seed %lld: won after %.1f s of play, %d shots, %d stop calls\n%s", static_cast<long long>(seed),
              (win - start) / 60.0, shots, stop_calls, run.figures.c_str());
}

// The walk to the first body falls 4.5 units short (about 1.5 short of where
// the body stops the player): no freeze, no story, so the player must search
// round where it stopped until story voice 3 says it is there.
TEST(PlayerFindsTheBody, BySearchingWhenItsWalkFallsShort) {
  PlayOptions play;
  play.file_stem = "player_search_seed";
  play.approach_shortfall = 4.5;
  play.stop_at_body = true;
  play.game_seconds = 180;
  const RunResult run = PlayGame(1, play);
  ASSERT_EQ(run.exit_code, 0);
  bool body = false;
  for (const std::string& line : run.trace) body = body || Is(line, " play data/nevrin_quest_3.ogg");
  EXPECT_NE(run.figures.find("no body; searching round here"), std::string::npos) << run.figures;
  EXPECT_TRUE(body) << "the search never reached the body\n" << run.figures;
}

// Within human limits, through the first monster: the game's own trace shows
// no more than 8 shots in any second, the player's key layer no more than 8
// presses of any keys in any 60 frames, and at every press what the player
// had heard lay at least 0.3 s behind the present.
TEST(PlayerWithinHumanLimits, PressesAtMostEightASecondAndHearsThreeTenthsLate) {
  PlayOptions play;
  play.file_stem = "player_human_seed";
  play.human = true;
  play.stop_at_body = true;
  play.game_seconds = 150;
  const RunResult run = PlayGame(1, play);
  ASSERT_EQ(run.exit_code, 0);
  std::vector<int64_t> shots, presses;
  for (const std::string& line : run.trace) {
    if (Is(line, " play data/shot_")) shots.push_back(FrameOf(line));
  }
  std::istringstream journal(run.figures);
  int64_t least_lag = INT64_MAX;
  for (std::string line; std::getline(journal, line);) {
    long long frame = 0, heard = 0, present = 0;
    int key = 0;
    double time = 0;
    if (std::sscanf(line.c_str(), "%lf key %lld down %d heard_until %lld present %lld", &time, &frame, &key, &heard,
                    &present) != 5) {
      continue;
    }
    presses.push_back(frame);
    least_lag = std::min<int64_t>(least_lag, present - heard);
  }
  // Frames within one second of each other, at most, in any window.
  const auto most_in_a_second = [](const std::vector<int64_t>& frames) {
    size_t most = 0, first = 0;
    for (size_t last = 0; last < frames.size(); ++last) {
      while (frames[last] - frames[first] >= kFramesPerSecond) ++first;
      most = std::max(most, last - first + 1);
    }
    return most;
  };
  EXPECT_GE(least_lag, 3 * 44100 / 10) << "a press on what was heard less than 0.3 s before";
  // A burst of shots near the first monster presses as fast as allowed.
  EXPECT_GE(shots.size(), 5u) << "too few shots to tell a rate\n" << run.figures;
  EXPECT_LE(most_in_a_second(shots), 8u);
  EXPECT_LE(most_in_a_second(presses), 8u);
  EXPECT_GE(presses.size(), shots.size());
}

// Runs repeat exactly for a seed: the same game, the same sounds, the same
// decisions.
TEST(PlayerWins, ByEarWithSeed1) { ExpectWin(1); }
TEST(PlayerWins, ByEarWithSeed2) { ExpectWin(20261215); }
TEST(PlayerWins, ByEarWithSeed3) { ExpectWin(3); }
// For trying other seeds by hand: PLAYER_SEED=n, --gtest_also_run_disabled_tests.
TEST(PlayerWins, DISABLED_ByEarWithSeedFromEnvironment) {
  const char* seed = std::getenv("PLAYER_SEED");
  PlayOptions play;
  play.human = HumanFromEnvironment();
  ExpectWin(seed ? std::atoll(seed) : 3, play);
}

}  // namespace
}  // namespace earplay
