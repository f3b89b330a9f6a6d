// WGL side of the seam: GL entry points, vertical sync, buffer swap and the
// window-size follow-up after each swap (engine thread).
#include <windows.h>

#include <cstring>

#include "engine/core/fatal.h"
#include "engine/host.h"
#include "engine/hosts/common/window_size.h"
#include "engine/hosts/win32/main_window.h"
#include "engine/hosts/win32/wine_present.h"

namespace velkor {

void* HostGetGlCoreFunction(const char* name) {
  HMODULE opengl = GetModuleHandleA("opengl32.dll");
  if (opengl == nullptr) opengl = LoadLibraryA("opengl32.dll");
  if (opengl == nullptr) return nullptr;
  return reinterpret_cast<void*>(GetProcAddress(opengl, name));
}

void* HostGetGlExtensionFunction(const char* name) {
  return reinterpret_cast<void*>(wglGetProcAddress(name));
}

void HostSetVSync() {
  using GetExtensionsString = const char*(WINAPI*)();
  using SwapInterval = BOOL(WINAPI*)(int);
  const auto get_extensions = reinterpret_cast<GetExtensionsString>(
      reinterpret_cast<void*>(wglGetProcAddress("wglGetExtensionsStringEXT")));
  if (get_extensions == nullptr) return;
  const char* extensions = get_extensions();
  // Without the extension the driver's own swap interval stays.
  if (extensions == nullptr || std::strstr(extensions, "WGL_EXT_swap_control") == nullptr) return;
  const auto swap_interval = reinterpret_cast<SwapInterval>(
      reinterpret_cast<void*>(wglGetProcAddress("wglSwapIntervalEXT")));
  if (swap_interval == nullptr) {
    FatalErrorWithSystemMessage("Error in wglGetProcAddress(\"wglSwapIntervalEXT\"): ");
  }
  if (swap_interval(1) == 0) FatalErrorWithSystemMessage("Error in SetVSync: ");
}

bool HostSwapBuffers() {
  RestHereIfAskedBeforeExit();
  if (SwapBuffers(wglGetCurrentDC())) return true;
  // Closing the window destroys the GL surface under the engine thread; the
  // main thread is ending the process with exit code 0, so a failed swap
  // then is no error: wait here for the end instead of reporting one.
  if (g_main_window_closing.load()) RestForGood();
  return false;
}

bool HostPollWindowSize(int32_t* width, int32_t* height) {
  RECT outer_client{};
  GetClientRect(g_main_window.outer, &outer_client);
  const int32_t client_width = outer_client.right - outer_client.left;
  const int32_t client_height = outer_client.bottom - outer_client.top;
  const bool followed = FollowWindowSize(client_width, client_height, [&] {
    SetWindowPos(g_main_window.inner, nullptr, 0, 0, client_width, client_height, SWP_NOZORDER);
  });
  if (!followed) return false;
  RECT inner_client{};
  GetClientRect(g_main_window.inner, &inner_client);
  *width = inner_client.right;
  *height = inner_client.bottom;
  return true;
}

}  // namespace velkor
