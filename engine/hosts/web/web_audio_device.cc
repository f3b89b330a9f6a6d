// The mixer's output in the browser: the ring of buffers lives in the shared
// wasm memory, and a Web Audio worklet on the browser's audio thread plays
// from it. One flag word per buffer says "queued": the mixer sets it after
// writing the buffer, the worklet clears it once the buffer has played whole
// and wakes a waiting mixer (Atomics.notify on the same word). One more word
// after the flags counts the worklet's underruns.
#include <emscripten/threading.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/host.h"

extern "C" {
// From velkor_web_library.js: hands the ring's place in memory to the page,
// which connects it to the worklet once sound may start.
void velkor_web_attach_audio(const int16_t* samples, const int32_t* flags, int32_t buffer_count,
                             int32_t frames_per_buffer, int32_t channels, int32_t frames_per_second);
void velkor_web_detach_audio();
}

namespace velkor {

namespace {

static_assert(sizeof(std::atomic<int32_t>) == sizeof(int32_t) && std::atomic<int32_t>::is_always_lock_free,
              "the worklet reads the flags as plain 32-bit words");

class WebAudioDevice final : public AudioDevice {
 public:
  AudioOpenResult Open(const AudioFormat& format, int buffer_count, int buffer_bytes) override {
    // The worklet plays interleaved 16-bit stereo.
    const int frame_bytes = format.channels * 2;
    if (format.bits_per_sample != 16 || format.channels != 2 || buffer_count <= 0 || buffer_bytes <= 0 ||
        buffer_bytes % frame_bytes != 0) {
      return AudioOpenFailed("Can't start the sound: the browser's sound output plays 16-bit stereo only, and the "
                             "mixer asked for " + std::to_string(format.bits_per_sample) + "-bit sound in " +
                             std::to_string(format.channels) + " channels.");
    }
    buffer_samples_ = static_cast<size_t>(buffer_bytes) / 2;
    samples_.assign(static_cast<size_t>(buffer_count) * buffer_samples_, 0);
    // The flags, then the underrun count.
    queued_ = std::make_unique<std::atomic<int32_t>[]>(static_cast<size_t>(buffer_count) + 1);
    count_ = buffer_count;
    velkor_web_attach_audio(samples_.data(), reinterpret_cast<const int32_t*>(queued_.get()), buffer_count,
                            buffer_bytes / frame_bytes, format.channels, format.frames_per_second);
    return AudioOpened();
  }

  void WaitUntilDone(int index) override {
    std::atomic<int32_t>& queued = queued_[static_cast<size_t>(index)];
    // The timeout only bounds one wait; the loop waits on.
    while (queued.load(std::memory_order_acquire) != 0) {
      emscripten_futex_wait(reinterpret_cast<volatile void*>(&queued), 1, 1000.0);
    }
    const int32_t underruns = queued_[static_cast<size_t>(count_)].load(std::memory_order_relaxed);
    for (; underruns_seen_ < underruns; ++underruns_seen_) CountUnderrun();
  }

  // The mixer writes straight into the ring the worklet plays from.
  int16_t* BufferToWrite(int index) override { return samples_.data() + static_cast<size_t>(index) * buffer_samples_; }

  void Write(int index, const int16_t* samples) override {
    int16_t* buffer = BufferToWrite(index);
    if (samples != buffer) std::memcpy(buffer, samples, buffer_samples_ * sizeof(int16_t));
    queued_[static_cast<size_t>(index)].store(1, std::memory_order_release);
  }

  void Close() override {
    // Let what is queued play out; a stalled worklet must not hang the exit.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
    for (int i = 0; i < count_; ++i) {
      while (queued_[static_cast<size_t>(i)].load() != 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    }
    velkor_web_detach_audio();
    // Never freed: the worklet may read the ring until the detach reaches it.
    static_cast<void>(queued_.release());
    static_cast<void>(new std::vector<int16_t>(std::move(samples_)));
    count_ = 0;
  }

 private:
  size_t buffer_samples_ = 0;
  int count_ = 0;
  int32_t underruns_seen_ = 0;
  std::vector<int16_t> samples_;
  std::unique_ptr<std::atomic<int32_t>[]> queued_;
};

}  // namespace

std::unique_ptr<AudioDevice> HostCreateAudioDevice() { return std::make_unique<WebAudioDevice>(); }

}  // namespace velkor
