// The engine thread's start sequence.
#include "engine/start/engine_start.h"

#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/gl/gl_functions.h"
#include "engine/present/screen.h"

namespace velkor {

void RunEngineThread(int32_t width, int32_t height) {
  // Needs the GL context current on this thread, and comes first so that later steps find the
  // entry points loaded.
  LoadGlFunctions();
  InitEngine(CurrentEngine(), width, height);
  InitMousePosition();
  GameMain();
}

}  // namespace velkor
