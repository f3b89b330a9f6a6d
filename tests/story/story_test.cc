// The story as a player hears it, on the generated data: a whole game played
// by a walker that follows the radio, then checked from the host's trace of
// sound commands. Quest voices 1 to 7 start once each and in order; quest
// voice 5 is heard to its end on the way to the first point; the radio's first
// word is a clock direction and it gives calls after the briefing; the water
// is heard rising under the player's feet.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/host.h"
#include "engine/hosts/headless/headless_host.h"
#include "game/game.h"
#include "game/guidance.h"
#include "story/radio_walker.h"
#include "support/headless_child.h"

namespace nevrin::testing {
namespace {

constexpr double kFramesPerSecond = 60.0;

using velkor::test::TraceLine;

struct Story {
  int exit_code = -1;
  std::vector<TraceLine> trace;
  std::map<std::string, int64_t> facts;  // state frames and sound lengths, from the game's run
};

// Plays one game in a child process; the child writes what it saw of the
// game as "name value".
Story PlayStory(int64_t seed) {
  const std::string stem = velkor::test::BinaryDir() + "/story_seed_" + std::to_string(seed);
  const std::string facts_path = stem + ".facts";
  const velkor::test::HeadlessRun run = velkor::test::RunHeadlessInChild(
      velkor::test::BinaryDir(), stem + ".trace", [&](velkor::headless::Options& options) {
        static RadioWalker walker;
        static std::string facts = facts_path;
        options.seed = seed;
        options.frame_limit = 15 * 60 * 60;
        options.on_frame = [](int64_t frame, const std::vector<int16_t>&) {
          std::vector<velkor::headless::KeyEvent> keys = walker.OnFrame(frame);
          const Game& game = TheGame();
          const int64_t won = walker.state_frames_[7];
          if (won >= 0 &&
              frame > won + static_cast<int64_t>((SoundLength(game.assets_.quest_[7]) + 1.0) * kFramesPerSecond)) {
            std::ofstream out(facts);
            for (int state = 1; state <= 7; ++state) out << "state" << state << " " << walker.state_frames_[state] << "\n";
            for (int voice = 1; voice <= 7; ++voice) {
              out << "quest" << voice << "_frames "
                  << static_cast<int64_t>(SoundLength(game.assets_.quest_[voice]) * kFramesPerSecond) << "\n";
            }
            out.close();
            velkor::HostExitProcess(0);  // completes the trace on the way out
          }
          return keys;
        };
      });
  Story story;
  story.exit_code = run.exit_code;
  story.trace = velkor::test::ParseTrace(run.trace);
  std::istringstream facts(velkor::test::ReadText(facts_path));
  std::string name;
  for (int64_t value = 0; facts >> name >> value;) story.facts[name] = value;
  return story;
}

bool StartsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

bool IsPlay(const TraceLine& line) { return line.action == "play" || line.action == "play_at"; }

// Frames of every start of a sound whose file name begins with `prefix`.
std::vector<int64_t> Starts(const Story& story, const std::string& prefix) {
  std::vector<int64_t> frames;
  for (const TraceLine& line : story.trace)
    if (IsPlay(line) && StartsWith(line.file, prefix)) frames.push_back(line.frame);
  return frames;
}

int64_t CountBetween(const std::vector<int64_t>& frames, int64_t from, int64_t to) {
  int64_t count = 0;
  for (int64_t frame : frames) count += frame >= from && frame < to;
  return count;
}

void ExpectTheStoryIsHeard(int64_t seed) {
  const Story story = PlayStory(seed);
  ASSERT_EQ(story.exit_code, 0) << "the walker did not reach the end of the story";
  ASSERT_EQ(story.facts.size(), 14u) << "the run wrote no facts";
  const int64_t state5 = story.facts.at("state5"), state6 = story.facts.at("state6");

  // Quest voices 1 to 7: each starts once, in order (voice 0 never).
  int64_t previous = -1;
  EXPECT_TRUE(Starts(story, "data/nevrin_quest_0").empty());
  for (int voice = 1; voice <= 7; ++voice) {
    const std::vector<int64_t> starts = Starts(story, "data/nevrin_quest_" + std::to_string(voice) + ".ogg");
    ASSERT_EQ(starts.size(), 1u) << "quest voice " << voice;
    EXPECT_GT(starts[0], previous) << "quest voice " << voice << " out of order";
    previous = starts[0];
  }
  const int64_t quest5 = Starts(story, "data/nevrin_quest_5.ogg")[0];
  const int64_t quest5_end = quest5 + story.facts.at("quest5_frames");

  // Quest voice 5 is heard whole, before the first point is reached.
  EXPECT_GT(quest5, state5);
  EXPECT_LT(quest5_end, state6) << "the first point came before the briefing ended";
  for (const TraceLine& line : story.trace) {
    EXPECT_FALSE(line.action == "stop" && line.file == "data/nevrin_quest_5.ogg" && line.frame < quest5_end)
        << "quest voice 5 stopped at frame " << line.frame;
  }

  // The radio: its first word is a clock direction, and after the briefing it
  // gives at least two more calls before the first point.
  std::string first_word;
  for (const TraceLine& line : story.trace) {
    if (IsPlay(line) && StartsWith(line.file, "data/zavize_")) {
      first_word = line.file;
      break;
    }
  }
  EXPECT_TRUE(StartsWith(first_word, "data/zavize_h_")) << "first radio word: " << first_word;
  const std::vector<int64_t> directions = Starts(story, "data/zavize_h_");
  EXPECT_GE(CountBetween(directions, quest5_end, state6), 2) << "direction calls after the briefing, before B";

  // The water: shallow steps and casings once the briefing starts, deep steps
  // once 30 steps of the last stretch are behind.
  const std::vector<int64_t> concrete = Starts(story, "data/concrete_walk_");
  const std::vector<int64_t> shallow = Starts(story, "data/shallow_walk_");
  const std::vector<int64_t> deep = Starts(story, "data/deep_walk_");
  const std::vector<int64_t> water_casings = Starts(story, "data/casing_water_");
  ASSERT_FALSE(shallow.empty());
  ASSERT_FALSE(deep.empty());
  EXPECT_FALSE(water_casings.empty()) << "no casing fell into water";
  EXPECT_GE(shallow.front(), quest5);
  EXPECT_LT(shallow.back(), deep.front()) << "shallow steps after deep ones";
  EXPECT_EQ(CountBetween(shallow, state6, deep.front()), 30) << "the first 30 steps after B are shallow";
  EXPECT_GE(water_casings.front(), quest5);

  const std::vector<int64_t> all_steps[] = {concrete, Starts(story, "data/wet_walk_"), shallow, deep};
  int64_t steps_to_b = 0;
  for (const std::vector<int64_t>& steps : all_steps) steps_to_b += CountBetween(steps, state5, state6);
  std::printf("seed %lld: %lld footsteps from the start of the radio's guidance to the first point (%.1f s); "
              "the briefing (%.1f s) started after %.1f s and ended %.1f s before the first point, followed by %lld "
              "direction calls; %zu shallow and %zu deep steps; the game was won after %.1f s of play\n",
              static_cast<long long>(seed), static_cast<long long>(steps_to_b),
              (state6 - state5) / kFramesPerSecond, story.facts.at("quest5_frames") / kFramesPerSecond,
              (quest5 - state5) / kFramesPerSecond, (state6 - quest5_end) / kFramesPerSecond,
              static_cast<long long>(CountBetween(directions, quest5_end, state6)), shallow.size(), deep.size(),
              (story.facts.at("state7") - story.facts.at("state1")) / kFramesPerSecond);

  // What a whole game never played (for the coverage of the test command).
  std::set<std::string> played;
  for (const TraceLine& line : story.trace)
    if (IsPlay(line)) played.insert(line.file);
  std::printf("sounds this game played: %zu; never played:", played.size());
  const char* const banks[][2] = {{"data/zavize_d_%d_1.wav", "31"}, {"data/zavize_h_%d.wav", "12"},
                                  {"data/zavize_stop_%d.wav", "3"}, {"data/monster_0_death_%d.wav", "6"},
                                  {"data/monster_0_%d.wav", "4"},   {"data/shot_%d.wav", "3"},
                                  {"data/casing_water_%d.wav", "3"}, {"data/casing_%d.wav", "6"}};
  for (const auto& bank : banks) {
    for (int i = 0; i < std::atoi(bank[1]); ++i) {
      char name[64];
      std::snprintf(name, sizeof name, bank[0], i);
      if (!played.count(name)) std::printf(" %s", name);
    }
  }
  std::printf("\n");
}

// Different seeds, different random pushes, steps, stop calls and monsters.
TEST(Story, IsHeardWholeAndInOrderWithSeed1) { ExpectTheStoryIsHeard(1); }
TEST(Story, IsHeardWholeAndInOrderWithSeed2) { ExpectTheStoryIsHeard(777); }

}  // namespace
}  // namespace nevrin::testing
