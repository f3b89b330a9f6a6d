// The host seam: everything the portable core asks of the platform it runs on.
//
// Four hosts implement it: Win32 (the shipping target), SDL2 (Linux), the web
// host (WebAssembly in a browser) and the headless host (virtual clock,
// scripted input, files out). Unit tests link a fifth, small test host, and
// the fuzz targets a sixth (fuzz/support/fuzz_host). No other file of the core
// talks to the OS.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace velkor {

// ---- Clock ---------------------------------------------------------------
// A monotonic tick counter and its ticks per second (QueryPerformanceCounter
// and QueryPerformanceFrequency on Windows).
int64_t HostTickCount();
int64_t HostTickFrequency();

// Sleeps `seconds` on the host's steady clock (until the deadline, sleeping
// again after an early wake-up). The headless host advances its virtual clock
// by exactly that amount instead, mixing the audio that the time needs.
void HostSleep(double seconds);

// ---- Fatal path ------------------------------------------------------------
// Shows `text` modally with the caption "Velkor Engine" and the error icon and
// returns once the user dismissed it.
void HostShowFatalMessage(const char* text);
// Ends the process at once with `code`, wherever the other threads are.
[[noreturn]] void HostExitProcess(int code);
// The system's text for the calling thread's last error code (FormatMessageA
// of GetLastError on Windows), or "" when there is none. Read it first thing:
// any later call may change the code.
std::string HostLastSystemErrorText();

// ---- OpenGL ----------------------------------------------------------------
// Entry point of an OpenGL 1.1 function (opengl32's exports on Windows).
void* HostGetGlCoreFunction(const char* name);
// Entry point of a later function loaded by name (wglGetProcAddress on
// Windows). Only null means missing.
void* HostGetGlExtensionFunction(const char* name);
// Requests vertical sync (swap interval 1) where the platform offers it; the
// host reports its own fatal errors.
void HostSetVSync();
// Presents the back buffer of the current GL surface; false on failure, with
// the system error left for HostLastSystemErrorText.
bool HostSwapBuffers();
// The window-size follow-up after each swap: when the window's client area
// differs from the size stored for the mouse handlers, the host resizes the GL
// surface, stores the new size and returns true with the surface's size in
// *width and *height. Returns false when nothing changed.
bool HostPollWindowSize(int32_t* width, int32_t* height);

// ---- Audio output ------------------------------------------------------------
struct AudioFormat {
  int32_t channels = 2;
  int32_t frames_per_second = 44100;
  int32_t bits_per_sample = 16;
};

// What an audio device's Open reports: opened, or a failure told in the
// host's own words, which the mixer's fatal error shows as they are.
struct AudioOpenResult {
  bool opened = true;
  std::string failure_text;
};
inline AudioOpenResult AudioOpened() { return {}; }
inline AudioOpenResult AudioOpenFailed(std::string text) { return {false, std::move(text)}; }

// A ring of equal buffers that the mixer fills in turn: wait until buffer i is
// done, write buffer i (in the device's own memory where it offers it), go on
// with i + 1. waveOut, an SDL audio callback and a
// WAV file all fit behind it.
class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
  // Opens the device for `buffer_count` buffers of `buffer_bytes` bytes; every
  // buffer starts out done. A failure carries the fatal text.
  virtual AudioOpenResult Open(const AudioFormat& format, int buffer_count, int buffer_bytes) = 0;
  // Blocks until buffer `index` has been played and may be written again.
  virtual void WaitUntilDone(int index) = 0;
  // Where the mixer writes buffer `index`, between WaitUntilDone(index) and
  // Write(index, ...): a device that plays from a ring of its own hands out
  // that buffer, so nothing is copied. Null (the default): the mixer writes
  // into a ring of its own.
  virtual int16_t* BufferToWrite(int /*index*/) { return nullptr; }
  // Queues buffer `index`: buffer_bytes of interleaved 16-bit samples, at
  // BufferToWrite(index) when the device handed one out. The mixer leaves
  // `samples` untouched until WaitUntilDone(index) returns again, so a device
  // may play straight from it.
  virtual void Write(int index, const int16_t* samples) = 0;
  // Waits for queued buffers as the device needs, then releases it.
  virtual void Close() = 0;
  // Underruns: the times the device needed a buffer that was not ready and
  // played silence instead. Any thread may read the count.
  int64_t Underruns() const { return underruns_.load(std::memory_order_relaxed); }
  // Said after the count in the log when the count cannot be the whole story
  // (a sound server that plays silence of its own when it runs dry); empty
  // when the count sees every gap. A string that lives as long as the program.
  virtual const char* UnderrunCountScope() const { return ""; }

 protected:
  void CountUnderrun() { underruns_.fetch_add(1, std::memory_order_relaxed); }

 private:
  std::atomic<int64_t> underruns_{0};
};

// The device the mixer thread plays into.
std::unique_ptr<AudioDevice> HostCreateAudioDevice();

}  // namespace velkor
