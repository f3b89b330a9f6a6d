// Process entry on Linux, with the same thread plan as on Windows: the main
// thread owns the window and polls events, the engine thread creates and owns
// the GL context and runs the game, the mixer and logger run their loops.
#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/core/engine.h"
#include "engine/present/screen.h"
#include "engine/core/fatal.h"
#include "engine/host.h"
#include "engine/hosts/common/window_input.h"
#include "engine/hosts/common/window_size.h"
#include "engine/hosts/sdl2/sdl_keys.h"
#include "engine/hosts/sdl2/sdl_window.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/formats/utf8.h"
#include "engine/sound/sound_mixer.h"
#include "engine/start/engine_start.h"

namespace velkor {

SDL_Window* g_sdl_window = nullptr;
std::atomic<bool> g_sdl_video_ready{false};
std::atomic<bool> g_sdl_fatal_error_shown{false};
std::atomic<bool> g_sdl_audio_ready{false};
std::string g_sdl_audio_init_error;

namespace {

struct EngineThreadParams {
  SDL_Window* window = nullptr;
  int32_t screen_width = 0;
  int32_t screen_height = 0;
};

// What to check when the window or its OpenGL surface can't be made.
constexpr const char* kCheckDisplay =
    "Check that DISPLAY names a running X server (or WAYLAND_DISPLAY a Wayland compositor) that this user "
    "may use, or choose another video driver with SDL_VIDEODRIVER.";
constexpr const char* kCheckOpenGl =
    "Check that the graphics driver offers OpenGL on this display (glxinfo -B names a renderer); "
    "LIBGL_ALWAYS_SOFTWARE=1 draws without the graphics card.";

// A failure told in the player's terms: what failed, SDL's reason, what to check.
[[noreturn]] void SdlFatal(const char* what, const char* check) {
  const std::string text = std::string(what) + " (SDL: " + SDL_GetError() + "). " + check;
  FatalError(text.c_str());
}

// SDL falls back to its off-screen video driver when no display is named:
// the game would then play with no window and no keys, and never end.
void RequireVisibleDisplay() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr || (std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0)) return;
  const bool named = std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr;
  const std::string text = std::string("Can't open the game window: there is no display to show it on (SDL's \"") +
                           driver + "\" video driver draws nowhere" +
                           (named ? "" : "; neither DISPLAY nor WAYLAND_DISPLAY is set") + "). " + kCheckDisplay;
  FatalError(text.c_str());
}

[[noreturn]] void EngineThreadFunction(EngineThreadParams params) {
  SDL_GLContext context = SDL_GL_CreateContext(params.window);
  if (context == nullptr) SdlFatal("Can't create the OpenGL context of the game window", kCheckOpenGl);
  // Current on this thread for the life of the process; never released.
  if (SDL_GL_MakeCurrent(params.window, context) != 0) {
    SdlFatal("Can't make the OpenGL context of the game window current", kCheckOpenGl);
  }
  RunEngineThread(params.screen_width, params.screen_height);
  for (;;) SDL_Delay(1000);
}

bool g_fullscreen = false;

void ToggleFullscreen() {
  g_fullscreen = !g_fullscreen;
  SDL_SetWindowFullscreen(g_sdl_window, g_fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

void OnKey(const SDL_KeyboardEvent& key, bool down) {
  const SDL_Keycode code = key.keysym.sym;
  if (IsSdlSystemKey(code, key.keysym.mod)) {
    if (down && (code == SDLK_RETURN || code == SDLK_KP_ENTER) && (key.keysym.mod & KMOD_ALT)) {
      ToggleFullscreen();
    }
    return;
  }
  QueueInputEvent(MakeKeyEvent(SdlKeyToEngineKey(code, key.keysym.scancode), down));
  // Windows types a tab character with the key; SDL's text input does not.
  if (down && code == SDLK_TAB) QueueInputEvent(MakeCharacterEvent(u'\t'));
}

// One character event per code point, as Windows sends one per character.
void OnText(const char* text) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  while (*bytes != 0) {
    // A byte that cannot lead a sequence goes alone.
    const int length = std::max(1, Utf8SequenceLength(*bytes));
    char one[5] = {};
    int i = 0;
    for (; i < length && bytes[i] != 0; ++i) one[i] = static_cast<char>(bytes[i]);
    bytes += i;
    if (!IsIgnoredCharacter(static_cast<unsigned char>(one[0]))) QueueInputEvent(MakeTextEvent(one));
  }
}

int32_t MouseButtonKey(uint8_t button) {
  switch (button) {
    case SDL_BUTTON_LEFT: return kKeyMouseLeft;
    case SDL_BUTTON_RIGHT: return kKeyMouseRight;
    case SDL_BUTTON_MIDDLE: return kKeyMouseMiddle;
    default: return 0;
  }
}

// Under a fatal error's box, Enter or Esc in the game window ends the game as
// the box's OK does: without a window manager the keyboard focus stays with
// the game window (or wherever the pointer is), never with the box.
bool AnswersFatalError(SDL_Keycode code) {
  return g_sdl_fatal_error_shown.load() && (code == SDLK_RETURN || code == SDLK_KP_ENTER || code == SDLK_ESCAPE);
}

void RunEventLoop() {
  SDL_Event event;
  while (SDL_WaitEvent(&event) != 0) {
    switch (event.type) {
      case SDL_QUIT:
        return;
      case SDL_KEYDOWN:
        if (AnswersFatalError(event.key.keysym.sym)) return;
        OnKey(event.key, true);
        break;
      case SDL_KEYUP:
        OnKey(event.key, false);
        break;
      case SDL_TEXTINPUT:
        OnText(event.text.text);
        break;
      case SDL_MOUSEMOTION:
        QueueInputEvent(MakeMouseEvent(kKeyCount, event.motion.x, event.motion.y, false,
                                       StoredWindowWidth(), StoredWindowHeight()));
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        const int32_t key = MouseButtonKey(event.button.button);
        if (key != 0) {
          QueueInputEvent(MakeMouseEvent(key, event.button.x, event.button.y,
                                         event.type == SDL_MOUSEBUTTONDOWN, StoredWindowWidth(),
                                         StoredWindowHeight()));
        }
        break;
      }
      case SDL_MOUSEWHEEL: {
        // Windows counts 120 per notch.
        int x = 0, y = 0;
        SDL_GetMouseState(&x, &y);
        const int32_t sign = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
        QueueInputEvent(MakeMouseWheelEvent(x, y, event.wheel.y * 120 * sign, StoredWindowWidth(),
                                            StoredWindowHeight()));
        break;
      }
      default:
        break;
    }
  }
}

}  // namespace

}  // namespace velkor

int main(int argc, char** argv) {
  using namespace velkor;
  StartLogger();
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    SdlFatal("Can't open the game window: SDL's video did not start", kCheckDisplay);
  }
  RequireVisibleDisplay();
  g_sdl_video_ready = true;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
    g_sdl_audio_ready = true;
  } else {
    // Fatal only when the mixer opens the device, which tells it in full.
    g_sdl_audio_init_error = SDL_GetError();
    *LogStream() << "SDL's audio did not start: " << g_sdl_audio_init_error;
  }

  SDL_DisplayMode display{};
  if (SDL_GetDesktopDisplayMode(0, &display) != 0) {
    SdlFatal("Can't open the game window: SDL could not read the size of the screen", kCheckDisplay);
  }
  const int32_t screen_width = display.w;
  const int32_t screen_height = display.h;
  StoreWindowSize(screen_width, screen_height);

  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  g_sdl_window = SDL_CreateWindow(
      "Velkor Engine", 0, 0, screen_width, screen_height,
      SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_SHOWN);
  if (g_sdl_window == nullptr) SdlFatal("Can't open the game window with an OpenGL surface", kCheckOpenGl);

  // argv is UTF-8 already: the engine keeps it as it is.
  StoreArguments(CurrentEngine(), std::vector<std::string>(argv, argv + argc));
  StartSoundMixer();

  EngineThreadParams params{g_sdl_window, screen_width, screen_height};
  try {
    std::thread(EngineThreadFunction, params).detach();
  } catch (const std::system_error&) {
    FatalError("Can't start the engine thread.");
  }

  RunEventLoop();

  StopSoundMixer();
  StopLogger();
  // The window closed while a fatal error's box is up: still a failure.
  HostExitProcess(g_sdl_fatal_error_shown.load() ? 1 : 0);
}
