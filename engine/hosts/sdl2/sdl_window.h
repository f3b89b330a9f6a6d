// The SDL host's window and audio state shared by its files.
#pragma once

#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <string>

namespace velkor {

// Created by the main thread before the engine thread starts.
extern SDL_Window* g_sdl_window;
// The window size the mouse handlers divide by: written by the engine thread
// after each swap, read by the main thread's event loop.
// Whether SDL's video subsystem came up (the fatal path may show a box).
extern std::atomic<bool> g_sdl_video_ready;
// Set once a fatal error is being told: closing the window then ends the
// process with the failure's exit code, not with 0.
extern std::atomic<bool> g_sdl_fatal_error_shown;
// Whether SDL's audio subsystem came up (the audio device may open), and
// SDL's reason when it did not; both set before the mixer thread starts.
extern std::atomic<bool> g_sdl_audio_ready;
extern std::string g_sdl_audio_init_error;

}  // namespace velkor
