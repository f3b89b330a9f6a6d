/*
 * Keeps the frames of granted presses in a queue and drops expired ones before each count.
 */
#include "player/key_rate_limiter.h"

namespace earplay {

// With a 60-frame window, a press in frame 0 counts through frame 59.
void KeyRateLimiter::Forget(int64_t frame) {
  while (!downs_.empty() && downs_.front() <= frame - window_frames_) downs_.pop_front();
}

int KeyRateLimiter::DownsInWindow(int64_t frame) {
  Forget(frame);
  return static_cast<int>(downs_.size());
}

bool KeyRateLimiter::AllowDown(int64_t frame) {
  if (DownsInWindow(frame) >= max_downs_) return false;
  downs_.push_back(frame);
  return true;
}

}  // namespace earplay
