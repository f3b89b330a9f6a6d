// WebGL 2 behind the engine's GL table. The engine thread owns its context,
// made on an OffscreenCanvas, so its GL calls run where they are made. A
// thread that never returns to its event loop cannot have a canvas presented
// by the browser, nor can it hand frames over as ImageBitmaps: chromium gives
// back the memory of one taken from an OffscreenCanvas and sent away only once
// the thread that took it runs its event loop, so every frame stayed in memory
// (web/test/bitmap_leak/ shows it). Each
// swap therefore reads the frame's pixels into one of two buffers in the
// shared memory, and the page copies them onto the visible canvas.
#include <emscripten/emscripten.h>
#include <emscripten/html5_webgl.h>

#include <pthread.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/fatal.h"
#include "engine/gl/gl_functions.h"
#include "engine/host.h"
#include "engine/hosts/common/window_input.h"
#include "engine/hosts/web/same_bytes.h"
#include "engine/hosts/common/window_size.h"
#include "engine/hosts/web/web_host.h"
#include "engine/core/log.h"

extern "C" {
// From velkor_web_library.js.
int velkor_web_create_gl_context(int32_t width, int32_t height);
void velkor_web_resize_gl_canvas(int32_t width, int32_t height);
int velkor_web_read_frame(uint8_t* pixels, int32_t width, int32_t height);
void velkor_web_send_frame(const uint8_t* pixels, int32_t width, int32_t height);
void velkor_web_receive_frames(pthread_t thread, const int32_t* shown_counter);
}

namespace velkor {

std::atomic<int32_t> g_web_canvas_width{0};
std::atomic<int32_t> g_web_canvas_height{0};

namespace {

// Frames sent to the page, and shown by it (counted on the browser's main
// thread). A page that falls behind gets no more until it catches up, so
// frames never pile up in memory.
int32_t g_frames_sent = 0;
std::atomic<int32_t> g_frames_shown{0};
constexpr int32_t kMaxFramesInFlight = 2;
// One buffer per frame in flight (RGBA, bottom row first, as GL reads them):
// frame n goes into buffer n % 2, which the page has finished with because
// frame n - 2 was shown.
std::vector<uint8_t> g_frame_pixels[kMaxFramesInFlight];
// Set at the first swap; an error found later turns the checks back to each
// call for good.
bool g_checks_once_a_frame = false;

}  // namespace

void CreateWebGlContext(int32_t width, int32_t height) {
  if (velkor_web_create_gl_context(width, height) <= 0) {
    FatalError("Can't show the game's picture: this browser gives no WebGL 2 on an OffscreenCanvas. "
               "Use a browser that offers WebGL 2, with its hardware acceleration on.");
  }
  StoreWindowSize(width, height);
  velkor_web_receive_frames(pthread_self(), reinterpret_cast<const int32_t*>(&g_frames_shown));
}

// Every name the engine asks for, OpenGL 1.1 ones included, is a WebGL 2
// function of the calling thread's current context; the texture calls go
// through the upload filter first.
void* HostGetGlCoreFunction(const char* name) {
  if (void* filtered = FilteredTextureCall(name)) return filtered;
  return emscripten_webgl_get_proc_address(name);
}

void* HostGetGlExtensionFunction(const char* name) { return HostGetGlCoreFunction(name); }

// The page shows frames as they come; the browser composites at the
// display's rate by itself.
void HostSetVSync() {}

bool HostSwapBuffers() {
  // Each glGetError is a round trip to the browser's GPU process. Start-up,
  // up to the first frame, is checked call by call (a shader or texture error
  // there names its call, before any fatal stop it leads to); from then on
  // GL's error is read once a frame, here, before the frame's pixels.
  GlCheckFrame();
  if (!g_checks_once_a_frame) {
    g_checks_once_a_frame = true;
    SetGlCheckTiming(GlCheckTiming::kOnceAFrame);
  }
  CountPresentedFrame();
  if (g_frames_sent - g_frames_shown.load(std::memory_order_acquire) >= kMaxFramesInFlight) return true;
  const int32_t width = StoredWindowWidth();
  const int32_t height = StoredWindowHeight();
  std::vector<uint8_t>& pixels = g_frame_pixels[g_frames_sent % kMaxFramesInFlight];
  pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  if (velkor_web_read_frame(pixels.data(), width, height) == 0) {
    SetWebLastError("The frame could not be read.");
    return false;
  }
  // The page still shows the last frame sent: the same pixels again need
  // neither its copy nor a repaint of the canvas (play is a black screen).
  const std::vector<uint8_t>& last_sent = g_frame_pixels[(g_frames_sent + 1) % kMaxFramesInFlight];
  if (g_frames_sent > 0 && last_sent.size() == pixels.size() &&
      SameBytes(last_sent.data(), pixels.data(), pixels.size())) {
    return true;
  }
  velkor_web_send_frame(pixels.data(), width, height);
  ++g_frames_sent;
  return true;
}

bool HostPollWindowSize(int32_t* width, int32_t* height) {
  const int32_t canvas_width = g_web_canvas_width.load(std::memory_order_relaxed);
  const int32_t canvas_height = g_web_canvas_height.load(std::memory_order_relaxed);
  if (!FollowWindowSize(canvas_width, canvas_height,
                        [&] { velkor_web_resize_gl_canvas(canvas_width, canvas_height); })) {
    return false;
  }
  *width = canvas_width;
  *height = canvas_height;
  return true;
}

}  // namespace velkor

extern "C" EMSCRIPTEN_KEEPALIVE void velkor_web_set_canvas_size(int32_t width, int32_t height) {
  velkor::g_web_canvas_width.store(width, std::memory_order_relaxed);
  velkor::g_web_canvas_height.store(height, std::memory_order_relaxed);
}
