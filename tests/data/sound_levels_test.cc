// Levels and lengths of the recordings as the game plays them: nothing may
// clip at the game's volumes under the master of 0.7, nothing is silent, and
// the radio's words are short enough to follow each other quickly.
#include <gtest/gtest.h>

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "data/game_data.h"
#include "engine/sound/sound.h"

namespace nevrin::test {
namespace {

constexpr double kMaster = 0.7;

struct Rule {
  const char* prefix;
  double volume;       // the loudest the game plays it at (positional gain at most 1)
  double min_seconds;
  double max_seconds;
};

// Volumes from the game's calls: footsteps and the first death sound 5.0,
// growls 2.0, ambient emitters 2 to 4, everything else 1.0.
constexpr Rule kRules[] = {
    {"data/concrete_walk_", 5.0, 0.1, 1.0},   {"data/wet_walk_", 5.0, 0.1, 1.0},
    {"data/shallow_walk_", 5.0, 0.1, 1.5},    {"data/deep_walk_", 5.0, 0.2, 1.5},
    {"data/shot_", 1.0, 0.3, 4.0},            {"data/casing_water_", 1.0, 0.05, 1.0},
    {"data/casing_", 1.0, 0.1, 1.5},          {"data/monster_0_death_", 5.0, 0.5, 3.0},
    {"data/monster_0_", 2.0, 1.0, 3.0},       {"data/zavize_h_", 1.0, 0.3, 1.5},
    {"data/zavize_d_", 1.0, 0.3, 2.0},        {"data/zavize_stop_", 1.0, 0.2, 1.5},
    {"data/nevrin_quest_", 1.0, 1.0, 20.0},   {"data/ambient_2", 4.0, 4.0, 30.0},
    {"data/ambient_3", 3.0, 4.0, 30.0},       {"data/ambient_", 2.0, 4.0, 30.0},
    {"data/push_", 1.0, 0.01, 0.5},           {"data/intro.ogg", 1.0, 20.0, 90.0},
    {"data/music.ogg", 1.0, 60.0, 300.0},
};

const Rule* RuleFor(const std::string& name) {
  for (const Rule& rule : kRules) {
    if (name.starts_with(rule.prefix)) return &rule;
  }
  return nullptr;
}

TEST(GameSounds, PeaksStayBelowFullScaleAtTheGameVolumesAndLengthsAreSane) {
  const std::vector<Entry> pack = ReadPack();
  int checked = 0;
  for (const auto& [name, bytes] : pack) {
    if (name.ends_with(".tga")) continue;
    SCOPED_TRACE(name);
    const Rule* rule = RuleFor(name);
    ASSERT_NE(rule, nullptr);
    velkor::Sound sound;
    sound.Load(name.c_str(), true, &bytes);
    ASSERT_FALSE(sound.IsEmpty());
    const int16_t* samples = sound.instance_->GetWavData();
    const int64_t frames = sound.instance_->FrameCount();
    ASSERT_NE(samples, nullptr);
    int peak = 0;
    for (int64_t i = 0; i < frames * 2; ++i) peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
    EXPECT_LT(peak * rule->volume * kMaster, 32767.0);
    EXPECT_GT(peak, 1000) << "next to silent";
    const double seconds = static_cast<double>(frames) / 44100;
    EXPECT_GE(seconds, rule->min_seconds);
    EXPECT_LE(seconds, rule->max_seconds);
    ++checked;
  }
  EXPECT_EQ(checked, 187);
}

// Ogg files are played at 44100 frames per second and taken as stereo
// whatever their header says: they must be made that way.
TEST(GameSounds, OggFilesAre44100HzStereo) {
  for (const auto& [name, bytes] : ReadPack()) {
    if (!name.ends_with(".ogg")) continue;
    SCOPED_TRACE(name);
    int error = 0;
    stb_vorbis* vorbis = stb_vorbis_open_memory(bytes.data(), static_cast<int>(bytes.size()), &error, nullptr);
    ASSERT_NE(vorbis, nullptr) << error;
    const stb_vorbis_info info = stb_vorbis_get_info(vorbis);
    EXPECT_EQ(info.sample_rate, 44100u);
    EXPECT_EQ(info.channels, 2);
    stb_vorbis_close(vorbis);
  }
}

// Emitters restart their sound the moment it ends: the jump from the last
// frame to the first must be no larger than the sound's ordinary steps.
TEST(GameSounds, AmbientLoopsJoinWithoutAClick) {
  const std::vector<Entry> pack = ReadPack();
  for (int i = 0; i < 7; ++i) {
    const std::string name = "data/ambient_" + std::to_string(i) + ".wav";
    SCOPED_TRACE(name);
    const std::vector<uint8_t>* bytes = FindEntry(pack, name);
    ASSERT_NE(bytes, nullptr);
    velkor::Sound sound;
    sound.Load(name.c_str(), true, bytes);
    ASSERT_FALSE(sound.IsEmpty());
    const int16_t* s = sound.instance_->GetWavData();
    const int64_t frames = sound.instance_->FrameCount();
    double sum = 0;
    for (int64_t k = 1; k < frames; ++k) sum += std::pow(s[2 * k] - s[2 * k - 2], 2.0);
    const double step_rms = std::sqrt(sum / (frames - 1));
    EXPECT_LE(std::abs(s[0] - s[2 * (frames - 1)]), 4 * step_rms + 2);
  }
}

}  // namespace
}  // namespace nevrin::test
