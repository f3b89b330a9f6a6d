#include "engine/hosts/headless/headless_audio.h"

#include "engine/sound_mixer.h"

namespace velkor::headless {
namespace {

std::FILE* g_trace = nullptr;

const char* ActionName(int32_t action) {
  switch (action) {
    case kSoundActionPlay: return "play";
    case kSoundActionStop: return "stop";
    case kSoundActionSetListener: return "listener";
    case kSoundActionSetPosition: return "position";
    case kSoundActionPlayAt: return "play_at";
    default: return "unknown";
  }
}

// One line per command: frame, action, sound file, volume, position.
void TraceCommand(const SoundTask& task) {
  if (g_trace == nullptr) return;
  const std::string& name = task.sound.file_name_;
  const Vec3& p = task.transform.position;
  std::fprintf(g_trace, "%lld %s %s %g %g %g %g\n", static_cast<long long>(CurrentFrame()), ActionName(task.action),
               name.empty() ? "-" : name.c_str(), task.volume, p.x, p.y, p.z);
}

}  // namespace

bool HeadlessAudio::Open(const std::string& wav_path, const std::string& trace_path) {
  if (!wav_path.empty() && !wav_.Open(wav_path)) return false;
  if (!trace_path.empty()) {
    g_trace = std::fopen(trace_path.c_str(), "wb");
    if (g_trace == nullptr) return false;
    SetSoundCommandObserver(TraceCommand);
  }
  return true;
}

void HeadlessAudio::MixUntil(int64_t elapsed_ns) {
  // Whole 220-frame buffers only; the rest waits for the next advance.
  const int64_t frames = static_cast<int64_t>(static_cast<__int128>(elapsed_ns) * kMixFramesPerSecond / 1000000000);
  const int64_t needed = frames / kMixFrames;
  int16_t buffer[kMixSamples];
  while (buffers_mixed_ < needed) {
    MixSoundBuffer(buffer);
    ++buffers_mixed_;
    if (wav_.IsOpen()) wav_.Append(buffer, kMixFrames);
    AppendFrameSamples(buffer, kMixSamples);
  }
}

void HeadlessAudio::Finish() {
  wav_.Close();
  SetSoundCommandObserver(nullptr);
  if (g_trace != nullptr) std::fclose(g_trace);
  g_trace = nullptr;
}

}  // namespace velkor::headless
