// The stored window size.
#include "engine/hosts/common/window_size.h"

#include <atomic>

namespace velkor {

namespace {

// Two independent relaxed atomics hold the size, so no single value is torn, but a reader may pair
// a new width with an old height; both are 0 until the first store.
std::atomic<int32_t> g_stored_window_width{0};
std::atomic<int32_t> g_stored_window_height{0};

}  // namespace

void StoreWindowSize(int32_t width, int32_t height) {
  g_stored_window_width.store(width, std::memory_order_relaxed);
  g_stored_window_height.store(height, std::memory_order_relaxed);
}

int32_t StoredWindowWidth() { return g_stored_window_width.load(std::memory_order_relaxed); }
int32_t StoredWindowHeight() { return g_stored_window_height.load(std::memory_order_relaxed); }

}  // namespace velkor
