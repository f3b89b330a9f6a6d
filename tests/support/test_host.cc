// The host seam for unit tests: no window, no GL, no sound card; everything a
// test may want to see or steer is reachable through test_host.h.
#include "support/test_host.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <random>
#include <sstream>
#include <thread>

#include "engine/sound/null_audio_device.h"

namespace velkor {
namespace {

// Replaces the platform layer with one shared record. The setters in velkor::test write it and the
// Host functions read it, while recorded messages, slept time and call counts flow back to the
// test. Strings, lookups, the audio factory, the pending size and the slept total are guarded by
// mutex_; the clock, the swap result and the counters are atomics used without it. Plugged-in
// functions are copied under the lock and called after its release, so they may call back into the
// host without deadlocking. Settings last until ResetTestHost, so tests sharing a process affect
// each other unless it runs between them.
struct TestHostState {
  std::mutex mutex_;
  std::vector<std::string> fatal_messages_;
  std::string last_system_error_;
  test::GlLookup core_lookup_;
  test::GlLookup extension_lookup_;
  test::AudioDeviceFactory audio_factory_;
  bool has_pending_size_ = false;
  int32_t pending_width_ = 0;
  int32_t pending_height_ = 0;
  double slept_seconds_ = 0;

  // Each value is atomic by itself but not as a group, so the order in which the clock fields are
  // stored matters.
  std::atomic<bool> manual_clock_{false};
  std::atomic<int64_t> ticks_{0};
  std::atomic<int64_t> frequency_{10000000};
  std::atomic<bool> swap_result_{true};
  std::atomic<int> swap_count_{0};
  std::atomic<int> vsync_count_{0};
  std::atomic<int> poll_count_{0};
};

// Never destroyed: death-test children and detached threads may still call in.
TestHostState& State() {
  // Initialisation of a local static is thread-safe, so the first call may come from any thread.
  static TestHostState* state = new TestHostState;
  return *state;
}

int64_t RealNanoseconds() {
  // The steady clock never runs backwards, but its starting point is unspecified: only differences
  // between two readings mean anything.
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

int64_t HostTickCount() {
  TestHostState& state = State();
  return state.manual_clock_ ? state.ticks_.load() : RealNanoseconds();
}

int64_t HostTickFrequency() {
  TestHostState& state = State();
  // The real clock counts nanoseconds, hence a billion ticks per second; this must stay in step
  // with RealNanoseconds.
  return state.manual_clock_ ? state.frequency_.load() : 1000000000;
}

void HostSleep(double seconds) {
  TestHostState& state = State();
  {
    // The request is recorded in both clock modes. The lock ends with this block so that a real
    // sleep does not hold up other threads.
    std::lock_guard<std::mutex> lock(state.mutex_);
    state.slept_seconds_ += seconds;
  }
  // Under the manual clock nothing blocks: at the default frequency, a sleep of 0.25 adds 2500000
  // ticks and returns at once.
  if (state.manual_clock_) {
    test::AdvanceSeconds(seconds);
    return;
  }
  // Written as a negation so that NaN returns here too, along with zero and negative times.
  if (!(seconds > 0)) return;
  // The loop below checks the clock again after every wake-up, so an early one cannot end the
  // sleep before the deadline.
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                            std::chrono::duration<double>(seconds));
  while (std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_until(deadline);
}

void HostShowFatalMessage(const char* text) {
  TestHostState& state = State();
  {
    std::lock_guard<std::mutex> lock(state.mutex_);
    state.fatal_messages_.emplace_back(text ? text : "");
  }
  std::fprintf(stderr, "Velkor Engine: %s\n", text ? text : "");
  std::fflush(stderr);
}

void HostExitProcess(int code) {
  // _Exit runs no atexit handlers or static destructors and need not flush streams, so buffered
  // output is written out first.
  std::fflush(nullptr);
  std::_Exit(code);
}

std::string HostLastSystemErrorText() {
  TestHostState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex_);
  return state.last_system_error_;
}

void* HostGetGlCoreFunction(const char* name) {
  TestHostState& state = State();
  test::GlLookup lookup;
  {
    std::lock_guard<std::mutex> lock(state.mutex_);
    lookup = state.core_lookup_;
  }
  // Calling an empty std::function would throw, so an unset lookup is answered with null instead.
  return lookup ? lookup(name) : nullptr;
}

void* HostGetGlExtensionFunction(const char* name) {
  TestHostState& state = State();
  test::GlLookup lookup;
  {
    std::lock_guard<std::mutex> lock(state.mutex_);
    lookup = state.extension_lookup_;
  }
  return lookup ? lookup(name) : nullptr;
}

void HostSetVSync() { ++State().vsync_count_; }

bool HostSwapBuffers() {
  TestHostState& state = State();
  // Counted even when the test has set the swap to fail.
  ++state.swap_count_;
  return state.swap_result_;
}

bool HostPollWindowSize(int32_t* width, int32_t* height) {
  TestHostState& state = State();
  ++state.poll_count_;
  std::lock_guard<std::mutex> lock(state.mutex_);
  if (!state.has_pending_size_) return false;
  // Clearing the flag makes the size a one-time report. When nothing is pending, the outputs are
  // left untouched.
  state.has_pending_size_ = false;
  *width = state.pending_width_;
  *height = state.pending_height_;
  return true;
}

std::unique_ptr<AudioDevice> HostCreateAudioDevice() {
  TestHostState& state = State();
  test::AudioDeviceFactory factory;
  {
    std::lock_guard<std::mutex> lock(state.mutex_);
    factory = state.audio_factory_;
  }
  // A factory's result is passed on as it is, even if null; the null device is used only when no
  // factory is set.
  if (factory) return factory();
  return std::make_unique<NullAudioDevice>();
}

namespace test {

std::vector<std::string> FatalMessages() {
  TestHostState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex_);
  return state.fatal_messages_;
}

void ClearFatalMessages() {
  TestHostState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex_);
  state.fatal_messages_.clear();
}

void UseManualClock(int64_t ticks, int64_t frequency) {
  TestHostState& state = State();
  state.ticks_ = ticks;
  state.frequency_ = frequency;
  // Stored last, so a thread that sees the switch from the real clock also sees the new ticks and
  // frequency.
  state.manual_clock_ = true;
}

void UseRealClock() { State().manual_clock_ = false; }

bool IsManualClock() { return State().manual_clock_; }

void SetTicks(int64_t ticks) { State().ticks_ = ticks; }

void AdvanceTicks(int64_t delta) { State().ticks_ += delta; }

void AdvanceSeconds(double seconds) {
  TestHostState& state = State();
  // Rounds to the nearest tick rather than truncating: 1/60 of a second at 10000000 ticks per
  // second is 166666.67, which becomes 166667.
  AdvanceTicks(static_cast<int64_t>(std::llround(seconds * static_cast<double>(state.frequency_.load()))));
}

double SleptSeconds() {
  TestHostState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex_);
  return state.slept_seconds_;
}

void SetLastSystemErrorText(std::string text) {
  TestHostState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex_);
  state.last_system_error_ = std::move(text);
}

void SetGlLookup(GlLookup core_fn, GlLookup extension_fn) {
  TestHostState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex_);
  state.core_lookup_ = std::move(core_fn);
  state.extension_lookup_ = std::move(extension_fn);
}

void SetSwapResult(bool result) { State().swap_result_ = result; }
int SwapCount() { return State().swap_count_; }
int VSyncCount() { return State().vsync_count_; }

// Only one size is held, so a second call before the next poll replaces the first.
void SetPendingWindowSize(int32_t width, int32_t height) {
  TestHostState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex_);
  state.has_pending_size_ = true;
  state.pending_width_ = width;
  state.pending_height_ = height;
}

int PollWindowSizeCount() { return State().poll_count_; }

void SetAudioDeviceFactory(AudioDeviceFactory factory) {
  TestHostState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex_);
  state.audio_factory_ = std::move(factory);
}

void ResetTestHost() {
  TestHostState& state = State();
  {
    std::lock_guard<std::mutex> lock(state.mutex_);
    state.fatal_messages_.clear();
    state.last_system_error_.clear();
    state.core_lookup_ = nullptr;
    state.extension_lookup_ = nullptr;
    state.audio_factory_ = nullptr;
    // The width and height can keep old values, since they are read only while this flag is set.
    state.has_pending_size_ = false;
    state.slept_seconds_ = 0;
  }
  // Manual mode goes off before the ticks are zeroed, so a clock read that starts after this gets
  // real time, not a zeroed counter.
  state.manual_clock_ = false;
  state.ticks_ = 0;
  state.frequency_ = 10000000;
  state.swap_result_ = true;
  state.swap_count_ = 0;
  state.vsync_count_ = 0;
  state.poll_count_ = 0;
}

TempDirectory::TempDirectory(bool enter) {
  std::random_device seed;
  std::mt19937_64 random(seed());
  const std::filesystem::path root = std::filesystem::temp_directory_path();
  for (;;) {
    std::ostringstream name;
    name << "velkor_test_" << std::hex << random();
    path_ = root / name.str();
    // create_directory returns false if the name already exists, and the loop then draws another.
    // Other failures throw, so they cannot loop forever.
    if (std::filesystem::create_directory(path_)) break;
  }
  if (enter) {
    // Saved before the change, because the destructor needs it to go back.
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
    entered_ = true;
  }
}

TempDirectory::~TempDirectory() {
  std::error_code error;
  // Leaves the directory before deleting it, as some systems refuse to remove the current
  // directory. The error_code overloads report failure without throwing, which a destructor must
  // not do.
  if (entered_) std::filesystem::current_path(previous_, error);
  std::filesystem::remove_all(path_, error);
}

std::string TempDirectory::File(const std::string& name) const { return (path_ / name).string(); }

std::string ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream contents;
  // A file that failed to open supplies no characters, so the result stays empty. Binary mode
  // keeps line endings as stored.
  contents << file.rdbuf();
  return contents.str();
}

void WriteWholeFile(const std::filesystem::path& path, const std::string& contents) {
  // Old contents are dropped. The parent directory must already exist, as ofstream does not create
  // it.
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(contents.data(), static_cast<std::streamsize>(contents.size()));
}

}  // namespace test
}  // namespace velkor
