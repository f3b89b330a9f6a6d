#pragma once

#include "engine/sprite.h"

namespace velkor::headless {

// Writes the sprite as an RGB PNG, top row first; false on failure.
bool WriteBackbufferPng(const Sprite& sprite, const char* file_name);

}  // namespace velkor::headless
