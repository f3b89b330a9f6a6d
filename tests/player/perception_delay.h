// A delay line on what the ears take in: the stereo samples of each frame
// come out only once `delay_samples` newer samples have arrived, so nothing
// heard can reach a decision sooner than that after it sounded. Each frame's
// samples keep the flag of whether the head moved while they were mixed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace earplay {

struct DelayedChunk {
  std::vector<int16_t> stereo;  // interleaved left/right
  bool moving = false;
  int64_t end = 0;  // stream sample one past the chunk's last, counted from the first pushed
};

class PerceptionDelay {
 public:
  explicit PerceptionDelay(int64_t delay_samples) : delay_samples_(delay_samples) {}

  void Push(const int16_t* stereo, size_t frames, bool moving);
  // The oldest chunk once it is old enough; false when none is.
  bool Pop(DelayedChunk* out);
  int64_t Pushed() const { return pushed_; }

 private:
  int64_t delay_samples_;
  int64_t pushed_ = 0;
  std::deque<DelayedChunk> chunks_;
};

}  // namespace earplay
