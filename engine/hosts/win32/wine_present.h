// Where the engine thread presents its frames when the process runs under
// wine. Engine thread, once, after the context is current on the inner window.
#pragma once

#include <windows.h>

namespace velkor {

// True when ntdll is wine's (it exports wine_get_version).
bool RunningUnderWine();

// Under wine a GL picture drawn on a child window is kept in an off-screen X
// window and never reaches the screen (see docs/packaging.md), so the
// context is made current on the outer window as well, with the inner
// window's pixel format, and every frame goes to the outer window, which the
// inner one covers exactly. Returns that window's device context, or null
// (and logs why) when the outer window cannot take the context: the frames
// then stay on the inner window.
HDC PresentOnOuterWindowUnderWine(HWND outer_window, HDC inner_dc, HGLRC context);

}  // namespace velkor
