// Holds a player's key presses to what a hand can do: at most `max_downs`
// key-downs (of any key) within any `window_frames` consecutive frames. A
// press beyond that is refused and the key stays up; releases always pass.
#pragma once

#include <cstdint>
#include <deque>

namespace earplay {

class KeyRateLimiter {
 public:
  KeyRateLimiter(int max_downs, int window_frames) : max_downs_(max_downs), window_frames_(window_frames) {}

  // Whether a key may go down in `frame` (frames never go backwards); a
  // granted press is counted.
  bool AllowDown(int64_t frame);
  // Presses counted in the window that ends with `frame`.
  int DownsInWindow(int64_t frame);

 private:
  void Forget(int64_t frame);

  int max_downs_;
  int window_frames_;
  std::deque<int64_t> downs_;  // frames of the granted presses, oldest first
};

}  // namespace earplay
