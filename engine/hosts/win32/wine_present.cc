// Presenting on the outer window under wine (see wine_present.h).
#include "engine/hosts/win32/wine_present.h"

#include "engine/core/log.h"

namespace velkor {

bool RunningUnderWine() {
  const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

HDC PresentOnOuterWindowUnderWine(HWND outer_window, HDC inner_dc, HGLRC context) {
  const HDC outer_dc = GetDC(outer_window);
  if (outer_dc == nullptr) {
    Log("Under wine: no device context for the outer window; frames go to the inner window.");
    return nullptr;
  }
  const int format = GetPixelFormat(inner_dc);
  PIXELFORMATDESCRIPTOR descriptor{};
  if (format == 0 || DescribePixelFormat(inner_dc, format, sizeof(descriptor), &descriptor) == 0 ||
      !SetPixelFormat(outer_dc, format, &descriptor) || !wglMakeCurrent(outer_dc, context)) {
    ReleaseDC(outer_window, outer_dc);
    wglMakeCurrent(inner_dc, context);
    Log("Under wine: the outer window cannot take the GL context; frames go to the inner window.");
    return nullptr;
  }
  Log("Under wine: frames are presented on the outer window.");
  return outer_dc;
}

}  // namespace velkor
