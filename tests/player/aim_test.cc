// The player's aim in a small stand-in world heard through the engine's own
// mixer: a monster growls at a fixed place, the player's keys turn the
// listener, and a shot along the facing kills it with a death cry.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/keys.h"
#include "engine/sound/sound.h"
#include "engine/sound/sound_mixer.h"
#include "player/ear_player.h"
#include "player/sound_pack.h"
#include "player/synthetic_sounds.h"
#include "support/test_host.h"

namespace earplay {
namespace {

constexpr double kPi = 3.14159265358979;

velkor::Sound SoundOf(const std::vector<float>& mono) {
  velkor::Sound sound;
  sound.instance_ = velkor::LoadWav(WavBytes(mono).data(), WavBytes(mono).size());
  return sound;
}

// Made-up recordings under the pack's names; each kind sounds different.
struct MadeUpPack {
  std::vector<std::pair<std::string, std::vector<uint8_t>>> entries;
  std::vector<float> growl[4], death[6], shot, footstep, story;

  MadeUpPack() {
    const auto words = Words(21, 12 + 3 + 6 + 3);
    // The first story line, which the game says as play begins.
    for (int k = 0; k < 3; ++k) story.insert(story.end(), words[21 + k].begin(), words[21 + k].end());
    Add("data/nevrin_quest_1.ogg", story);
    for (int i = 0; i < 12; ++i) Add("data/zavize_h_" + std::to_string(i) + ".wav", words[i]);
    for (int i = 0; i < 3; ++i) Add("data/zavize_stop_" + std::to_string(i) + ".wav", words[12 + i]);
    for (int i = 0; i < 4; ++i) {
      growl[i] = Growl(44100 + 9000 * i, 100 + i);
      Add("data/monster_0_" + std::to_string(i) + ".wav", growl[i]);
    }
    for (int i = 0; i < 6; ++i) {
      // A cry of about a second.
      for (int k = 0; k < 3; ++k) death[i].insert(death[i].end(), words[(15 + i + 7 * k) % 21].begin(), words[(15 + i + 7 * k) % 21].end());
      for (float& v : death[i]) v *= 3;
      Add("data/monster_0_death_" + std::to_string(i) + ".wav", death[i]);
    }
    shot = Hiss(8000, 300);
    for (int i = 0; i < 3; ++i) Add("data/shot_" + std::to_string(i) + ".wav", shot);
    footstep = Hiss(3000, 301);
    for (int i = 0; i < 25; ++i) Add("data/concrete_walk_" + std::to_string(i) + ".wav", footstep);
    for (int i = 0; i < 7; ++i) Add("data/ambient_" + std::to_string(i) + ".wav", Hiss(44100, 400 + i));
  }
  void Add(const std::string& name, const std::vector<float>& samples) { entries.push_back({name, WavBytes(samples)}); }
};

// The world: one player, one monster, the shot and the footsteps, at 60
// frames per second, mixed 220 frames at a time as the mixer does.
class World {
 public:
  World(const MadeUpPack& pack, velkor::Vec3 monster) : monster_(monster) {
    velkor::test::ClearFatalMessages();
    velkor::ResetSoundMixer();
    for (int i = 0; i < 4; ++i) growl_[i] = SoundOf(pack.growl[i]);
    death_ = SoundOf(pack.death[2]);
    story_ = SoundOf(pack.story);
    story_.Play(1.0f);
    shot_ = SoundOf(pack.shot);
    footstep_ = SoundOf(pack.footstep);
  }
  ~World() { velkor::ResetSoundMixer(); }

  std::vector<int16_t> Frame(const std::vector<KeyChange>& keys) {
    bool shoot = false;
    for (const KeyChange& k : keys) {
      if (k.key == velkor::kKeySpace && k.down && !held_[k.key]) shoot = true;
      held_[k.key] = k.down;
    }
    const double dt = 1.0 / 60.0;
    if (held_[velkor::kKeyLeft]) yaw_ += kPi / 2 * dt;
    if (held_[velkor::kKeyRight]) yaw_ -= kPi / 2 * dt;
    if (held_[velkor::kKeyUp]) {
      x_ += 1.11 * dt * std::sin(yaw_);
      z_ += 1.11 * dt * std::cos(yaw_);
      if (time_ - last_step_ > 0.5) {
        footstep_.Play(5.0f);
        last_step_ = time_;
      }
    }
    if (shoot) {
      shot_.Play(1.0f);
      const double dx = monster_.x - x_, dz = monster_.z - z_;
      const double along = dx * std::sin(yaw_) + dz * std::cos(yaw_);
      const double across = dx * std::cos(yaw_) - dz * std::sin(yaw_);
      if (!dead_ && along >= 0 && std::fabs(across) <= 0.25) {
        dead_ = true;
        growl_[voice_].Stop();
        death_.PlayAt(5.0f, monster_);
      }
    }
    if (!dead_ && !growl_[voice_].IsPlaying()) {
      voice_ = (voice_ + 1) % 4;
      growl_[voice_].PlayAt(2.0f, monster_);
    }
    const float half = static_cast<float>(yaw_ / 2);
    velkor::Sound::SetListener(
        velkor::Transform{{static_cast<float>(x_), 0, static_cast<float>(z_)}, {std::cos(half), 0, std::sin(half), 0}});
    time_ += dt;
    std::vector<int16_t> samples;
    while (mixed_ + velkor::kMixFrames <= time_ * 44100) {
      int16_t buffer[velkor::kMixSamples];
      velkor::MixSoundBuffer(buffer);
      samples.insert(samples.end(), buffer, buffer + velkor::kMixSamples);
      mixed_ += velkor::kMixFrames;
    }
    return samples;
  }

  bool dead_ = false;
  double x_ = 0, z_ = 0, yaw_ = kPi / 2;  // facing +x, as the game starts
  double time_ = 0;

 private:
  velkor::Vec3 monster_;
  velkor::Sound growl_[4], death_, shot_, footstep_, story_;
  int voice_ = 0;
  bool held_[400] = {};
  double last_step_ = -1, mixed_ = 0;
};

TEST(PlayerAim, FindsTheGrowlAheadBesideOrBehindAndShootsIt) {
  MadeUpPack made_up;
  for (double degrees : {35.0, -20.0, 100.0, -150.0, 178.0}) {
    SoundPack pack;
    std::string error;
    ASSERT_TRUE(pack.Parse(PackBytes(made_up.entries), &error)) << error;
    std::unique_ptr<EarPlayer> player = EarPlayer::Create(pack, &error);
    ASSERT_TRUE(player) << error;
    player->SetVerbose(std::getenv("PLAYER_JOURNAL") != nullptr);
    // `degrees` to the left of the starting facing (+x), 5 units away.
    const double bearing = kPi / 2 + degrees * kPi / 180;
    World world(made_up, {static_cast<float>(5 * std::sin(bearing)), 0, static_cast<float>(5 * std::cos(bearing))});
    std::vector<KeyChange> keys;
    while (!world.dead_ && world.time_ < 20.0) {
      const std::vector<int16_t> samples = world.Frame(keys);
      keys = player->OnFrame(samples.data(), samples.size() / 2);
    }
    std::string journal;
    for (const std::string& line : player->Figures().journal) journal += line + "\n";
    ASSERT_TRUE(world.dead_) << degrees << "\n" << journal;
    if (std::getenv("PLAYER_JOURNAL")) std::printf("%.0f deg: %s", degrees, journal.c_str());
    EXPECT_LE(player->Figures().shots, 4) << degrees << "\n" << journal;
    // The player reckons its own turns: its facing agrees with the world's;
    // a cry or the growl falling silent tells it the monster is dead.
    for (int i = 0; i < 360; ++i) {
      const std::vector<int16_t> samples = world.Frame(keys);
      keys = player->OnFrame(samples.data(), samples.size() / 2);
    }
    EXPECT_NEAR(std::remainder(player->Yaw() - world.yaw_ * 180 / kPi, 360.0), 0.0, 2.0) << degrees;
    journal.clear();
    for (const std::string& line : player->Figures().journal) journal += line + "\n";
    EXPECT_EQ(player->Figures().kills_heard, 1) << degrees << "\n" << journal;
  }
}

}  // namespace
}  // namespace earplay
