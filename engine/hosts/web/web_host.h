// The web host's state shared by its files.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace velkor {

// The page's visible canvas, as an Emscripten target selector.
inline constexpr const char* kWebCanvasTarget = "#canvas";

// The visible canvas's size in device pixels as the page last laid it out:
// written on the browser's main thread (velkor_web_set_canvas_size), read by
// the engine thread after each swap. 0 until the page first reports it.
extern std::atomic<int32_t> g_web_canvas_width;
extern std::atomic<int32_t> g_web_canvas_height;
// The size the engine draws at, which the mouse handlers divide by, is the
// stored window size (engine/hosts/common/window_size.h).

// Creates the engine thread's WebGL 2 context at the given size, current on
// the calling thread, and has the page show its frames; fatal on failure,
// in the browser's terms.
void CreateWebGlContext(int32_t width, int32_t height);

// The web host's own entry for a texture call of the GL table (see
// filtered_uploads.cc), or null for a name it leaves to WebGL.
void* FilteredTextureCall(const char* name);

// Registers the key and mouse handlers; they run on the browser's main thread
// and queue engine events.
void RegisterWebInput();

// The text HostLastSystemErrorText gives on the calling thread.
void SetWebLastError(const char* text);

// Counts for the page (engine thread only): frames presented and time slept.
void CountPresentedFrame();
void CountSleep(double seconds);

}  // namespace velkor

// Called by the page (JavaScript) on the browser's main thread.
extern "C" {
void velkor_web_set_canvas_size(int32_t width, int32_t height);
// Frames presented, and seconds the engine thread spent not sleeping, since start.
double velkor_web_frames_presented();
double velkor_web_engine_busy_seconds();
}
