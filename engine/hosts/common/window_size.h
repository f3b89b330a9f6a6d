// The window size the mouse handlers divide by, and its follow-up after each
// swap, shared by the windowed hosts. Stored at start on the window thread,
// then written by the engine thread and read by the input handlers: plain
// 32-bit values, a reader may see the previous size. No OS header.
#pragma once

#include <cstdint>

#include "engine/hosts/common/window_input.h"

namespace velkor {

void StoreWindowSize(int32_t width, int32_t height);
int32_t StoredWindowWidth();
int32_t StoredWindowHeight();

// The follow-up after a swap: when the client area measured now should
// replace the stored size (ShouldFollowWindowSize), `fit_surface` fits the GL
// surface to it, the size is stored, and the result is true.
template <class FitSurface>
bool FollowWindowSize(int32_t client_width, int32_t client_height, FitSurface&& fit_surface) {
  if (!ShouldFollowWindowSize(client_width, client_height, StoredWindowWidth(), StoredWindowHeight())) {
    return false;
  }
  fit_surface();
  StoreWindowSize(client_width, client_height);
  return true;
}

}  // namespace velkor
