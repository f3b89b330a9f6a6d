// What a log line costs the thread that logs it: Log against writing and
// flushing the line under a mutex, as a plain synchronous logger would.
#include <benchmark/benchmark.h>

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
  velkor::StartLogger();
  const char* text = Line80().c_str();
  for (auto _ : state) velkor::Log(text);
  // Outside the timed loop: the logger's own writing is not the caller's cost.
  velkor::StopLogger();
  state.SetItemsProcessed(state.iterations());
}

void BM_MutexOfstreamFlush_80ByteLine(benchmark::State& state) {
  velkor::test::TempDirectory dir;
  std::mutex mutex;
  std::ofstream file("log.txt", std::ios::out | std::ios::app | std::ios::binary);
  const std::string& line = Line80();
  for (auto _ : state) {
    std::lock_guard<std::mutex> lock(mutex);
    file.write(line.data(), static_cast<std::streamsize>(line.size()));
    file.write("\r\n", 2);
    file.flush();
  }
  state.SetItemsProcessed(state.iterations());
}

// A fixed count keeps the lines queued behind a slow disk bounded.
BENCHMARK(BM_Log_80ByteLine)->Iterations(1 << 21);
BENCHMARK(BM_MutexOfstreamFlush_80ByteLine)->Iterations(1 << 21);

}  // namespace
