// The headless host refuses what cannot make a run: bad numbers, a seed whose
// virtual clock would overflow, a script that is not a regular file, and
// script text that a message could not show. Messages stay short and
// readable whatever the input.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/hosts/headless/headless_host.h"
#include "scratch_folder.h"
#include "stand_in_game.h"

namespace velkor::headless {
namespace {

using namespace std::string_literals;
using ::testing::ExitedWithCode;
using ::testing::HasSubstr;

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();

bool Parse(std::vector<std::string> words, Options& options, std::string& error) {
  words.insert(words.begin(), "nevrin3d_headless");
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  return ParseArguments(static_cast<int>(argv.size()), argv.data(), options, error);
}

TEST(HeadlessArguments, RefusedWithAClearMessage) {
  const std::string huge(1 << 20, 'x');
  struct Case {
    std::vector<std::string> words;
    std::string message;
  };
  const Case cases[] = {
      {{"--seed", "-1"}, "--seed needs a number of 0 or more"},
      {{"--seed", "12abc"}, "--seed needs a number of 0 or more"},
      {{"--seed", std::to_string(kMax)},
       "--seed 9223372036854775807 is too large: the virtual clock starts at the seed, in nanoseconds, and would "
       "overflow during the run. Use a seed of at most " + std::to_string(LargestSeed(0)) + "."},
      {{"--frames", "100", "--seed", std::to_string(LargestSeed(100) + 1)},
       "Use a seed of at most " + std::to_string(LargestSeed(100)) + " for 100 frames."},
      {{"--frames", std::to_string(kMax)}, "is more than the virtual clock can count"},
      {{"--seed"}, "\"--seed\" needs a value"},
      {{"--" + huge, "1"}, "unknown option \"--xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...\" (1048578 bytes)"},
  };
  for (const Case& c : cases) {
    Options options;
    std::string error;
    EXPECT_FALSE(Parse(c.words, options, error)) << c.words[0];
    EXPECT_THAT(error, HasSubstr(c.message));
    EXPECT_LT(error.size(), 300u);
  }
}

TEST(HeadlessArguments, SeedsUpToTheLargestRunAndTheClockStaysInRange) {
  Options options;
  std::string error;
  ASSERT_TRUE(Parse({"--seed", std::to_string(LargestSeed(0)), "--frames", "0"}, options, error)) << error;
  EXPECT_EQ(options.seed, LargestSeed(0));
  // About a hundred years of virtual time are left for a run without a limit.
  EXPECT_GT(kMax - LargestSeed(0), int64_t{100} * 365 * 24 * 3600 * 1000000000);
  options = {};
  ASSERT_TRUE(Parse({"--frames", "100", "--seed", std::to_string(LargestSeed(100))}, options, error)) << error;
  EXPECT_EQ(options.frame_limit, 100);
}

// The clock checked at the start cannot wrap during the run either: a game
// that sleeps longer than the seed allowed for ends with a message.
TEST(HeadlessClockDeathTest, AClockThatWouldOverflowEndsTheRun) {
  test::ScratchFolder folder;
  Options options;
  options.frame_limit = 3;
  options.seed = LargestSeed(3);
  test::g_stand_in_frame_seconds = 2.0;  // more than the second per frame the seed allowed for
  EXPECT_EXIT(RunHeadless(options), ExitedWithCode(1),
              "Error in the headless host\\. The virtual clock has run out");
  test::g_stand_in_frame_seconds = 1.0 / 60.0;
  EXPECT_EXIT(RunHeadless(options), ExitedWithCode(0), "");
  options.seed = kMax;
  EXPECT_EXIT(RunHeadless(options), ExitedWithCode(2), "--seed 9223372036854775807 is too large");
}

TEST(HeadlessScript, TextThatAMessageCouldNotShowIsRefused) {
  const std::string huge(1 << 20, 'A');
  struct Case {
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {"1 tap Up\n5 tap Up\0Down\n"s, "Error in the input script, line 2: a NUL byte at column 9"},
      {"# a comment with a \0 in it\n"s, "Error in the input script, line 1: a NUL byte at column 20"},
      {"1 tap " + huge + "\n",
       "Error in the input script, line 1: unknown key \"" + std::string(40, 'A') + "...\" (1048576 bytes)"},
      {"1 tap \x1b[31mRed\n", "Error in the input script, line 1: unknown key \"\\x1B[31mRed\""},
      {"1 press\xC3\xA9 Up\n", "Error in the input script, line 1: unknown action \"press\\xC3\\xA9\""},
      {huge + " tap Up\n", "the frame number \"" + std::string(40, 'A') + "...\" (1048576 bytes) is not a number"},
  };
  for (const Case& c : cases) {
    std::vector<ScriptEvent> events;
    std::string error;
    EXPECT_FALSE(ParseInputScript(c.text, events, error));
    EXPECT_EQ(error.find('\0'), std::string::npos);
    EXPECT_THAT(error, HasSubstr(c.message));
    EXPECT_LT(error.size(), 300u);
    EXPECT_TRUE(events.empty());
  }
}

// Only a regular file is a script: a folder used to run as an empty script,
// and a named pipe would wait for a writer forever.
TEST(HeadlessScript, OnlyARegularFileIsRead) {
  test::ScratchFolder folder;
  std::filesystem::create_directory("folder");
  ASSERT_EQ(::mkfifo("pipe", 0600), 0);
  std::ofstream("script.txt") << "2 tap Enter\n";
  struct Case {
    const char* path;
    const char* message;
  };
  const Case cases[] = {
      {"folder", "Can't open the input script, file_name: folder: Is a directory"},
      {"pipe", "Can't open the input script, file_name: pipe: not a regular file but a named pipe"},
      {"missing.txt", "Can't open the input script, file_name: missing.txt: No such file or directory"},
  };
  for (const Case& c : cases) {
    std::vector<ScriptEvent> events;
    std::string error;
    EXPECT_FALSE(ReadInputScript(c.path, events, error));
    EXPECT_EQ(error, c.message);
  }
  std::vector<ScriptEvent> events;
  std::string error;
  ASSERT_TRUE(ReadInputScript("script.txt", events, error)) << error;
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].frame, 2);
}

TEST(HeadlessScriptDeathTest, AFolderAsTheScriptEndsTheRunBeforeItStarts) {
  test::ScratchFolder folder;
  std::filesystem::create_directory("folder");
  Options options;
  options.frame_limit = 2;
  options.script_path = "folder";
  EXPECT_EXIT(RunHeadless(options), ExitedWithCode(2),
              "Can't open the input script, file_name: folder: Is a directory");
}

// A log.txt that is a named pipe kept the logger waiting in its open for
// ever, and the run with it (the alarm ends a child that hangs so).
TEST(HeadlessLogDeathTest, ANamedPipeAsTheLogEndsTheRunWithOne) {
  test::ScratchFolder folder;
  ASSERT_EQ(::mkfifo("log.txt", 0600), 0);
  Options options;
  options.frame_limit = 2;
  EXPECT_EXIT(
      {
        ::alarm(20);
        RunHeadless(options);
      },
      ExitedWithCode(1), "Can't create/open the file, file_name: log\\.txt: not a regular file but a named pipe");
}

// The engine keeps the command line as given: UTF-8 stays byte for byte,
// with a pointer to each argument.
TEST(HeadlessArgumentsDeathTest, TheEngineGetsTheArgumentsAsGiven) {
  test::ScratchFolder folder;
  Options options;
  options.frame_limit = 3;
  options.arguments = {"nevrin3d_headless", "\xD0\xB4\xD0\xB0", "C:\\Games\\", "\xF0\x9F\x98\x80"};
  options.on_frame = [expected = options.arguments](int64_t, const std::vector<int16_t>&) {
    const Engine* engine = CurrentEngine();
    bool same = engine->arguments_ == expected && engine->argument_pointers_.size() == expected.size();
    for (size_t i = 0; same && i < expected.size(); ++i) same = engine->argument_pointers_[i] == expected[i];
    std::_Exit(same ? 7 : 8);
    return std::vector<KeyEvent>{};
  };
  EXPECT_EXIT(RunHeadless(options), ExitedWithCode(7), "");
}

}  // namespace
}  // namespace velkor::headless
