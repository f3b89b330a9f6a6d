// SDL side of the GL seam: entry points, vertical sync, buffer swap and the
// window-size follow-up after each swap (engine thread).
#include <SDL.h>

#include "engine/host.h"
#include "engine/hosts/common/window_input.h"
#include "engine/hosts/sdl2/sdl_window.h"
#include "engine/core/log.h"

namespace velkor {

void* HostGetGlCoreFunction(const char* name) { return SDL_GL_GetProcAddress(name); }

void* HostGetGlExtensionFunction(const char* name) { return SDL_GL_GetProcAddress(name); }

// Without swap control the driver's own swap interval stays, as on Windows
// without WGL_EXT_swap_control.
void HostSetVSync() {
  if (SDL_GL_SetSwapInterval(1) != 0) {
    *LogStream() << "SDL_GL_SetSwapInterval(1) failed: " << SDL_GetError();
  }
}

bool HostSwapBuffers() {
  SDL_GL_SwapWindow(g_sdl_window);
  return true;
}

bool HostPollWindowSize(int32_t* width, int32_t* height) {
  int drawable_width = 0, drawable_height = 0;
  SDL_GL_GetDrawableSize(g_sdl_window, &drawable_width, &drawable_height);
  if (!ShouldFollowWindowSize(drawable_width, drawable_height,
                              g_stored_window_width.load(std::memory_order_relaxed),
                              g_stored_window_height.load(std::memory_order_relaxed))) {
    return false;
  }
  g_stored_window_width.store(drawable_width, std::memory_order_relaxed);
  g_stored_window_height.store(drawable_height, std::memory_order_relaxed);
  *width = drawable_width;
  *height = drawable_height;
  return true;
}

}  // namespace velkor
