// The game's start-up and per-frame costs: the navigation field of each
// target, one waypoint choice, the pieces of InitGame on the generated pack,
// and one frame of play without presentation.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/bitmap_font.h"
#include "engine/engine.h"
#include "engine/file_io.h"
#include "engine/gl_functions.h"
#include "engine/gl_null.h"
#include "game/asset_pack.h"
#include "game/game.h"
#include "game/game_flow.h"
#include "game/game_main.h"
#include "game/navigation.h"
#include "game/screens.h"

namespace nevrin {
namespace {

// The generated data of the build directory, or nothing.
bool EnterDataDirectory() {
  static int found = -1;
  if (found < 0) {
    found = 0;
    const char* binary_dir = std::getenv("VELKOR_BINARY_DIR");
    for (const std::string dir : {binary_dir ? std::string(binary_dir) : std::string(), std::string("."),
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
    const std::vector<uint8_t> level = GetAssetData("data/level.tga");
    g->assets_.level_image_.Load(level.data(), level.size(), "data/level.tga");
    PrepareLevel(*g);
    BuildTargetFields(*g);
    return g;
  }();
  return *game;
}

void BM_BuildDistanceField(benchmark::State& state) {
  if (!EnterDataDirectory()) return state.SkipWithError("no data/ruvar.bor: build the data first");
  Game& game = LoadedGame();
  const Cell target = state.range(0) == 0 ? game.target_a_ : game.target_b_;
  for (auto _ : state) benchmark::DoNotOptimize(BuildDistanceField(game.level_, target));
  state.SetLabel(state.range(0) == 0 ? "target A" : "target B");
}
BENCHMARK(BM_BuildDistanceField)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ChooseWaypoint(benchmark::State& state) {
  if (!EnterDataDirectory()) return state.SkipWithError("no data/ruvar.bor: build the data first");
  Game& game = LoadedGame();
  // From the start and from a walk of cells along the way to target B.
  std::vector<Cell> cells;
  for (int32_t row = 0; row < game.level_.height_; row += 37)
    for (int32_t column = 0; column < game.level_.width_; column += 41)
      if (game.field_b_.IsReachable({column, row})) cells.push_back({column, row});
  size_t i = 0;
  int yaw = 0;
  for (auto _ : state) {
    const Cell cell = cells[i++ % cells.size()];
    benchmark::DoNotOptimize(ChooseWaypoint(game.field_b_, cell, YawQuat(0.1f * static_cast<float>(yaw++ % 63))));
  }
}
BENCHMARK(BM_ChooseWaypoint)->Unit(benchmark::kMicrosecond);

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

// InitGame step by step; the counters report each part's seconds.
void BM_InitGame(benchmark::State& state) {
  if (!EnterDataDirectory()) return state.SkipWithError("no data/ruvar.bor: build the data first");
  StartEngine();
  for (auto _ : state) {
    Game* game = new Game;
    auto t = std::chrono::steady_clock::now();
    ReadAssetPack(kAssetPackFileName);
    state.counters["pack_s"] = Seconds(t);
    t = std::chrono::steady_clock::now();
    const std::vector<uint8_t> music = GetAssetData("data/music.ogg");
    game->assets_.music_.Load("data/music.ogg", false, &music);
    velkor::SystemFont().Load(kFontFileName);
    const std::vector<uint8_t> headphones = GetAssetData("data/headphones.tga");
    game->assets_.headphones_.Load(headphones.data(), headphones.size(), "data/headphones.tga");
    DrawLoadingScreen(*game);
    state.counters["music_font_screen_s"] = Seconds(t);
    t = std::chrono::steady_clock::now();
    LoadRecordingsAndLevel(*game);
    state.counters["recordings_level_s"] = Seconds(t);
    t = std::chrono::steady_clock::now();
    LoadSoundBanks(*game);
    state.counters["banks_s"] = Seconds(t);
    t = std::chrono::steady_clock::now();
    BuildTargetFields(*game);
    state.counters["fields_s"] = Seconds(t);
    delete game;
  }
}
BENCHMARK(BM_InitGame)->Unit(benchmark::kMillisecond)->Iterations(2);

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
