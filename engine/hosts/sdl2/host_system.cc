// Clock, sleeping and the fatal path's platform half on Linux.
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "engine/host.h"
#include "engine/hosts/sdl2/sdl_window.h"

namespace velkor {

int64_t HostTickCount() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

int64_t HostTickFrequency() { return 1'000'000'000; }

void HostSleep(double seconds) {
  if (!(seconds > 0)) return;
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                            std::chrono::duration<double>(seconds));
  // sleep_until sleeps again after an early wake-up.
  std::this_thread::sleep_until(deadline);
}

// stderr always; a message box too when there is a display to show it on.
void HostShowFatalMessage(const char* text) {
  std::fprintf(stderr, "Velkor Engine: %s\n", text);
  std::fflush(stderr);
  if (g_sdl_video_ready.load()) {
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Velkor Engine", text, nullptr) != 0) {
      std::fprintf(stderr, "Velkor Engine: no message box: %s\n", SDL_GetError());
    }
  }
}

void HostExitProcess(int code) { std::_Exit(code); }

std::string HostLastSystemErrorText() {
  const char* text = SDL_GetError();
  return text != nullptr ? text : "";
}

}  // namespace velkor
