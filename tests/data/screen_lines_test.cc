// The screens' spoken lines in data/screens.bor, loaded by the game's own
// loader: all four there, in order, none in the asset pack, and each clear
// over the music without the two together reaching full scale.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>

#include "data/game_data.h"
#include "engine/sound/sound.h"
#include "game/screen_lines.h"
#include "game/screen_voice.h"
#include "graphics/graphics_fixtures.h"

namespace nevrin::test {
namespace {

constexpr double kMaster = 0.7;

struct Level {
  int peak = 0;
  double speech_rms = 0;  // over the frames above 1 % of full scale, so pauses do not count
};

Level LevelOf(const velkor::Sound& sound) {
  Level level;
  const int16_t* samples = sound.instance_->GetWavData();
  const int64_t count = sound.instance_->FrameCount() * 2;
  double sum = 0;
  int64_t loud = 0;
  for (int64_t i = 0; i < count; ++i) {
    const int magnitude = std::abs(static_cast<int>(samples[i]));
    level.peak = std::max(level.peak, magnitude);
    if (magnitude > 327) {
      sum += static_cast<double>(magnitude) * magnitude;
      ++loud;
    }
  }
  level.speech_rms = loud == 0 ? 0 : std::sqrt(sum / static_cast<double>(loud));
  return level;
}

TEST(ScreenLinesPack, HoldsTheFourLinesInOrderApartFromTheAssetPack) {
  std::vector<std::string> names;
  for (const Entry& entry : ReadPack("screens.bor")) names.push_back(entry.first);
  EXPECT_EQ(names, std::vector<std::string>(std::begin(kScreenLineNames), std::end(kScreenLineNames)));
  for (const Entry& entry : ReadPack()) EXPECT_FALSE(entry.first.starts_with("data/screen_")) << entry.first;
}

TEST(ScreenLinesPack, EachLineLoadsAndStaysClearOverTheMusicBelowFullScale) {
  velkor::test::LogCapture log;
  ScreenLines lines;
  LoadScreenLines(lines, (DataDirectory() + "/screens.bor").c_str());
  const std::vector<Entry> pack = ReadPack();
  const std::vector<uint8_t>* music_bytes = FindEntry(pack, "data/music.ogg");
  ASSERT_NE(music_bytes, nullptr);
  velkor::Sound music;
  music.Load("data/music.ogg", true, music_bytes);
  ASSERT_FALSE(music.IsEmpty());
  const Level music_level = LevelOf(music);

  const struct {
    const velkor::Sound& line;
    double max_seconds;
  } cases[] = {{lines.title_, 20.0}, {lines.intro_, 4.0}, {lines.death_, 10.0}, {lines.win_, 12.0}};
  for (const auto& [line, max_seconds] : cases) {
    SCOPED_TRACE(line.file_name_);
    ASSERT_FALSE(line.IsEmpty());
    const double seconds = static_cast<double>(line.instance_->FrameCount()) / 44100;
    EXPECT_GE(seconds, 1.0);
    EXPECT_LE(seconds, max_seconds);
    const Level level = LevelOf(line);
    // Wherever in the music a line starts, the sum cannot clip.
    EXPECT_LT((music_level.peak + level.peak * kScreenLineVolume) * kMaster, 32767.0);
    // Both heard: the voice is neither lost under the music nor far above it.
    const double above_music_db = 20 * std::log10(level.speech_rms * kScreenLineVolume / music_level.speech_rms);
    EXPECT_GE(above_music_db, -3.0);
    EXPECT_LE(above_music_db, 10.0);
  }
  EXPECT_EQ(log.Lines(), std::vector<std::string>{});
}

}  // namespace
}  // namespace nevrin::test
