// The ring of buffers between the mixer and a pulling audio callback.
#include "engine/hosts/common/pull_audio_ring.h"

#include <algorithm>
#include <cstring>

namespace velkor {

// Write marks a buffer as queued, Fill copies queued buffers out in ring order and clears the
// mark, and done_ then wakes WaitUntilDone or Drain. One mutex guards the marks and the play
// position. Reset has to come first, since a new ring has no buffers to index.
void PullAudioRing::Reset(int buffer_count, int buffer_bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  buffer_bytes_ = buffer_bytes;
  storage_.assign(static_cast<size_t>(buffer_count) * buffer_bytes, 0);
  queued_.assign(buffer_count, false);
  play_index_ = 0;
  play_offset_ = 0;
  playing_ = false;
}

void PullAudioRing::WaitUntilDone(int index) {
  std::unique_lock<std::mutex> lock(mutex_);
  done_.wait(lock, [&] { return !queued_[index]; });
}

// Takes no lock, because Write calls it with the non-recursive mutex_ already held.
uint8_t* PullAudioRing::Buffer(int index) { return storage_.data() + static_cast<size_t>(index) * buffer_bytes_; }

void PullAudioRing::Write(int index, const void* samples) {
  std::lock_guard<std::mutex> lock(mutex_);
  uint8_t* buffer = Buffer(index);
  if (samples != buffer) std::memcpy(buffer, samples, static_cast<size_t>(buffer_bytes_));
  queued_[index] = true;
  playing_ = true;
}

bool PullAudioRing::Fill(uint8_t* stream, int length) {
  bool finished_any = false;
  bool ran_short = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    const int count = static_cast<int>(queued_.size());
    while (length > 0) {
      if (count == 0 || !queued_[play_index_]) {
        // Playing picks up here once the buffer is written.
        std::memset(stream, 0, static_cast<size_t>(length));
        ran_short = playing_;
        break;
      }
      // Stops at the end of the buffer or of the request: with 880-byte buffers queued, a
      // 1000-byte request takes 880, then 120 from the next, leaving play_offset_ at 120.
      const int take = std::min(length, buffer_bytes_ - play_offset_);
      std::memcpy(stream, storage_.data() + static_cast<size_t>(play_index_) * buffer_bytes_ + play_offset_,
                  static_cast<size_t>(take));
      stream += take;
      length -= take;
      play_offset_ += take;
      if (play_offset_ == buffer_bytes_) {
        queued_[play_index_] = false;
        play_offset_ = 0;
        play_index_ = (play_index_ + 1) % count;
        finished_any = true;
      }
    }
  }
  if (finished_any) done_.notify_all();
  return ran_short;
}

void PullAudioRing::Drain(std::chrono::milliseconds limit) {
  std::unique_lock<std::mutex> lock(mutex_);
  // Cleared before the wait, so silence after the last buffer is no underrun; waiting releases
  // mutex_, which lets Fill go on.
  playing_ = false;
  done_.wait_for(lock, limit, [&] { return std::none_of(queued_.begin(), queued_.end(), [](bool q) { return q; }); });
}

}  // namespace velkor
