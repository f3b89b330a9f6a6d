// Presenting on the outer window under wine (see wine_present.h).
#include "engine/hosts/win32/wine_present.h"

#include <atomic>

#include "engine/core/log.h"
#include "engine/sound/sound_mixer.h"

namespace velkor {

namespace {

// Manual-reset, made by whichever thread asks first (a static's start is
// thread-safe).
HANDLE GlSetUpEvent() {
  // A failed creation leaves null here for good, hence the null tests at the uses. Manual reset
  // keeps the signal, so a set that comes before the wait is not lost.
  static const HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  return event;
}

// Zero until GlSetUpDone runs; no thread has the id 0.
std::atomic<DWORD> g_engine_thread_id{0};
// Never cleared: once it is set, the engine thread parks at its next swap.
std::atomic<bool> g_rest_asked{false};

// Manual-reset: set by the engine thread once it rests.
HANDLE RestingEvent() {
  static const HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  return event;
}

// Manual-reset: set once the mixer has closed its waveOut device.
HANDLE WaveOutClosedEvent() {
  static const HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  return event;
}

void RestEngineThreadBeforeExit(DWORD milliseconds) {
  const DWORD engine_thread = g_engine_thread_id.load();
  // The engine thread can get here itself through HostExitProcess; waiting for its own rest would
  // only use up the timeout.
  if (engine_thread == 0 || engine_thread == GetCurrentThreadId() || RestingEvent() == nullptr) return;
  g_rest_asked.store(true);
  WaitForSingleObject(RestingEvent(), milliseconds);
}

void WaitForWaveOutClosed(DWORD milliseconds) {
  if (WaveOutClosedEvent() != nullptr) WaitForSingleObject(WaveOutClosedEvent(), milliseconds);
}

}  // namespace

void BeforeProcessEndsUnderWine() {
  // The engine thread is parked first, so it makes no GL calls while the process ends. The logger
  // stops last, so the steps before it can still log.
  RestEngineThreadBeforeExit(1000);
  StopSoundMixer();
  // Takes the full half second if no waveOut device was ever closed, since only AfterWaveOutClosed
  // sets the event.
  WaitForWaveOutClosed(500);
  StopLogger();
  // The logger's thread, just joined, may still be in its clean-up.
  Sleep(50);
}

void AfterWaveOutClosed() {
  // Must precede the endless sleep below, or the exiting thread would wait in vain. Under wine the
  // device's Close never returns to its caller.
  if (WaveOutClosedEvent() != nullptr) SetEvent(WaveOutClosedEvent());
  if (RunningUnderWine()) {
    for (;;) Sleep(INFINITE);
  }
}

void GlSetUpDone() {
  // Creates the event before the thread id is published.
  RestingEvent();
  g_engine_thread_id.store(GetCurrentThreadId());
  if (GlSetUpEvent() != nullptr) SetEvent(GlSetUpEvent());
}

void RestHereIfAskedBeforeExit() {
  // Relaxed is enough: the flag guards no other data, and seeing it late costs only another frame.
  if (g_rest_asked.load(std::memory_order_relaxed)) RestForGood();
}

void RestForGood() {
  if (RestingEvent() != nullptr) SetEvent(RestingEvent());
  for (;;) Sleep(INFINITE);
}

void WaitForGlSetUp(DWORD milliseconds) {
  if (GlSetUpEvent() == nullptr) return;
  // A timeout is only logged, so a slow set-up does not keep the message loop from starting.
  if (WaitForSingleObject(GlSetUpEvent(), milliseconds) != WAIT_OBJECT_0) {
    Log("Under wine: the GL set-up took longer than the wait for it; window messages go on.");
  }
}

bool RunningUnderWine() {
  // Wine's ntdll exports this function; the one in Windows does not.
  const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

HDC PresentOnOuterWindowUnderWine(HWND outer_window, HDC inner_dc, HGLRC context) {
  const HDC outer_dc = GetDC(outer_window);
  if (outer_dc == nullptr) {
    Log("Under wine: no device context for the outer window; frames go to the inner window.");
    return nullptr;
  }
  // A GL context can only be made current on a device context with a matching pixel format, so the
  // inner window's format is copied.
  const int format = GetPixelFormat(inner_dc);
  PIXELFORMATDESCRIPTOR descriptor{};
  if (format == 0 || DescribePixelFormat(inner_dc, format, sizeof(descriptor), &descriptor) == 0 ||
      !SetPixelFormat(outer_dc, format, &descriptor) || !wglMakeCurrent(outer_dc, context)) {
    ReleaseDC(outer_window, outer_dc);
    // The failed switch may have left no context current, so the inner window is bound again.
    wglMakeCurrent(inner_dc, context);
    Log("Under wine: the outer window cannot take the GL context; frames go to the inner window.");
    return nullptr;
  }
  Log("Under wine: frames are presented on the outer window.");
  // Not released, because it stays current: HostSwapBuffers swaps whatever wglGetCurrentDC
  // returns, which is now this one.
  return outer_dc;
}

}  // namespace velkor
