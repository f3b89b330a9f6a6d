// The engine thread's start, shared by every host: the host does the
// platform's work (windows, the GL context, the command line as UTF-8 for
// StoreArguments) and hands over here.
#pragma once

#include <cstdint>

namespace velkor {

// The engine thread's work once the host has made its GL context current:
// loads the GL entry points, initialises the engine at width x height (the
// screen's size), places the mouse and runs GameMain. Returns only if
// GameMain does; what then happens is the host's to decide.
void RunEngineThread(int32_t width, int32_t height);

}  // namespace velkor
