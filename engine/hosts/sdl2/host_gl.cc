// SDL side of the GL seam: entry points, vertical sync, buffer swap and the
// window-size follow-up after each swap (engine thread).
#include <SDL.h>

#include "engine/host.h"
#include "engine/hosts/common/window_size.h"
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
  // SDL's surface follows its window by itself.
  if (!FollowWindowSize(drawable_width, drawable_height, [] {})) return false;
  *width = drawable_width;
  *height = drawable_height;
  return true;
}

}  // namespace velkor
