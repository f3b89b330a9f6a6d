/* A minimal Win32 GL program, outside the game, for the picture under wine:
 * an outer window and, like the game's host, an inner child window that
 * carries the GL surface; it clears to pure red and swaps, from the window's
 * thread or from a second thread as the game does, and logs "swapped" to
 * stdout after the first swap.
 *   wine_gl_child.exe child|top [thread] [present-outer] [clipchildren]
 * child: GL on the inner child window (the game's layout); top: GL on the
 * outer window itself. present-outer: the context is made on the child and
 * each frame is drawn into the outer window's DC as well (what the host
 * does under wine). clipchildren: the outer window has WS_CLIPCHILDREN. The program ends when its window is closed. */
#include <windows.h>
#include <GL/gl.h>
#include <stdio.h>
#include <string.h>

static HWND g_outer, g_inner;
static int g_on_child = 1, g_present_outer = 0;

static LRESULT CALLBACK Proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_DESTROY) { PostQuitMessage(0); return 0; }
  if (m == WM_ERASEBKGND) return 1;
  if (m == WM_PAINT) { PAINTSTRUCT p; BeginPaint(w, &p); EndPaint(w, &p); return 0; }
  return DefWindowProcA(w, m, wp, lp);
}

static HGLRC MakeContext(HDC dc) {
  PIXELFORMATDESCRIPTOR pfd = {sizeof(pfd), 1, PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER,
                               PFD_TYPE_RGBA, 32, 0, 0, 0, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 32, 0, 0,
                               PFD_MAIN_PLANE, 0, 0, 0, 0};
  int format = ChoosePixelFormat(dc, &pfd);
  if (format == 0 || !SetPixelFormat(dc, format, &pfd)) { printf("pixel format failed\n"); ExitProcess(2); }
  return wglCreateContext(dc);
}

static void Draw(void) {
  glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
}

static DWORD WINAPI Render(LPVOID unused) {
  (void)unused;
  HDC dc = GetDC(g_on_child ? g_inner : g_outer);
  HDC outer_dc = g_present_outer ? GetDC(g_outer) : NULL;
  HGLRC context = MakeContext(dc);
  if (outer_dc) {
    /* The outer window gets the same pixel format, so the one context draws
     * into either. */
    PIXELFORMATDESCRIPTOR pfd;
    int format = GetPixelFormat(dc);
    DescribePixelFormat(dc, format, sizeof(pfd), &pfd);
    SetPixelFormat(outer_dc, format, &pfd);
  }
  wglMakeCurrent(outer_dc ? outer_dc : dc, context);
  for (int frame = 0;; ++frame) {
    Draw();
    SwapBuffers(outer_dc ? outer_dc : dc);
    if (frame == 0) { printf("swapped\n"); fflush(stdout); }
    Sleep(16);
  }
  return 0;
}

int main(int argc, char** argv) {
  int on_thread = 0;
  DWORD outer_style = WS_OVERLAPPEDWINDOW;
  for (int i = 1; i < argc; ++i) {
    if (strcmp(argv[i], "clipchildren") == 0) outer_style |= WS_CLIPCHILDREN;
    if (strcmp(argv[i], "top") == 0) g_on_child = 0;
    if (strcmp(argv[i], "thread") == 0) on_thread = 1;
    if (strcmp(argv[i], "present-outer") == 0) g_present_outer = 1;
  }
  HINSTANCE instance = GetModuleHandleA(NULL);
  WNDCLASSA c = {0};
  c.lpfnWndProc = Proc;
  c.hInstance = instance;
  c.hbrBackground = (HBRUSH)GetStockObject(BLACK_BRUSH);
  c.lpszClassName = "GlChildOuter";
  RegisterClassA(&c);
  c.style = CS_OWNDC;
  c.lpszClassName = "GlChildInner";
  RegisterClassA(&c);
  g_outer = CreateWindowExA(0, "GlChildOuter", "GL child test", outer_style, 0, 0, 640, 360, NULL, NULL,
                            instance, NULL);
  RECT r;
  GetClientRect(g_outer, &r);
  g_inner = CreateWindowExA(0, "GlChildInner", "", WS_CHILD | WS_VISIBLE, 0, 0, r.right, r.bottom, g_outer, NULL,
                            instance, NULL);
  ShowWindow(g_outer, SW_SHOW);
  UpdateWindow(g_outer);
  if (on_thread) {
    CreateThread(NULL, 0, Render, NULL, 0, NULL);
    MSG m;
    while (GetMessageA(&m, NULL, 0, 0) > 0) { TranslateMessage(&m); DispatchMessageA(&m); }
  } else {
    HDC dc = GetDC(g_on_child ? g_inner : g_outer);
    HGLRC context = MakeContext(dc);
    wglMakeCurrent(dc, context);
    for (int frame = 0;; ++frame) {
      MSG m;
      while (PeekMessageA(&m, NULL, 0, 0, PM_REMOVE)) {
        if (m.message == WM_QUIT) return 0;
        TranslateMessage(&m);
        DispatchMessageA(&m);
      }
      Draw();
      SwapBuffers(dc);
      if (frame == 0) { printf("swapped\n"); fflush(stdout); }
      Sleep(16);
    }
  }
  return 0;
}
