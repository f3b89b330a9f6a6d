// The headless host's sound: the mixer stepped by the virtual clock into a
// WAV file, and the trace of sound commands.
#include "engine/hosts/headless/headless_audio.h"

#include <cerrno>

#include "engine/core/fatal.h"
#include "engine/core/file_io.h"
#include "engine/sound/sound_mixer.h"

namespace velkor::headless {
namespace {

// Steps the mixer along the virtual clock and records what it plays and which commands it gets.
// Open creates the files, MixUntil turns elapsed time into buffers for the WAV file and the host's
// frame samples, and Finish closes everything and reports the first problem. The trace's handle
// and path are globals because TraceCommand, the observer, receives nothing but the task.
std::FILE* g_trace = nullptr;
std::string g_trace_path;

// Call it straight after the failing call, before another library call can change errno.
std::string SystemReason() {
  const std::string reason = SystemErrorText(errno);
  return reason.empty() ? "the system gave no reason" : reason;
}

std::string SoundWriteFailure(const WavWriter& wav) {
  return "Error in the headless host. Can't write the sound, file_name: " + wav.FileName() + ": " + wav.WriteError();
}

std::string TraceWriteFailure(const std::string& reason) {
  return "Error in the headless host. Can't write the trace, file_name: " + g_trace_path + ": " + reason;
}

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
  // An empty name is written as "-" to keep the columns in place. Output is buffered, so a full
  // disk may show only at a later line or when Finish closes the file.
  if (std::fprintf(g_trace, "%lld %s %s %g %g %g %g\n", static_cast<long long>(CurrentFrame()),
                   ActionName(task.action), name.empty() ? "-" : name.c_str(), task.volume, p.x, p.y, p.z) < 0) {
    FatalError(TraceWriteFailure(SystemReason()).c_str());
  }
}

}  // namespace

bool HeadlessAudio::Open(const std::string& wav_path, const std::string& trace_path, std::string& error) {
  if (!wav_path.empty() && !wav_.Open(wav_path)) {
    error = "Error in the headless host. Can't create the sound file, file_name: " + wav_path + ": " + wav_.WriteError();
    return false;
  }
  if (!trace_path.empty()) {
    g_trace_path = trace_path;
    g_trace = std::fopen(trace_path.c_str(), "wb");
    if (g_trace == nullptr) {
      error = "Error in the headless host. Can't create the trace, file_name: " + trace_path + ": " + SystemReason();
      return false;
    }
    SetSoundCommandObserver(TraceCommand);
  }
  return true;
}

// `elapsed_ns` is the total since the start, not a step, so rounding never adds up. The product is
// taken in 128 bits because 64 would overflow after about 58 hours of virtual time.
void HeadlessAudio::MixUntil(int64_t elapsed_ns) {
  // Whole 220-frame buffers only; the rest waits for the next advance.
  const int64_t frames = static_cast<int64_t>(static_cast<__int128>(elapsed_ns) * kMixFramesPerSecond / 1000000000);
  // With steps of 16666667 ns the totals are 735, 1470 and 2205 frames, so 3, 6 and 10 buffers are
  // due: the steps mix 3, 3 and 4.
  const int64_t needed = frames / kMixFrames;
  int16_t buffer[kMixSamples];
  while (buffers_mixed_ < needed) {
    MixSoundBuffer(buffer);
    ++buffers_mixed_;
    if (wav_.IsOpen()) {
      wav_.Append(buffer, kMixFrames);
      if (!wav_.WriteError().empty()) FatalError(SoundWriteFailure(wav_).c_str());
    }
    // Outside the WAV check, so a frame callback gets its samples even when no sound file is
    // written.
    AppendFrameSamples(buffer, kMixSamples);
  }
}

std::string HeadlessAudio::Finish() {
  std::string problem;
  // Noted before Close; the error is read after it, so that a failure while completing the file
  // counts too.
  const bool had_wav = wav_.IsOpen();
  wav_.Close();
  if (had_wav && !wav_.WriteError().empty()) problem = SoundWriteFailure(wav_);
  // Removed before the trace is closed, so that no later command is sent to a closed file.
  SetSoundCommandObserver(nullptr);
  if (g_trace != nullptr) {
    // Read before fclose, which ends the handle's life. fclose can fail on its own when it flushes
    // the last lines.
    const bool failed = std::ferror(g_trace) != 0;
    const bool closed = std::fclose(g_trace) == 0;
    // A WAV problem found above is kept. errno is used only when fclose itself failed; for an
    // earlier write its value may be stale.
    if ((failed || !closed) && problem.empty()) problem = TraceWriteFailure(closed ? "a write failed" : SystemReason());
  }
  g_trace = nullptr;
  return problem;
}

}  // namespace velkor::headless
