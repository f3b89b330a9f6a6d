/*
 * Writes small asset packs to screens.bor and checks what LoadScreenLines makes of them. AllLines
 * supplies four sounds of different lengths, and Loaded reads the lengths back, so one vector
 * shows which sound landed in which line. The table pairs these lengths with the exact log for
 * absent, damaged and partly usable packs.
 */
#include "game/screen_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pack_bytes.h"
#include "sound/sound_test_util.h"
#include "support/test_host.h"

namespace nevrin::testing {
namespace {

std::string WavText(int frames) {
  // Two bytes per frame, as the samples are 16-bit mono: 100 frames take 200 bytes of data.
  const std::vector<uint8_t> wav = velkor::test::MakeWav(1, 44100, 16, std::vector<uint8_t>(frames * 2, 1));
  return {wav.begin(), wav.end()};
}

std::vector<std::pair<std::string, std::string>> AllLines() {
  return {{kTitleLineName, WavText(100)}, {kIntroLineName, WavText(200)}, {kDeathLineName, WavText(300)},
          {kWinLineName, WavText(400)}};
}

// Frames of each line, 0 for an empty one.
std::vector<int64_t> Loaded(const ScreenLines& lines) {
  std::vector<int64_t> frames;
  // The expected vectors in the table use this same order; instance_ is read only for a line that
  // holds a sound.
  for (const velkor::Sound* line : {&lines.title_, &lines.intro_, &lines.death_, &lines.win_}) {
    frames.push_back(line->IsEmpty() ? 0 : line->instance_->FrameCount());
  }
  return frames;
}

TEST(ScreenLinesTest, LoadsWhatThePackHoldsAndSaysWhatIsWrong) {
  auto without = [](const char* name) {
    auto lines = AllLines();
    std::erase_if(lines, [name](const auto& entry) { return entry.first == name; });
    return MakePack(lines);
  };
  // One byte short, so only the last entry, number 3 counted from 0, runs past the end. The first
  // three are whole, yet none of them may load.
  std::vector<uint8_t> truncated = MakePack(AllLines());
  truncated.pop_back();
  const std::string kMissing =
      "Error in LoadScreenLines. The pack is missing or empty, the screens stay silent, file_name: screens.bor";
  const struct {
    const char* what;
    bool write;
    std::vector<uint8_t> file;
    std::vector<int64_t> frames;
    std::vector<std::string> log;
  } cases[] = {
      {"no pack", false, {}, {0, 0, 0, 0}, {kMissing}},
      {"an empty file", true, {}, {0, 0, 0, 0}, {kMissing}},
      {"all four", true, MakePack(AllLines()), {100, 200, 300, 400}, {}},
      {"damaged",
       true,
       truncated,
       {0, 0, 0, 0},
       {"Error in LoadScreenLines. The pack is damaged, entry 3: the data runs past the end of the file, the screens "
        "stay silent, file_name: screens.bor"}},
      {"no death line",
       true,
       without(kDeathLineName),
       {100, 200, 0, 400},
       {"Error in LoadScreenLines. The pack has no line data/screen_death.wav, file_name: screens.bor"}},
      {"a broken title line",
       true,
       MakePack({{kTitleLineName, "RIFF"}, {kIntroLineName, WavText(200)}, {kDeathLineName, WavText(300)},
                 {kWinLineName, WavText(400)}}),
       {0, 200, 300, 400},
       {"Error in LoadWav, size is too small.", "Error loading file \"data/screen_title.wav\""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScreenLines lines;
    const std::vector<std::string> log = velkor::test::LoggedLines([&] {
      if (c.write) velkor::test::WriteWholeFile("screens.bor", std::string(c.file.begin(), c.file.end()));
      LoadScreenLines(lines, "screens.bor");
    });
    EXPECT_EQ(Loaded(lines), c.frames);
    // The whole log is compared, so an extra message fails a case just as a missing one does.
    EXPECT_EQ(log, c.log);
  }
}

}  // namespace
}  // namespace nevrin::testing
