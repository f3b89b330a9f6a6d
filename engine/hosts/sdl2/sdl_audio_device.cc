// The mixer's output on Linux: SDL's audio callback copies out of the same
// ring of buffers the mixer fills, and marks each buffer done once it has
// been copied whole.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/host.h"
#include "engine/hosts/sdl2/sdl_window.h"
#include "engine/log.h"

namespace velkor {

namespace {

// Waveform-audio result codes the mixer knows how to report.
constexpr int kNoDriver = 6;         // MMSYSERR_NODRIVER
constexpr int kBadFormat = 32;       // WAVERR_BADFORMAT

class SdlAudioDevice final : public AudioDevice {
 public:
  int Open(const AudioFormat& format, int buffer_count, int buffer_bytes) override {
    if (!g_sdl_audio_ready.load()) return kNoDriver;
    if (format.bits_per_sample != 16 || format.channels <= 0) return kBadFormat;
    buffer_bytes_ = buffer_bytes;
    storage_.assign(static_cast<size_t>(buffer_count) * buffer_bytes, 0);
    queued_.assign(buffer_count, false);

    SDL_AudioSpec wanted{};
    wanted.freq = format.frames_per_second;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = static_cast<Uint8>(format.channels);
    wanted.samples = 256;
    wanted.callback = &SdlAudioDevice::Callback;
    wanted.userdata = this;
    SDL_AudioSpec obtained{};
    // No changes allowed: SDL converts to whatever the hardware wants.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (device_ == 0) {
      *LogStream() << "Error in SDL_OpenAudioDevice: " << SDL_GetError();
      return kNoDriver;
    }
    SDL_PauseAudioDevice(device_, 0);
    return 0;
  }

  void WaitUntilDone(int index) override {
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [&] { return !queued_[index]; });
  }

  void Write(int index, const int16_t* samples) override {
    std::lock_guard<std::mutex> lock(mutex_);
    std::memcpy(storage_.data() + static_cast<size_t>(index) * buffer_bytes_, samples,
                static_cast<size_t>(buffer_bytes_));
    queued_[index] = true;
  }

  void Close() override {
    {
      // Let what is queued play out; a stalled device must not hang the exit.
      std::unique_lock<std::mutex> lock(mutex_);
      done_.wait_for(lock, std::chrono::milliseconds(200), [&] {
        return std::none_of(queued_.begin(), queued_.end(), [](bool queued) { return queued; });
      });
    }
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    device_ = 0;
  }

 private:
  static void SDLCALL Callback(void* userdata, Uint8* stream, int length) {
    static_cast<SdlAudioDevice*>(userdata)->Fill(stream, length);
  }

  // Copies buffers in ring order; a buffer not yet written is silence, and
  // playing picks up there once it is.
  void Fill(Uint8* stream, int length) {
    bool finished_any = false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      const int count = static_cast<int>(queued_.size());
      while (length > 0) {
        if (!queued_[play_index_]) {
          std::memset(stream, 0, static_cast<size_t>(length));
          break;
        }
        const int take = std::min(length, buffer_bytes_ - play_offset_);
        std::memcpy(stream,
                    storage_.data() + static_cast<size_t>(play_index_) * buffer_bytes_ + play_offset_,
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
  }

  SDL_AudioDeviceID device_ = 0;
  int buffer_bytes_ = 0;
  std::vector<uint8_t> storage_;
  std::mutex mutex_;
  std::condition_variable done_;
  std::vector<bool> queued_;  // written and not yet copied out whole
  int play_index_ = 0;
  int play_offset_ = 0;
};

}  // namespace

std::unique_ptr<AudioDevice> HostCreateAudioDevice() { return std::make_unique<SdlAudioDevice>(); }

}  // namespace velkor
