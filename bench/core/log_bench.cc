// What a log line costs the thread that logs it: Log against writing and
// flushing the line under a mutex, as a plain synchronous logger would.
// Each iteration is one burst of lines (the argument); the logger writes the
// burst out between iterations, outside the timing.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <mutex>
#include <string>

#include "engine/core/log.h"
#include "support/test_host.h"

namespace {

const std::string& Line80() {
  static const std::string line =
      "Error in LoadWav, chunk_id is not RIFF. file_name: data/sounds/footstep_07.wav .";
  return line;
}

void BM_Log_80ByteLine(benchmark::State& state) {
  velkor::test::TempDirectory dir;
  const int64_t burst = state.range(0);
  const char* text = Line80().c_str();
  velkor::StartLogger();
  for (auto _ : state) {
    for (int64_t i = 0; i < burst; ++i) velkor::Log(text);
    // The logger's own writing is not the caller's cost: let it finish.
    state.PauseTiming();
    velkor::StopLogger();
    velkor::StartLogger();
    state.ResumeTiming();
  }
  velkor::StopLogger();
  state.SetItemsProcessed(state.iterations() * burst);
}

void BM_MutexOfstreamFlush_80ByteLine(benchmark::State& state) {
  velkor::test::TempDirectory dir;
  const int64_t burst = state.range(0);
  std::mutex mutex;
  std::ofstream file("log.txt", std::ios::out | std::ios::app | std::ios::binary);
  const std::string& line = Line80();
  for (auto _ : state) {
    for (int64_t i = 0; i < burst; ++i) {
      std::lock_guard<std::mutex> lock(mutex);
      file.write(line.data(), static_cast<std::streamsize>(line.size()));
      file.write("\r\n", 2);
      file.flush();
    }
  }
  state.SetItemsProcessed(state.iterations() * burst);
}

void Bursts(benchmark::internal::Benchmark* benchmark) {
  for (int64_t burst : {1'000, 10'000, 100'000, 1'000'000, 2'000'000}) benchmark->Arg(burst);
  benchmark->UseRealTime()->MinTime(0.2);
}

BENCHMARK(BM_Log_80ByteLine)->Apply(Bursts);
BENCHMARK(BM_MutexOfstreamFlush_80ByteLine)->Apply(Bursts);

}  // namespace
