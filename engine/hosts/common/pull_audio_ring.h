// The ring of buffers between the mixer, which pushes whole buffers in turn,
// and an audio callback that pulls any number of bytes when the sound system
// wants them (SDL's). A buffer is free again once it has been copied out whole.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

namespace velkor {

class PullAudioRing {
 public:
  // Every buffer starts out free and the ring counts as not yet playing.
  void Reset(int buffer_count, int buffer_bytes);
  // Mixer: blocks until buffer `index` is free.
  void WaitUntilDone(int index);
  // Mixer: buffer `index` itself, to be written in place between
  // WaitUntilDone(index) and Write(index, ...): the callback reads only
  // queued buffers.
  uint8_t* Buffer(int index);
  // Mixer: queues buffer `index`, first copying buffer_bytes bytes from
  // `samples` into it unless they are the buffer itself.
  void Write(int index, const void* samples);
  // Callback: fills `stream` with the queued bytes in ring order, and with
  // silence where the next buffer is not queued yet. True when it ran short
  // while playing: an underrun. Before the first Write and once draining
  // started, running short is expected and not reported.
  bool Fill(uint8_t* stream, int length);
  // Waits at most `limit` for what is queued to play out.
  void Drain(std::chrono::milliseconds limit);

 private:
  std::mutex mutex_;
  std::condition_variable done_;
  int buffer_bytes_ = 0;
  std::vector<uint8_t> storage_;
  std::vector<bool> queued_;  // written and not yet copied out whole
  int play_index_ = 0;
  int play_offset_ = 0;
  bool playing_ = false;  // between the first Write and Drain
};

}  // namespace velkor
