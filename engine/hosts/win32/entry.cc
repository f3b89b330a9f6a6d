// Process entry and the thread plan: the main thread owns the windows and the
// message loop, the engine thread owns the GL context and runs the game, the
// mixer and logger threads run their own loops.
#include <windows.h>
#include <shellapi.h>

#include <cstdint>
#include <system_error>
#include <thread>

#include "engine/core/engine.h"
#include "engine/present/screen.h"
#include "engine/core/fatal.h"
#include "engine/hosts/win32/command_line.h"
#include "engine/hosts/win32/fixed_texts.h"
#include "engine/hosts/win32/main_window.h"
#include "engine/hosts/win32/wine_present.h"
#include "engine/core/log.h"
#include "engine/sound/sound_mixer.h"
#include "engine/start/engine_start.h"

namespace velkor {

struct EngineThreadParams {
  HWND outer_window = nullptr;
  HWND inner_window = nullptr;
  int32_t screen_width = 0;
  int32_t screen_height = 0;
};

namespace {

constexpr PIXELFORMATDESCRIPTOR kPixelFormat = {
    sizeof(PIXELFORMATDESCRIPTOR),  // 40
    1,
    PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER,
    PFD_TYPE_RGBA,
    32,  // colour bits
    0, 0, 0, 0, 0, 0,
    8,  // alpha bits
    0,
    0, 0, 0, 0, 0,
    32,  // depth bits
    0,   // stencil bits
    0,
    PFD_MAIN_PLANE,
    0, 0, 0, 0};
static_assert(sizeof(PIXELFORMATDESCRIPTOR) == 40);

[[noreturn]] void EngineThreadFunction(EngineThreadParams params) {
  const HDC dc = GetDC(params.inner_window);
  if (dc == nullptr) FatalError("Can't get the Device Context. Code: WIN01.");
  const int format = ChoosePixelFormat(dc, &kPixelFormat);
  if (format == 0) FatalError("Can't choose the Pixel Format. Code: WIN02.");
  if (!SetPixelFormat(dc, format, &kPixelFormat)) {
    FatalError("Can't set the Pixel Format. Code: WIN03.");
  }
  const HGLRC context = wglCreateContext(dc);
  if (context == nullptr) FatalError("Can't create the GL Context. Code: WIN04.");
  // Current on this thread for the life of the process; never released.
  if (!wglMakeCurrent(dc, context)) FatalError("Can't make the GL Context current. Code: WIN05.");
  if (RunningUnderWine()) {
    PresentOnOuterWindowUnderWine(params.outer_window, dc, context);
    GlSetUpDone();
  }

  RunEngineThread(params.screen_width, params.screen_height);
  // GameMain never returns; should it ever, the process still ends through
  // the window's close.
  for (;;) Sleep(INFINITE);
}

// Missing from some import libraries; present in every user32 that matters.
void DisableGhosting() {
  using DisableFunction = void(WINAPI*)();
  const HMODULE user32 = GetModuleHandleA("user32.dll");
  if (user32 == nullptr) return;
  const auto disable = reinterpret_cast<DisableFunction>(
      reinterpret_cast<void*>(GetProcAddress(user32, "DisableProcessWindowsGhosting")));
  if (disable != nullptr) disable();
}

}  // namespace

}  // namespace velkor

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  using namespace velkor;
  StartLogger();
  if (!SetProcessDPIAware()) FatalError(kDpiAwareFailureText);
  DisableGhosting();

  // Trimmed inside the buffer GetCommandLineW returns, so the split below
  // sees it (the tail the runtime passes in may be a copy).
  TrimCommandLineQuote(CommandLineTail(reinterpret_cast<char16_t*>(GetCommandLineW())));
  int argument_count = 0;
  // Never freed: the engine's argument strings are copies, and the process
  // ends with ExitProcess.
  LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &argument_count);
  if (arguments == nullptr) argument_count = 0;

  if (!CreateMainWindow(instance)) FatalError("Can't create the Main Window! Code: WIN07.");
  SetArguments(CurrentEngine(), argument_count, reinterpret_cast<const char16_t* const*>(arguments));
  StartSoundMixer();

  EngineThreadParams params;
  params.outer_window = g_main_window.outer;
  params.inner_window = g_main_window.inner;
  params.screen_width = g_main_window.screen_width;
  params.screen_height = g_main_window.screen_height;
  try {
    std::thread(EngineThreadFunction, params).detach();
  } catch (const std::system_error&) {
    FatalError("Can't start the engine thread.");
  }
  if (RunningUnderWine()) WaitForGlSetUp(5000);

  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }

  if (RunningUnderWine()) BeforeProcessEndsUnderWine();
  // Under wine both are stopped by now; a second stop does nothing.
  StopSoundMixer();
  StopLogger();
  // The window may be closed while a fatal error's message box is open: the
  // run failed all the same.
  ExitProcess(g_fatal_error_shown.load() ? 1 : 0);
}
