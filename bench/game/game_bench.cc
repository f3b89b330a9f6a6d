// The game's start-up and per-frame costs: the navigation field of each
// target and one waypoint choice, each beside the version as written (the
// reference of the tests) in the same run; InitGame as a whole and piece by
// piece on the generated pack; one frame of play without presentation.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/draw/bitmap_font.h"
#include "engine/core/engine.h"
#include "engine/present/screen.h"
#include "engine/core/file_io.h"
#include "engine/gl/gl_functions.h"
#include "engine/gl/gl_null.h"
#include "game/asset_pack.h"
#include "game/distance_field.h"
#include "game/game.h"
#include "game/game_flow.h"
#include "game/game_main.h"
#include "game/navigation.h"
#include "game/reference_navigation.h"
#include "game/screens.h"

namespace nevrin {
namespace {

// The generated data of the build directory, or nothing.
bool EnterDataDirectory() {
  static int found = -1;
  if (found < 0) {
    found = 0;
    const char* binary_dir = std::getenv("VELKOR_BINARY_DIR");
    for (const std::string& dir : {binary_dir ? std::string(binary_dir) : std::string(), std::string("."),
                                  std::string(".."), std::string("../..")}) {
      if (!dir.empty() && std::filesystem::exists(dir + "/data/ruvar.bor")) {
        std::filesystem::current_path(dir);
        found = 1;
        break;
      }
    }
  }
  return found == 1;
}

// The level and both fields, loaded once.
Game& LoadedGame() {
  static Game* game = [] {
    Game* g = new Game;
    ReadAssetPack(kAssetPackFileName);
    const std::span<const uint8_t> level = GetAssetData("data/level.tga");
    g->assets_.level_image_.Load(level.data(), level.size(), "data/level.tga");
    PrepareLevel(*g);
    BuildTargetFields(*g);
    return g;
  }();
  return *game;
}

// Arg 0: target A or B; arg 1: the game's build (0), the reference (1), or
// the game's build with its ray check in plain code instead of SSE2 (2).
void BM_BuildDistanceField(benchmark::State& state) {
  if (!EnterDataDirectory()) return state.SkipWithError("no data/ruvar.bor: build the data first");
  Game& game = LoadedGame();
  const Cell target = state.range(0) == 0 ? game.target_a_ : game.target_b_;
  const int64_t version = state.range(1);
  for (auto _ : state) {
    benchmark::DoNotOptimize(version == 1   ? testing::ReferenceField(game.level_, target)
                             : version == 2 ? BuildDistanceFieldPlain(game.level_, target)
                                            : BuildDistanceField(game.level_, target));
  }
  const char* labels[] = {"", ", reference", ", plain ray check"};
  state.SetLabel(std::string(state.range(0) == 0 ? "target A" : "target B") + labels[version]);
}
BENCHMARK(BM_BuildDistanceField)->ArgsProduct({{0, 1}, {0, 1, 2}})->Unit(benchmark::kMillisecond)->Iterations(3);

// From cells all over the reachable part of target B's field, facing ever
// other ways; arg 0: the game's choice or the reference.
void BM_ChooseWaypoint(benchmark::State& state) {
  if (!EnterDataDirectory()) return state.SkipWithError("no data/ruvar.bor: build the data first");
  Game& game = LoadedGame();
  std::vector<Cell> cells;
  for (int32_t row = 0; row < game.level_.height_; row += 37)
    for (int32_t column = 0; column < game.level_.width_; column += 41)
      if (game.field_b_.IsReachable({column, row})) cells.push_back({column, row});
  const bool reference = state.range(0) != 0;
  size_t i = 0;
  int yaw = 0;
  for (auto _ : state) {
    const Cell cell = cells[i++ % cells.size()];
    const Quat orientation = YawQuat(0.1f * static_cast<float>(yaw++ % 63));
    benchmark::DoNotOptimize(reference ? testing::ReferenceWaypoint(game.field_b_, cell, orientation)
                                       : ChooseWaypoint(game.field_b_, cell, orientation));
  }
  state.SetLabel(reference ? "reference" : "");
}
BENCHMARK(BM_ChooseWaypoint)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The engine as the hosts start it, with the null GL.
void StartEngine() {
  static bool started = false;
  if (started) return;
  started = true;
  velkor::UseNullGl();
  velkor::InitEngine(velkor::CurrentEngine(), 1920, 1080);
  velkor::ResizeScreen(kScreenWidth, kScreenHeight);
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// InitGame as the game runs it (the fields on worker threads while the banks
// load), then ResetGame: the time until the title screen can show. Real time.
void BM_InitGame(benchmark::State& state) {
  if (!EnterDataDirectory()) return state.SkipWithError("no data/ruvar.bor: build the data first");
  StartEngine();
  for (auto _ : state) {
    Game* game = new Game;
    const auto t = std::chrono::steady_clock::now();
    InitGame(*game);
    state.counters["init_s"] = Seconds(t);
    ResetGame(*game);
    state.counters["to_title_s"] = Seconds(t);
    state.PauseTiming();
    game->assets_.music_.Stop();
    delete game;
    state.ResumeTiming();
  }
}
BENCHMARK(BM_InitGame)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// InitGame piece by piece, one after the other; the counters report each
// part's seconds (each sound bank by its first file's name).
void BM_InitGameParts(benchmark::State& state) {
  if (!EnterDataDirectory()) return state.SkipWithError("no data/ruvar.bor: build the data first");
  StartEngine();
  for (auto _ : state) {
    Game* game = new Game;
    auto t = std::chrono::steady_clock::now();
    ReadAssetPack(kAssetPackFileName);
    state.counters["pack_s"] = Seconds(t);
    t = std::chrono::steady_clock::now();
    game->assets_.music_.Load("data/music.ogg", false, GetAssetData("data/music.ogg"));
    velkor::SystemFont().Load(kFontFileName);
    const std::span<const uint8_t> headphones = GetAssetData("data/headphones.tga");
    game->assets_.headphones_.Load(headphones.data(), headphones.size(), "data/headphones.tga");
    DrawLoadingScreen(*game);
    state.counters["music_font_screen_s"] = Seconds(t);
    t = std::chrono::steady_clock::now();
    LoadRecordingsAndLevel(*game);
    state.counters["recordings_level_s"] = Seconds(t);
    for (const BankSpec& spec : kSoundBanks) {
      t = std::chrono::steady_clock::now();
      LoadSoundBank(game->assets_.*spec.bank, spec.pattern, spec.count);
      const std::string name = spec.pattern;
      state.counters["bank_" + name.substr(5, name.find("_%d") - 5) + "_s"] = Seconds(t);
    }
    t = std::chrono::steady_clock::now();
    game->field_a_ = BuildDistanceField(game->level_, game->target_a_);
    state.counters["field_a_s"] = Seconds(t);
    t = std::chrono::steady_clock::now();
    game->field_b_ = BuildDistanceField(game->level_, game->target_b_);
    state.counters["field_b_s"] = Seconds(t);
    delete game;
  }
}
BENCHMARK(BM_InitGameParts)->Unit(benchmark::kMillisecond)->Iterations(1);

// One frame of play (steps 1 to 15) in state 5 with guidance on, standing at
// the start; presentation is not part of it.
void BM_PlayFrame(benchmark::State& state) {
  if (!EnterDataDirectory()) return state.SkipWithError("no data/ruvar.bor: build the data first");
  StartEngine();
  Game& game = LoadedGame();
  ResetGame(game);
  SetUpGame(game);
  game.state_ = 5;
  game.guidance_.on_ = true;
  game.dt_ = 1.0 / 60;
  PlayKeys keys;
  keys.left = true;
  for (auto _ : state) benchmark::DoNotOptimize(PlayFrame(game, keys));
}
BENCHMARK(BM_PlayFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace nevrin
