// The engine: one process-wide object holding the window's and the
// backbuffer's sizes, time and random state and the command-line arguments.
// The backbuffer itself and the GL objects that present it are the screen's
// (engine/present/screen.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/random.h"

namespace velkor {

class Engine {
 public:
  int32_t window_width_ = 0;
  int32_t window_height_ = 0;
  // The backbuffer's size as the screen last made it; the pointer's mapping
  // from the window reads it.
  int32_t backbuffer_width_ = 0;
  int32_t backbuffer_height_ = 0;
  TimeState time_;
  RandomState random_;
  std::vector<char*> argument_pointers_;
  std::vector<std::string> arguments_;
};

// Creates the engine on the first call (main thread, before other threads).
Engine* CurrentEngine();
// The command-line arguments, in UTF-8, as the engine's strings and a pointer
// to each (main thread, before the engine thread starts).
void StoreArguments(Engine* engine, const std::vector<std::string>& arguments);
// The same from UTF-16 arguments.
void SetArguments(Engine* engine, int count, const char16_t* const* arguments);
// UTF-16 code units (little-endian, NUL-terminated) to UTF-8.
std::string Utf16ToUtf8(const char16_t* text);

// Starts the clock and seeds the generators from the same instant (part of
// InitEngine, engine/present/screen.h).
void StartClockAndRandom(Engine* engine);

}  // namespace velkor

// The game's entry point, called by the engine thread after initialisation;
// never returns.
void GameMain();
