// The Win32 outer and inner windows and their window procedures.
#include "engine/hosts/win32/main_window.h"

#include "engine/hosts/common/ansi_characters.h"
#include "engine/hosts/common/window_input.h"
#include "engine/hosts/common/window_size.h"
#include "engine/hosts/win32/fixed_texts.h"
#include "engine/hosts/win32/virtual_keys.h"
#include "engine/core/input.h"
#include "engine/core/keys.h"

namespace velkor {

// Creates the outer and inner windows and turns the messages sent to them into engine input
// events. The outer window's procedure takes keys, characters, Alt+Enter and destruction, the
// inner child's takes the mouse, and both feed QueueInputEvent. CreateMainWindow fills
// g_main_window last, once both handles exist; ToggleFullscreen and the engine thread's size
// polling read it from then on. Destroying the outer window raises g_main_window_closing and posts
// the quit message that ends the message loop.
MainWindow g_main_window;
std::atomic<bool> g_main_window_closing{false};
std::atomic<bool> g_fatal_error_shown{false};

namespace {

// False matches the framed style CreateMainWindow gives the outer window; only ToggleFullscreen
// changes it.
bool g_fullscreen = false;

// The repeat bit of the message is not passed on, so a held key queues a down event for each
// auto-repeated WM_KEYDOWN.
void TranslateVirtualKey(WPARAM virtual_key, bool down) {
  QueueInputEvent(MakeKeyEvent(VirtualKeyToEngineKey(static_cast<uint32_t>(virtual_key)), down));
}

// Lives across WM_CHAR messages because a double-byte character reaches an ANSI window as two of
// them, one byte each.
AnsiCharacterBytes g_character_bytes;

// The code page of the keyboard layout, in which an ANSI window's WM_CHAR
// comes (the system's ANSI code page when the layout names none).
UINT KeyboardCodePage() {
  // The low word of the layout handle is its language identifier: 0x04190419 gives 0x0419,
  // Russian, whose ANSI code page is 1251.
  const auto language = static_cast<LANGID>(reinterpret_cast<uintptr_t>(GetKeyboardLayout(0)) & 0xFFFF);
  UINT code_page = 0;
  // LOCALE_RETURN_NUMBER makes the call write a binary number instead of digits; the buffer size
  // is still counted in chars, here 4.
  const int got = GetLocaleInfoA(MAKELCID(language, SORT_DEFAULT), LOCALE_IDEFAULTANSICODEPAGE | LOCALE_RETURN_NUMBER,
                                 reinterpret_cast<LPSTR>(&code_page), sizeof(code_page) / sizeof(char));
  return got != 0 && code_page != 0 ? code_page : CP_ACP;
}

// The window is ANSI, so WM_CHAR holds a byte of the keyboard's code page (Ж
// on a Russian layout is 0xC6), not a UTF-16 unit.
void OnCharacter(WPARAM wparam) {
  // Looked up for every character, so a layout switch takes effect with the next one typed.
  const UINT code_page = KeyboardCodePage();
  const auto byte = static_cast<uint8_t>(wparam & 0xFF);
  char bytes[2];
  const int count = g_character_bytes.Take(byte, IsDBCSLeadByteEx(code_page, byte) != 0, bytes);
  if (count == 0) return;
  wchar_t units[2];
  // On code page 1251 the byte 0xC6 becomes the single unit U+0416. A failed conversion returns 0,
  // and the loop then queues nothing.
  const int unit_count = MultiByteToWideChar(code_page, 0, bytes, count, units, 2);
  for (int i = 0; i < unit_count; ++i) {
    if (IsIgnoredCharacter(static_cast<uint32_t>(units[i]))) continue;
    QueueInputEvent(MakeCharacterEvent(static_cast<char16_t>(units[i])));
  }
}

void OnMouse(int32_t key, LPARAM lparam, bool down) {
  QueueInputEvent(MakeMouseEvent(key, LowSigned16(lparam), HighSigned16(lparam), down,
                                 StoredWindowWidth(),
                                 StoredWindowHeight()));
}

// WM_MOUSEWHEEL gives screen coordinates, unlike the other mouse messages:
// they are taken back to the client area's (what ScreenToClient does for an
// unmirrored window such as this one).
void OnMouseWheel(HWND window, WPARAM wparam, LPARAM lparam) {
  // The client area's top-left corner in screen coordinates. With an origin of (100, 50), a wheel
  // message at (340, 250) lies at (240, 200) in the window.
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  // The high word of wparam is the signed wheel movement, 120 for one notch away from the user and
  // -120 for one towards them.
  QueueInputEvent(MakeMouseWheelEventAtScreenPoint(LowSigned16(lparam), HighSigned16(lparam), origin.x, origin.y,
                                                   HighSigned16(static_cast<int64_t>(wparam)),
                                                   StoredWindowWidth(),
                                                   StoredWindowHeight()));
}

void ToggleFullscreen() {
  const HWND outer = g_main_window.outer;
  g_fullscreen = !g_fullscreen;
  if (g_fullscreen) {
    // The new style lacks WS_MAXIMIZE, so the window no longer counts as maximized and
    // SW_SHOWMAXIMIZED below lays it out afresh, now without a frame.
    SetWindowLongPtrA(outer, GWL_STYLE, WS_POPUP | WS_VISIBLE);
    ShowWindow(outer, SW_RESTORE);
    // SWP_FRAMECHANGED makes the style change take effect on the frame. SWP_NOSIZE ignores the
    // zero sizes, and without SWP_NOZORDER the null handle means HWND_TOP, which raises the
    // window.
    SetWindowPos(outer, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOSIZE);
    ShowWindow(outer, SW_SHOWMAXIMIZED);
  } else {
    SetWindowLongPtrA(outer, GWL_STYLE, WS_VISIBLE | WS_OVERLAPPEDWINDOW);
    // The window comes back framed but not maximized, at the screen's origin and with the outer
    // size it had in fullscreen.
    SetWindowPos(outer, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOZORDER | SWP_NOSIZE);
  }
  RECT client{};
  GetClientRect(outer, &client);
  // Windows does not resize a child along with its parent, so the GL window is fitted to the new
  // client area here.
  SetWindowPos(g_main_window.inner, nullptr, 0, 0, client.right - client.left,
               client.bottom - client.top, SWP_NOZORDER);
}

// BeginPaint validates the update region. Without this pair Windows would keep sending WM_PAINT,
// as the region would stay dirty.
void PaintNothing(HWND window) {
  PAINTSTRUCT paint;
  BeginPaint(window, &paint);
  EndPaint(window, &paint);
}

}  // namespace

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_DESTROY:
      g_main_window_closing.store(true);
      // Makes GetMessageA return 0 in wWinMain, which then goes on to the shutdown steps.
      PostQuitMessage(0);
      return 0;
    case WM_PAINT:
      PaintNothing(window);
      return 0;
    case WM_ERASEBKGND:
      // Non-zero claims the background is erased, so the class's black brush is not painted over
      // the window's content.
      return 1;
    case WM_KEYDOWN:
      TranslateVirtualKey(wparam, true);
      return 0;
    case WM_KEYUP:
      TranslateVirtualKey(wparam, false);
      return 0;
    case WM_CHAR:
      OnCharacter(wparam);
      return 0;
    // F10 arrives here even without Alt, and bit 29 of lparam tells whether Alt is held.
    case WM_SYSKEYDOWN:
      // Every other system key is dropped, so Alt+F4 and F10 do nothing.
      if (wparam == VK_RETURN && (lparam & (1 << 29)) != 0) ToggleFullscreen();
      return 0;
    default:
      return DefWindowProcA(window, message, wparam, lparam);
  }
}

LRESULT CALLBACK InnerWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_PAINT:
      PaintNothing(window);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_MOUSEMOVE:
      // A move belongs to no button, so kKeyCount is passed in place of a key code.
      OnMouse(kKeyCount, lparam, false);
      return 0;
    case WM_LBUTTONDOWN:
      OnMouse(kKeyMouseLeft, lparam, true);
      return 0;
    case WM_LBUTTONUP:
      OnMouse(kKeyMouseLeft, lparam, false);
      return 0;
    case WM_RBUTTONDOWN:
      OnMouse(kKeyMouseRight, lparam, true);
      return 0;
    case WM_RBUTTONUP:
      OnMouse(kKeyMouseRight, lparam, false);
      return 0;
    case WM_MBUTTONDOWN:
      OnMouse(kKeyMouseMiddle, lparam, true);
      return 0;
    case WM_MBUTTONUP:
      OnMouse(kKeyMouseMiddle, lparam, false);
      return 0;
    case WM_MOUSEWHEEL:
      OnMouseWheel(window, wparam, lparam);
      return 0;
    default:
      return DefWindowProcA(window, message, wparam, lparam);
  }
}

bool CreateMainWindow(HINSTANCE instance) {
  const int32_t screen_width = GetSystemMetrics(SM_CXSCREEN);
  const int32_t screen_height = GetSystemMetrics(SM_CYSCREEN);
  const HBRUSH black_brush = CreateSolidBrush(0);

  WNDCLASSEXA outer_class{};
  outer_class.cbSize = sizeof(outer_class);
  outer_class.style = CS_HREDRAW | CS_VREDRAW;
  outer_class.lpfnWndProc = MainWindowProc;
  outer_class.hInstance = instance;
  // The executable has no icon resource: null, so the default icon shows.
  outer_class.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(129));
  outer_class.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  outer_class.hbrBackground = black_brush;
  outer_class.lpszClassName = "VelkorEngineWindowClass";
  RegisterClassExA(&outer_class);

  // Stored before any window exists, because CreateWindowExA already calls the window procedures
  // and the mouse handlers read this size.
  StoreWindowSize(screen_width, screen_height);

  const HWND outer = CreateWindowExA(WS_EX_APPWINDOW, "VelkorEngineWindowClass", "Velkor Engine",
                                     WS_OVERLAPPEDWINDOW, 0, 0, screen_width, screen_height,
                                     nullptr, nullptr, instance, nullptr);
  if (outer == nullptr) return false;

  WNDCLASSEXA inner_class{};
  inner_class.cbSize = sizeof(inner_class);
  // CS_OWNDC gives the window a private device context, which the engine thread gets once and
  // keeps for its GL context.
  inner_class.style = CS_HREDRAW | CS_VREDRAW | CS_OWNDC;
  inner_class.lpfnWndProc = InnerWindowProc;
  inner_class.hInstance = instance;
  inner_class.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  inner_class.hbrBackground = black_brush;
  inner_class.lpszClassName = kInnerWindowClassName;
  RegisterClassExA(&inner_class);

  RECT client{};
  // The frame and caption take part of the outer size, so the child is sized from the client area,
  // not from the screen.
  GetClientRect(outer, &client);
  const HWND inner = CreateWindowExA(0, kInnerWindowClassName, "",
                                     WS_CHILD | WS_VISIBLE, 0, 0, client.right - client.left,
                                     client.bottom - client.top, outer, nullptr, instance, nullptr);
  if (inner == nullptr) return false;

  // The window procedures need both handles before the first message that
  // uses them (Alt+Enter), so they are stored before showing.
  g_main_window.outer = outer;
  g_main_window.inner = inner;
  g_main_window.screen_width = screen_width;
  g_main_window.screen_height = screen_height;

  ShowWindow(outer, SW_MINIMIZE);
  // The first ShowWindow call of a process can be overridden by the launcher's start-up settings;
  // this second one is not.
  ShowWindow(outer, SW_SHOWMAXIMIZED);
  // Sends the pending WM_PAINT straight to the procedure, before the message loop runs.
  UpdateWindow(outer);
  return true;
}

}  // namespace velkor
