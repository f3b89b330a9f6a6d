// Clock, sleeping and the fatal path's platform half on Linux.
#include <SDL.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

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

namespace {

pid_t g_box_owner = 0;

// SDL shows its X11 message box from a child process it forks. Left alone,
// that child outlives the game when the game's window is closed under the
// box, and keeps the box and (through the X connection it inherited) the
// game's window on screen; it goes when the process that forked it does.
void EndWithTheGame() {
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != g_box_owner) _exit(1);
}

}  // namespace

// stderr always; a message box too when there is a display to show it on.
// Enter and Esc answer the box as a click on OK does.
void HostShowFatalMessage(const char* text) {
  g_sdl_fatal_error_shown = true;
  std::fprintf(stderr, "Velkor Engine: %s\n", text);
  std::fflush(stderr);
  if (!g_sdl_video_ready.load()) return;
  g_box_owner = getpid();
  pthread_atfork(nullptr, nullptr, &EndWithTheGame);
  const SDL_MessageBoxButtonData ok{
      SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "OK"};
  const SDL_MessageBoxData box{SDL_MESSAGEBOX_ERROR, g_sdl_window, "Velkor Engine", text, 1, &ok, nullptr};
  int pressed = 0;
  if (SDL_ShowMessageBox(&box, &pressed) != 0) {
    std::fprintf(stderr, "Velkor Engine: no message box: %s\n", SDL_GetError());
  }
}

void HostExitProcess(int code) { std::_Exit(code); }

std::string HostLastSystemErrorText() {
  const char* text = SDL_GetError();
  return text != nullptr ? text : "";
}

}  // namespace velkor
