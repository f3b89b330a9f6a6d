// Counts the page reads: frames presented and the engine thread's time awake
// (not sleeping) between them.
#include <emscripten/emscripten.h>

#include <atomic>
#include <cstdint>

#include "engine/host.h"
#include "engine/hosts/web/web_host.h"

namespace velkor {

namespace {

std::atomic<int64_t> g_frames_presented{0};
std::atomic<int64_t> g_engine_awake_ns{0};
// Engine thread only: when the last frame was presented, and the sleep since.
int64_t g_last_present_ns = 0;
int64_t g_slept_since_present_ns = 0;

}  // namespace

void CountPresentedFrame() {
  const int64_t now = HostTickCount();  // nanoseconds on this host
  if (g_last_present_ns != 0) {
    g_engine_awake_ns.fetch_add(now - g_last_present_ns - g_slept_since_present_ns, std::memory_order_relaxed);
  }
  g_last_present_ns = now;
  g_slept_since_present_ns = 0;
  g_frames_presented.fetch_add(1, std::memory_order_relaxed);
}

void CountSleep(double seconds) { g_slept_since_present_ns += static_cast<int64_t>(seconds * 1e9); }

}  // namespace velkor

extern "C" {

EMSCRIPTEN_KEEPALIVE double velkor_web_frames_presented() {
  return static_cast<double>(velkor::g_frames_presented.load(std::memory_order_relaxed));
}

EMSCRIPTEN_KEEPALIVE double velkor_web_engine_busy_seconds() {
  return static_cast<double>(velkor::g_engine_awake_ns.load(std::memory_order_relaxed)) * 1e-9;
}

}
