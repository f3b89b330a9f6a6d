// The backbuffer written as a PNG file (the headless host's frames).
#pragma once

#include <string>

#include "engine/draw/sprite.h"

namespace velkor::headless {

// Writes the sprite as an RGB PNG, top row first. False on failure, with the
// system's reason (a full disk, a missing folder) in `reason`.
bool WriteBackbufferPng(const Sprite& sprite, const char* file_name, std::string& reason);

}  // namespace velkor::headless
