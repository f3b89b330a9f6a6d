/*
 * Stamps each chunk with its end position in the stream and releases chunks oldest first, one per
 * call.
 */
#include "player/perception_delay.h"

namespace earplay {

void PerceptionDelay::Push(const int16_t* stereo, size_t frames, bool moving) {
  pushed_ += static_cast<int64_t>(frames);
  chunks_.push_back({std::vector<int16_t>(stereo, stereo + 2 * frames), moving, pushed_});
}

bool PerceptionDelay::Pop(DelayedChunk* out) {
  // With a delay of 100, a chunk ending at 50 waits until pushed_ reaches 150.
  if (chunks_.empty() || pushed_ - chunks_.front().end < delay_samples_) return false;
  *out = std::move(chunks_.front());
  chunks_.pop_front();
  return true;
}

}  // namespace earplay
