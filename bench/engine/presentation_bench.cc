// The engine's own CPU work per frame, with a GL that does nothing (no driver
// time in the figures): presenting (Draw2d and Swap) plus the input update,
// the input update alone with 100 queued events, and ClearScreen of the
// 1920 x 1080 backbuffer against a plain memset of the same bytes (a
// regression check, not a goal: ClearScreen is that memset).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "engine/core/engine.h"
#include "engine/present/screen.h"
#include "engine/present/frame.h"
#include "engine/gl/gl_null.h"
#include "engine/gl/gl_state.h"
#include "engine/core/input.h"
#include "support/test_host.h"

namespace {

using namespace velkor;

constexpr int32_t kWidth = 1920;
constexpr int32_t kHeight = 1080;

Engine* EngineOnNullGl() {
  static Engine* engine = [] {
    test::ResetTestHost();
    UseNullGl();
    ResetGlCaches();
    Engine* created = CurrentEngine();
    InitEngine(created, 2560, 1440);
    ResizeScreen(kWidth, kHeight);
    InitMousePosition();
    return created;
  }();
  return engine;
}

void BM_ShowFrame(benchmark::State& state) {
  EngineOnNullGl();
  ShowFrame();  // the first frame sizes the mesh buffers
  for (auto _ : state) ShowFrame();
}

void QueueEvents(int count) {
  for (int i = 0; i < count; ++i) {
    InputEvent event;
    if (i % 4 == 3) {
      event.type = kInputMouse;
      event.key = kKeyCount;
      event.x = 0.001f * static_cast<float>(i);
      event.y = 0.5f;
      event.wheel = 120;
    } else {
      event.type = kInputKey;
      event.key = kKeyA + i % 26;
      event.key_state = i % 2 ? kKeyStateUp : kKeyStateDown;
    }
    QueueInputEvent(event);
  }
}

void BM_InputUpdate_100Events(benchmark::State& state) {
  EngineOnNullGl();
  for (auto _ : state) {
    state.PauseTiming();
    QueueEvents(100);
    state.ResumeTiming();
    UpdateInputFrame();
  }
  state.SetItemsProcessed(state.iterations() * 100);
}

void BM_ClearScreen_1920x1080(benchmark::State& state) {
  EngineOnNullGl();
  for (auto _ : state) {
    ClearScreen();
    benchmark::DoNotOptimize(CurrentScreen()->backbuffer_.Pixels());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kWidth * kHeight * 4);
}

void BM_Memset_1920x1080(benchmark::State& state) {
  std::vector<Rgba> pixels(static_cast<size_t>(kWidth) * kHeight);
  for (auto _ : state) {
    std::memset(static_cast<void*>(pixels.data()), 0, pixels.size() * sizeof(Rgba));
    benchmark::DoNotOptimize(pixels.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kWidth * kHeight * 4);
}

// The window thread's queueing and the engine's update together.
void BM_QueueAndUpdate_100Events(benchmark::State& state) {
  EngineOnNullGl();
  for (auto _ : state) {
    QueueEvents(100);
    UpdateInputFrame();
  }
  state.SetItemsProcessed(state.iterations() * 100);
}

BENCHMARK(BM_ShowFrame);
BENCHMARK(BM_InputUpdate_100Events);
BENCHMARK(BM_QueueAndUpdate_100Events);
BENCHMARK(BM_ClearScreen_1920x1080);
BENCHMARK(BM_Memset_1920x1080);

}  // namespace
