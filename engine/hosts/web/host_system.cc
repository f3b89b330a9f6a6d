// Clock, sleeping and the fatal path's platform half.
#include <emscripten/emscripten.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "engine/host.h"
#include "engine/hosts/web/web_host.h"

extern "C" {
// From velkor_web_library.js: the page shows the text; the process ends.
void velkor_web_show_fatal(const char* text);
}

namespace velkor {

namespace {

int64_t NowNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

int64_t HostTickCount() { return NowNanoseconds(); }

int64_t HostTickFrequency() { return 1'000'000'000; }

// A pthread may block: the engine thread sleeps on its steady clock as on the
// desktop hosts.
void HostSleep(double seconds) {
  if (!(seconds > 0)) return;
  const auto start = std::chrono::steady_clock::now();
  const auto deadline = start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                    std::chrono::duration<double>(seconds));
  std::this_thread::sleep_until(deadline);
  CountSleep(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
}

// The browser console always; the page shows it too, where a screen reader
// reads it out. Nothing waits for a dismissal: the process ends next.
void HostShowFatalMessage(const char* text) {
  std::fprintf(stderr, "Velkor Engine: %s\n", text);
  std::fflush(stderr);
  velkor_web_show_fatal(text);
}

void HostExitProcess(int code) {
  // Ends every thread, from whichever thread asks.
  emscripten_force_exit(code);
  for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}

namespace {
thread_local std::string g_last_error;
}  // namespace

void SetWebLastError(const char* text) { g_last_error = text; }

std::string HostLastSystemErrorText() { return g_last_error; }

}  // namespace velkor
