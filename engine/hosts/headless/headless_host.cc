// The host seam for the headless host, with its virtual clock, frame hook and
// outputs.
#include "engine/hosts/headless/headless_host.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <limits>
#include <map>
#include <sstream>

#include "engine/core/engine.h"
#include "engine/present/screen.h"
#include "engine/core/fatal.h"
#include "engine/gl/gl_null.h"
#include "engine/host.h"
#include "engine/hosts/headless/headless_audio.h"
#include "engine/hosts/headless/png_writer.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/sound/null_audio_device.h"
#include "engine/start/engine_start.h"

namespace velkor {
namespace headless {
namespace {

constexpr int64_t kTicksPerSecond = 1000000000;

struct HeadlessState {
  Options options;
  int64_t start_ticks = 0;
  int64_t ticks = 0;
  int64_t frame = 0;
  std::multimap<int64_t, KeyEvent> script;
  std::vector<int16_t> frame_samples;
  HeadlessAudio audio;
  bool finished = false;
  std::string output_problem;  // what Finish found wrong with the output files
};

HeadlessState& State() {
  static HeadlessState* state = new HeadlessState;  // lives until the process ends
  return *state;
}

void QueueKey(const KeyEvent& key) {
  InputEvent event;
  event.type = kInputKey;
  event.key = key.key;
  event.key_state = key.down ? kKeyStateDown : kKeyStateUp;
  QueueInputEvent(event);
}

void SaveFrame(int64_t frame) {
  const Options& options = State().options;
  const bool chosen = options.png_frames.count(frame) != 0 || (options.png_every > 0 && frame % options.png_every == 0);
  if (!chosen) return;
  char number[32];
  std::snprintf(number, sizeof number, "%06lld", static_cast<long long>(frame));
  const std::string name = options.png_prefix + number + ".png";
  std::string reason;
  if (!WriteBackbufferPng(CurrentScreen()->backbuffer_, name.c_str(), reason)) {
    FatalError(("Error in the headless host. Can't write the frame, file_name: " + name + ": " + reason).c_str());
  }
}

// Output files are completed on every way out of the process.
void Finish() {
  HeadlessState& state = State();
  if (state.finished) return;
  state.finished = true;
  state.output_problem = state.audio.Finish();
}

// A run whose output files are not whole does not end with 0.
int ExitCodeAfterFinish(int code) {
  Finish();
  const std::string& problem = State().output_problem;
  if (code != 0 || problem.empty()) return code;
  std::cerr << "Velkor Engine: " << problem << "\n";
  return 1;
}

// For a frame callback that ends the run with exit().
void FinishAtExit() {
  const int code = ExitCodeAfterFinish(0);
  if (code != 0) {
    std::fflush(nullptr);
    std::_Exit(code);
  }
}

}  // namespace

void RunHeadless(const Options& options) {
  HeadlessState& state = State();
  state.options = options;
  std::string error;
  if (!CheckOptions(options, error)) {
    std::cerr << error << "\n";
    std::exit(2);
  }
  state.start_ticks = options.seed;
  state.ticks = options.seed;
  if (!options.script_path.empty()) {
    std::vector<ScriptEvent> events;
    if (!ReadInputScript(options.script_path, events, error)) {
      std::cerr << error << "\n";
      std::exit(2);
    }
    for (const ScriptEvent& e : events) state.script.emplace(e.frame, e.event);
  }
  if (!state.audio.Open(options.wav_path, options.trace_path, error)) {
    std::cerr << error << "\n";
    std::exit(2);
  }
  // A frame callback may end the run with exit(); the files are completed
  // on that way out too.
  std::atexit(FinishAtExit);

  StartLogger();
  StoreArguments(CurrentEngine(), options.arguments);
  RunEngineThread(1920, 1080);
  Finish();
  StopLogger();
  HostExitProcess(0);
}

int64_t CurrentFrame() { return State().frame; }
void AppendFrameSamples(const int16_t* samples, size_t count) {
  State().frame_samples.insert(State().frame_samples.end(), samples, samples + count);
}

}  // namespace headless

// ---- The seam ---------------------------------------------------------------

int64_t HostTickCount() { return headless::State().ticks; }
int64_t HostTickFrequency() { return headless::kTicksPerSecond; }

void HostSleep(double seconds) {
  headless::HeadlessState& state = headless::State();
  if (!(seconds > 0)) return;
  // The seed was checked against the run's length; a game that still sleeps
  // the clock past its end stops here rather than wrapping it around.
  const double step = seconds * headless::kTicksPerSecond + 0.5;
  if (!(step < 9e18) || static_cast<int64_t>(step) > std::numeric_limits<int64_t>::max() - state.ticks) {
    FatalError("Error in the headless host. The virtual clock has run out: it counts nanoseconds from the seed "
               "and would overflow. Use a smaller --seed.");
  }
  state.ticks += static_cast<int64_t>(step);
  state.audio.MixUntil(state.ticks - state.start_ticks);
}

void HostShowFatalMessage(const char* text) { std::cerr << "Velkor Engine: " << text << "\n"; }

[[noreturn]] void HostExitProcess(int code) {
  code = headless::ExitCodeAfterFinish(code);
  std::fflush(nullptr);
  std::_Exit(code);
}

std::string HostLastSystemErrorText() {
  const int error = errno;
  return error == 0 ? std::string() : std::string(std::strerror(error));
}

void* HostGetGlCoreFunction(const char* name) { return NullGlFunction(name); }
void* HostGetGlExtensionFunction(const char* name) { return NullGlFunction(name); }
void HostSetVSync() {}

bool HostSwapBuffers() {
  headless::HeadlessState& state = headless::State();
  const int64_t frame = state.frame;
  headless::SaveFrame(frame);
  if (state.options.on_frame) {
    for (const headless::KeyEvent& key : state.options.on_frame(frame, state.frame_samples)) headless::QueueKey(key);
  }
  state.frame_samples.clear();
  auto [begin, end] = state.script.equal_range(frame);
  for (auto it = begin; it != end; ++it) headless::QueueKey(it->second);
  state.frame = frame + 1;
  if (state.options.frame_limit > 0 && state.frame >= state.options.frame_limit) {
    headless::Finish();
    StopLogger();
    HostExitProcess(0);
  }
  return true;
}

bool HostPollWindowSize(int32_t*, int32_t*) { return false; }

// No mixer thread runs here; the clock steps the mixer itself.
std::unique_ptr<AudioDevice> HostCreateAudioDevice() { return std::make_unique<NullAudioDevice>(); }

}  // namespace velkor
