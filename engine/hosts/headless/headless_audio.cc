#include "engine/hosts/headless/headless_audio.h"

#include <vector>

namespace velkor::headless {
namespace {

constexpr int64_t kFramesPerSecond = 44100;
constexpr int64_t kBufferFrames = 220;

}  // namespace

bool HeadlessAudio::Open(const std::string& wav_path, const std::string& trace_path) {
  (void)wav_path;
  if (!trace_path.empty()) {
    trace_ = std::fopen(trace_path.c_str(), "wb");
    if (trace_ == nullptr) return false;
  }
  open_ = true;
  return true;
}

void HeadlessAudio::MixUntil(int64_t elapsed_ns) {
  const int64_t needed = elapsed_ns / 1000 * kFramesPerSecond / 1000000 / kBufferFrames;
  std::vector<int16_t> buffer(kBufferFrames * 2);
  while (buffers_mixed_ < needed) {
    ++buffers_mixed_;
    AppendFrameSamples(buffer.data(), buffer.size());
  }
}

void HeadlessAudio::Finish() {
  if (trace_ != nullptr) std::fclose(trace_);
  trace_ = nullptr;
  open_ = false;
}

}  // namespace velkor::headless
