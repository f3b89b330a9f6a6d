// Process entry in the browser. The browser's main thread plays the desktop
// hosts' window thread: it runs the page, the event handlers and the WebGL
// context. `main` runs on a thread of its own (Emscripten's PROXY_TO_PTHREAD)
// and becomes the engine thread: it may block and sleep as frame pacing
// needs. The mixer and the logger run their loops on threads of their own.
#include <emscripten/emscripten.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/hosts/web/web_host.h"
#include "engine/core/log.h"
#include "engine/sound/sound_mixer.h"
#include "engine/start/engine_start.h"

namespace velkor {

namespace {

// The canvas as the page laid it out, or the game's own size before that.
void InitialCanvasSize(int32_t* width, int32_t* height) {
  *width = g_web_canvas_width.load(std::memory_order_relaxed);
  *height = g_web_canvas_height.load(std::memory_order_relaxed);
  if (*width <= 0 || *height <= 0) {
    *width = 1920;
    *height = 1080;
  }
}

}  // namespace

}  // namespace velkor

int main(int argc, char** argv) {
  using namespace velkor;
  StartLogger();
  StoreArguments(CurrentEngine(), std::vector<std::string>(argv, argv + argc));
  StartSoundMixer();
  RegisterWebInput();

  int32_t width = 0, height = 0;
  InitialCanvasSize(&width, &height);
  CreateWebGlContext(width, height);
  RunEngineThread(width, height);
  return 0;
}
