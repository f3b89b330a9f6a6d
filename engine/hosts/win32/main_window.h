// The outer window (keyboard, close, fullscreen) and the inner child window
// that carries the GL surface and receives the mouse. Main thread.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>

namespace velkor {

struct MainWindow {
  HWND outer = nullptr;
  HWND inner = nullptr;
  int32_t screen_width = 0;
  int32_t screen_height = 0;
};

// Written once by CreateMainWindow, before the engine thread starts.
extern MainWindow g_main_window;
// Set when the outer window is being destroyed (before its child goes): the
// process is ending, and the engine thread's next swap may find no window.
extern std::atomic<bool> g_main_window_closing;
// Set before a fatal error's message box shows: closing the window while it
// is open still ends the process with 1, not with the close's 0.
extern std::atomic<bool> g_fatal_error_shown;

bool CreateMainWindow(HINSTANCE instance);
LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT CALLBACK InnerWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

}  // namespace velkor
