// The mixer's output on Linux: SDL's audio callback copies out of the ring
// of buffers the mixer mixes into, and counts the times it found the next buffer
// not ready. Failures are told in SDL's terms, with what to check.
//
// SDL 2.26's PulseAudio driver asks the server for a buffer of one callback's
// size: at 256 frames the server kept about 1.5 ms queued and played silence
// of its own whenever SDL's thread woke a few milliseconds late on a busy
// machine, gaps this callback never sees. 1024 frames (23 ms) keep the
// server's buffer deep enough; the mixer's ring still holds 50 ms more.
#include <SDL.h>

#include <chrono>
#include <memory>
#include <string>

#include "engine/host.h"
#include "engine/hosts/common/pull_audio_ring.h"
#include "engine/hosts/sdl2/sdl_window.h"

namespace velkor {

namespace {

class SdlAudioDevice final : public AudioDevice {
 public:
  AudioOpenResult Open(const AudioFormat& format, int buffer_count, int buffer_bytes) override {
    if (!g_sdl_audio_ready.load()) {
      return AudioOpenFailed("Can't start the sound: SDL has no audio driver that works here (" +
                             g_sdl_audio_init_error + "). " + kWhatToCheck);
    }
    if (format.bits_per_sample != 16 || format.channels <= 0) {
      return AudioOpenFailed("Can't start the sound: the mixer asked for " + std::to_string(format.bits_per_sample) +
                             "-bit sound in " + std::to_string(format.channels) +
                             " channels, and this build plays 16-bit sound only.");
    }
    ring_.Reset(buffer_count, buffer_bytes);

    SDL_AudioSpec wanted{};
    wanted.freq = format.frames_per_second;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = static_cast<Uint8>(format.channels);
    wanted.samples = kCallbackFrames;
    wanted.callback = &SdlAudioDevice::Callback;
    wanted.userdata = this;
    SDL_AudioSpec obtained{};
    // No changes allowed: SDL converts to whatever the hardware wants.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (device_ == 0) {
      return AudioOpenFailed(std::string("Can't open the sound output through SDL's ") + CurrentDriverName() +
                             " driver: " + SDL_GetError() + ". " + kWhatToCheck);
    }
    SDL_PauseAudioDevice(device_, 0);
    return AudioOpened();
  }

  void WaitUntilDone(int index) override { ring_.WaitUntilDone(index); }

  // The mixer writes into the ring the callback copies out of.
  int16_t* BufferToWrite(int index) override { return reinterpret_cast<int16_t*>(ring_.Buffer(index)); }

  void Write(int index, const int16_t* samples) override { ring_.Write(index, samples); }

  void Close() override {
    // Let what is queued play out; a stalled device must not hang the exit.
    ring_.Drain(std::chrono::milliseconds(200));
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    device_ = 0;
  }

  const char* UnderrunCountScope() const override {
    return " (counted where SDL asks for sound; a sound server's own gaps are not seen here)";
  }

 private:
  static constexpr Uint16 kCallbackFrames = 1024;
  static constexpr const char* kWhatToCheck =
      "Check that a sound card or a sound server (PulseAudio or PipeWire) is available to this user, "
      "or choose another driver with SDL_AUDIODRIVER (for example pulseaudio, pipewire or alsa).";

  static const char* CurrentDriverName() {
    const char* name = SDL_GetCurrentAudioDriver();
    return name != nullptr ? name : "current";
  }

  static void SDLCALL Callback(void* userdata, Uint8* stream, int length) {
    auto* device = static_cast<SdlAudioDevice*>(userdata);
    if (device->ring_.Fill(stream, length)) device->CountUnderrun();
  }

  SDL_AudioDeviceID device_ = 0;
  PullAudioRing ring_;
};

}  // namespace

std::unique_ptr<AudioDevice> HostCreateAudioDevice() { return std::make_unique<SdlAudioDevice>(); }

}  // namespace velkor
