// The loudest moment of ordinary play, mixed by the game's own mixer from the
// generated recordings at the game's volumes and master volume: a shot, its
// casing landing just ahead, a footstep and a monster one metre away (its
// growl, or on a kill its two death sounds), with the footstep and the growl
// at many offsets and the monster in each clock direction. Nothing may reach
// full scale.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "data/game_data.h"
#include "engine/core/math3d.h"
#include "engine/sound/sound.h"
#include "engine/sound/sound_mixer.h"

namespace nevrin::test {
namespace {

constexpr float kFootstepVolume = 5.0f, kGrowlVolume = 2.0f, kDeathVolumes[] = {5.0f, 1.0f};
constexpr float kNear = 1.0f;            // metres from the player to the monster
constexpr float kCasingAhead = 0.1f;     // where the casing lands
constexpr int kBuffersPerFrame = 3;      // 1/60 s is about three 5 ms buffers
constexpr int kMixSeconds = 2;

// The recordings of a bank, in the pack's order.
std::vector<velkor::Sound> Bank(const std::vector<Entry>& pack, const std::vector<std::string>& prefixes) {
  std::vector<velkor::Sound> bank;
  for (const auto& [name, bytes] : pack) {
    if (std::none_of(prefixes.begin(), prefixes.end(), [&](const std::string& p) { return name.starts_with(p); }))
      continue;
    velkor::Sound sound;
    sound.Load(name.c_str(), true, &bytes);
    if (!sound.IsEmpty()) bank.push_back(sound);
  }
  return bank;
}

struct Moment {
  int footstep_frame = 0;  // game frames after the shot
  int growl_frame = -1;    // -1: the shot kills, and the death sounds start with it
  float bearing = 0;       // radians, turning left from straight ahead
  // Which recording of each bank.
  size_t shot = 0, casing = 0, footstep = 0, monster = 0;
};

class LoudMoment : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const std::vector<Entry> pack = ReadPack();
    shots_ = Bank(pack, {"data/shot_"});
    casings_ = Bank(pack, {"data/casing_"});  // dry and in water
    footsteps_ = Bank(pack, {"data/concrete_walk_0", "data/wet_walk_0", "data/shallow_walk_0", "data/deep_walk_0"});
    growls_ = Bank(pack, {"data/monster_0_0", "data/monster_0_1", "data/monster_0_2", "data/monster_0_3"});
    deaths_ = Bank(pack, {"data/monster_0_death_"});
  }
  void SetUp() override { velkor::ResetSoundMixer(); }
  void TearDown() override { velkor::ResetSoundMixer(); }

  // Peak of the mixed output, and how many samples sit at full scale.
  static int MixPeak(const Moment& moment, int& clipped) {
    velkor::ResetSoundMixer();
    velkor::Sound::SetListener({{0, 0, 0}, {1, 0, 0, 0}, 1.0f});
    const velkor::Vec3 monster{kNear * std::sin(moment.bearing), 0, kNear * std::cos(moment.bearing)};
    int peak = 0;
    clipped = 0;
    int16_t out[velkor::kMixSamples];
    for (int buffer = 0; buffer < kMixSeconds * 200; ++buffer) {
      const int frame = buffer / kBuffersPerFrame;
      if (buffer % kBuffersPerFrame == 0) {
        if (frame == 0) {
          shots_[moment.shot].Play(1.0f);
          casings_[moment.casing].PlayAt(1.0f, {0, 0, kCasingAhead});
          if (moment.growl_frame < 0) {
            // The game picks the two death sounds at random: the same one twice is the loudest.
            for (float volume : kDeathVolumes) deaths_[moment.monster].PlayAt(volume, monster);
          }
        }
        if (frame == moment.footstep_frame) footsteps_[moment.footstep].Play(kFootstepVolume);
        if (frame == moment.growl_frame) growls_[moment.monster].PlayAt(kGrowlVolume, monster);
      }
      velkor::MixSoundBuffer(out);
      for (int16_t s : out) {
        peak = std::max(peak, std::abs(int{s}));
        clipped += s == 32767 || s == -32767;
      }
    }
    return peak;
  }

  static std::string Describe(const Moment& m) {
    char text[200];
    std::snprintf(text, sizeof text, "monster at %.0f degrees, %s, footstep at frame %d, recordings %zu/%zu/%zu/%zu",
                  m.bearing * 180 / M_PI,
                  m.growl_frame < 0 ? "a kill" : ("a growl at frame " + std::to_string(m.growl_frame)).c_str(),
                  m.footstep_frame, m.shot, m.casing, m.footstep, m.monster);
    return text;
  }

  static std::vector<velkor::Sound> shots_, casings_, footsteps_, growls_, deaths_;
};

std::vector<velkor::Sound> LoudMoment::shots_, LoudMoment::casings_, LoudMoment::footsteps_, LoudMoment::growls_,
    LoudMoment::deaths_;

TEST_F(LoudMoment, AShotItsCasingAFootstepAndANearMonsterStayBelowFullScale) {
  ASSERT_EQ(shots_.size(), 3u);
  ASSERT_EQ(casings_.size(), 9u);
  ASSERT_EQ(footsteps_.size(), 4u);
  ASSERT_EQ(growls_.size(), 4u);
  ASSERT_EQ(deaths_.size(), 6u);
  int worst = 0, clipping_moments = 0;
  Moment worst_moment;
  auto measure = [&](const Moment& moment) {
    int clipped = 0;
    const int peak = MixPeak(moment, clipped);
    if (clipped > 0 && ++clipping_moments <= 5) ADD_FAILURE() << "clips " << clipped << " samples: " << Describe(moment);
    if (peak > worst) {
      worst = peak;
      worst_moment = moment;
    }
    return peak;
  };
  // Where the monster stands and when the footstep and the growl come, with
  // the first recording of each bank; then every recording at the worst of
  // those moments, for a kill and for a growl.
  Moment worst_kill, worst_growl;
  int kill_peak = -1, growl_peak = -1;
  for (int hour = 0; hour < 12; ++hour) {
    for (int footstep = 0; footstep <= 30; footstep += 3) {
      for (int growl = -1; growl <= 30; growl += 3) {
        Moment moment;
        moment.footstep_frame = footstep;
        moment.growl_frame = growl < 0 ? -1 : growl;
        moment.bearing = static_cast<float>(hour * M_PI / 6);
        const int peak = measure(moment);
        int& best = growl < 0 ? kill_peak : growl_peak;
        if (peak > best) {
          best = peak;
          (growl < 0 ? worst_kill : worst_growl) = moment;
        }
      }
    }
  }
  for (Moment moment : {worst_kill, worst_growl}) {
    const size_t monsters = moment.growl_frame < 0 ? deaths_.size() : growls_.size();
    for (moment.shot = 0; moment.shot < shots_.size(); ++moment.shot)
      for (moment.casing = 0; moment.casing < casings_.size(); ++moment.casing)
        for (moment.footstep = 0; moment.footstep < footsteps_.size(); ++moment.footstep)
          for (moment.monster = 0; moment.monster < monsters; ++moment.monster) measure(moment);
  }
  EXPECT_EQ(clipping_moments, 0);
  std::printf("loudest moment: peak %d (%.1f dBFS): %s\n", worst, 20 * std::log10(worst / 32767.0),
              Describe(worst_moment).c_str());
}

}  // namespace
}  // namespace nevrin::test
