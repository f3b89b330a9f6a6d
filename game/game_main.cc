/*
 * Loads everything the process needs into the one Game, then plays games in an endless loop. The
 * asset pack is read first because the sound and image loaders take their bytes from it by name.
 * The level image becomes the grid and the two target cells, and from these a worker thread builds
 * the navigation fields while loading goes on. Sound banks are shared out between this thread and
 * a helper. A failed allocation caught in InitGame ends the program with the name of the step that
 * was under way.
 */
#include "game/game_main.h"

#include <array>
#include <atomic>
#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/draw/bitmap_font.h"
#include "engine/core/clock.h"
#include "engine/core/engine.h"
#include "engine/present/screen.h"
#include "engine/present/frame.h"
#include "engine/core/fatal.h"
#include "engine/core/log.h"
#include "game/asset_pack.h"
#include "game/game_flow.h"
#include "game/load_report.h"
#include "game/screen_lines.h"
#include "game/screens.h"

namespace nevrin {
namespace {

// The loaders read the pack's bytes in place.
void LoadSound(velkor::Sound& sound, const char* name, bool decode_ogg) {
  const std::span<const uint8_t> bytes = GetAssetData(name);
  // decode_ogg is true for the bank sounds and false for the music, the intro and the push sounds.
  sound.Load(name, decode_ogg, bytes);
  ReportSoundLoad(sound, name, bytes);
}

void LoadSprite(velkor::Sprite& sprite, const char* name) {
  const std::span<const uint8_t> bytes = GetAssetData(name);
  sprite.Load(bytes.data(), bytes.size(), name);
}

}  // namespace

void LoadLevelImage(velkor::Sprite& image) {
  const std::span<const uint8_t> bytes = GetAssetData(kLevelImageName);
  // The TGA header's width and height, read before anything is decoded: an
  // 18-byte file may claim a 1 GiB image.
  if (bytes.size() >= 18) {
    // Both sizes are 16-bit with the low byte first: bytes 0x80 and 0x02 give 128 + 2 * 256 = 640.
    // Data too short for a header skips this check and goes to Load as it is.
    const int32_t width = bytes[12] | bytes[13] << 8;
    const int32_t height = bytes[14] | bytes[15] << 8;
    if (width > kMaxLevelWidth || height > kMaxLevelHeight) {
      const std::string message = "Error in InitGame. The level image is " + std::to_string(width) + " x " +
                                  std::to_string(height) + ", it may be at most " + std::to_string(kMaxLevelWidth) +
                                  " x " + std::to_string(kMaxLevelHeight) +
                                  " for the plan on the end screens to show the start and both targets, file_name: ";
      velkor::FatalError(message.c_str(), kLevelImageName);
    }
  }
  image.Load(bytes.data(), bytes.size(), kLevelImageName);
}

namespace {

// Takes pattern and count from the same row of kSoundBankNames, so an entry names its index and
// its member and cannot mix two rows.
constexpr BankSpec Bank(SoundBankIndex index, SoundBank GameAssets::*bank) {
  return {bank, kSoundBankNames[index].pattern, kSoundBankNames[index].count};
}

}  // namespace

// The position in this table sets the order in which banks are taken and logged. It needs
// kSoundBankCount entries: one left out would be filled with null pointers, which LoadSoundBanks
// would then use.
const BankSpec kSoundBanks[kSoundBankCount] = {
    Bank(kConcreteBank, &GameAssets::concrete_),
    Bank(kWetBank, &GameAssets::wet_),
    Bank(kShallowBank, &GameAssets::shallow_),
    Bank(kDeepBank, &GameAssets::deep_),
    Bank(kShotBank, &GameAssets::shot_),
    Bank(kCasingBank, &GameAssets::casing_),
    Bank(kCasingWaterBank, &GameAssets::casing_water_),
    Bank(kMonsterDeathBank, &GameAssets::monster_death_),
    Bank(kMonsterBank, &GameAssets::monster_),
    Bank(kQuestBank, &GameAssets::quest_),
    Bank(kDirectionBank, &GameAssets::direction_),
    Bank(kDistanceBank, &GameAssets::distance_),
    Bank(kStopBank, &GameAssets::stop_),
    Bank(kAmbientBank, &GameAssets::ambient_),
};

void LoadSoundBank(SoundBank& bank, const char* pattern, int count) {
  bank.clear();
  bank.resize(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    char name[256];
    // The pattern has to take exactly one int. A name longer than 255 characters would be cut to
    // fit.
    std::snprintf(name, sizeof name, pattern, i);
    LoadSound(bank[static_cast<size_t>(i)], name, true);
  }
}

void LoadRecordingsAndLevel(Game& game) {
  GameAssets& assets = game.assets_;
  LoadSound(assets.intro_, "data/intro.ogg", false);
  assets.push_.clear();
  // The files count from 1 and the slots from 0, so push_1 goes to slot 0.
  assets.push_.resize(2);
  LoadSound(assets.push_[0], "data/push_1.wav", false);
  LoadSound(assets.push_[1], "data/push_2.wav", false);
  LoadLevelImage(assets.level_image_);
  // Needs the decoded image from the line above, and ends the program on one that is too small
  // before the plan is cloned from it.
  PrepareLevel(game);
  game.plan_.Clone(assets.level_image_);
}

void LoadSoundBanks(Game& game) {
  // Two threads take the banks in turn. Each bank's log lines are kept and
  // logged in bank order once all are loaded, as one thread would log them.
  std::array<std::vector<std::string>, kSoundBankCount> lines;
  std::atomic<int> next{0};
  const auto load_banks = [&game, &lines, &next] {
    // fetch_add hands each index to one thread only, so banks and line slots need no lock. If one
    // thread is busy with bank 0, the other takes 1, then 2, and so on; a thread stops when it
    // draws a number past the last bank.
    for (int i = next.fetch_add(1); i < kSoundBankCount; i = next.fetch_add(1)) {
      const BankSpec& spec = kSoundBanks[i];
      velkor::BeginLogCapture();
      LoadSoundBank(game.assets_.*spec.bank, spec.pattern, spec.count);
      lines[static_cast<size_t>(i)] = velkor::EndLogCapture();
    }
  };
  std::thread helper;
  try {
    helper = std::thread(load_banks);
  } catch (const std::system_error&) {
    // This thread loads them all.
  }
  load_banks();
  // Must come before the lines are read, and before this function returns, since the helper works
  // on its local variables by reference.
  if (helper.joinable()) helper.join();
  for (const std::vector<std::string>& bank_lines : lines) {
    for (const std::string& line : bank_lines) velkor::Log(line.c_str());
  }
}

// Sets the grid and the target cells, which StartTargetFields hands to the worker. Too large an
// image was already refused from its header; the lower limit is checked here on the decoded size,
// and an image of exactly the minimum passes.
void PrepareLevel(Game& game) {
  const velkor::Sprite& image = game.assets_.level_image_;
  if (image.Width() < kMinLevelWidth || image.Height() < kMinLevelHeight) {
    const std::string message = "Error in InitGame. The level image is " + std::to_string(image.Width()) + " x " +
                                std::to_string(image.Height()) + ", it must be at least " +
                                std::to_string(kMinLevelWidth) + " x " + std::to_string(kMinLevelHeight) +
                                " to hold the start and both targets, file_name: ";
    velkor::FatalError(message.c_str(), kLevelImageName);
  }
  game.level_ = BuildLevel(image);
  game.target_a_ = TargetACell(game.level_);
  game.target_b_ = TargetBCell(game.level_);
}

void StartTargetFields(Game& game) {
  // From here until the builds finish the worker reads level_ through a reference, so the level
  // must not be changed or replaced.
  game.field_builds_ = std::make_unique<TargetFieldBuilds>(game.level_, game.target_a_, game.target_b_);
  game.current_target_ = game.target_a_;
  game.current_target_ = game.target_b_;
  // field_b_ is still empty at this point. The pointer stays good because the finished field is
  // moved into that same object.
  game.field_ = &game.field_b_;
  game.guidance_.waypoint_ = {static_cast<float>(game.target_b_.column), static_cast<float>(game.target_b_.row)};
}

void BuildTargetFields(Game& game) {
  StartTargetFields(game);
  // Called only for its wait; the returned field is not needed.
  WorkingField(game);
}

void InitGame(Game& game) {
  // The loaders of sounds and images end the program themselves when memory
  // runs out; this names the step for everything else that allocates.
  const char* step = kAssetPackFileName;
  // step is set before each stage, so running out of memory while the banks are resized, for
  // instance, is reported with "the sound banks".
  try {
    GameAssets& assets = game.assets_;
    ReadAssetPack(kAssetPackFileName);
    step = "data/music.ogg";
    LoadSound(assets.music_, "data/music.ogg", false);
    // Started before the other assets load, so that music accompanies the rest of the loading.
    assets.music_.Play(1.0f);
    step = kFontFileName;
    velkor::SystemFont().Load(kFontFileName);
    step = "data/headphones.tga";
    LoadSprite(assets.headphones_, "data/headphones.tga");
    DrawLoadingScreen(game);
    // Presents the loading screen ahead of the long loads; it is not drawn again while they run.
    velkor::ShowFrame();
    step = "the recordings and the level";
    LoadRecordingsAndLevel(game);
    step = "the sound banks";
    LoadSoundBanks(game);
    // The fields only read the level, and the game reads them only once play
    // needs guidance or a spawn: they build from here on, while the title
    // screen shows, leaving both cores to the banks before.
    step = "the navigation fields";
    // Needs the level and both targets from LoadRecordingsAndLevel. It returns without waiting, so
    // the screen lines load while the fields build.
    StartTargetFields(game);
    step = "the screen lines";
    LoadScreenLines(assets.screen_lines_);
  } catch (const std::bad_alloc&) {
    velkor::FatalError("Error in InitGame, not enough memory to load ", step);
  }
}

}  // namespace nevrin

// Does not return by itself. The screen gets its size before InitGame, which already draws on it.
// Assets and fields are kept from game to game, while RunGame resets the play state at the start
// of each.
void GameMain() {
  nevrin::Game& game = nevrin::TheGame();
  velkor::ResizeScreen(nevrin::kScreenWidth, nevrin::kScreenHeight);
  nevrin::InitGame(game);
  game.frame_start_ = velkor::GetTime();
  for (;;) nevrin::RunGame(game);
}
