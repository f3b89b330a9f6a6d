// The mixer's output on Windows: waveOut with an event callback and a ring of
// prepared buffers. A write that finds none of the other buffers still queued
// comes after the device ran dry: an underrun.
#include <windows.h>
#include <mmsystem.h>

#include <cstring>
#include <memory>
#include <vector>

#include "engine/core/fatal.h"
#include "engine/host.h"
#include "engine/hosts/win32/wave_out_errors.h"
#include "engine/hosts/win32/wine_present.h"

namespace velkor {

namespace {

class WaveOutDevice final : public AudioDevice {
 public:
  AudioOpenResult Open(const AudioFormat& format, int buffer_count, int buffer_bytes) override {
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
    WAVEFORMATEX wave_format{};
    wave_format.wFormatTag = WAVE_FORMAT_PCM;
    wave_format.nChannels = static_cast<WORD>(format.channels);
    wave_format.nSamplesPerSec = static_cast<DWORD>(format.frames_per_second);
    wave_format.wBitsPerSample = static_cast<WORD>(format.bits_per_sample);
    wave_format.nBlockAlign = static_cast<WORD>(format.channels * format.bits_per_sample / 8);
    wave_format.nAvgBytesPerSec = wave_format.nSamplesPerSec * wave_format.nBlockAlign;
    wave_format.cbSize = 0;

    // Auto-reset: one wake-up per finished buffer.
    event_ = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    if (event_ == nullptr) FatalError("Can't create event");

    const MMRESULT result =
        waveOutOpen(&wave_out_, WAVE_MAPPER, &wave_format, reinterpret_cast<DWORD_PTR>(event_), 0,
                    CALLBACK_EVENT | WAVE_FORMAT_DIRECT);
    if (result != MMSYSERR_NOERROR) return AudioOpenFailed(WaveOutOpenFailureText(result));

    buffer_bytes_ = buffer_bytes;
    written_.assign(buffer_count, false);
    storage_.assign(static_cast<size_t>(buffer_count) * buffer_bytes, 0);
    headers_.assign(buffer_count, WAVEHDR{});
    for (int i = 0; i < buffer_count; ++i) {
      WAVEHDR& header = headers_[i];
      header.lpData = reinterpret_cast<LPSTR>(storage_.data() + static_cast<size_t>(i) * buffer_bytes);
      header.dwBufferLength = static_cast<DWORD>(buffer_bytes);
      waveOutPrepareHeader(wave_out_, &header, sizeof(WAVEHDR));
      // Every buffer starts out free.
      header.dwFlags |= WHDR_DONE;
    }
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
    return AudioOpened();
  }

  void WaitUntilDone(int index) override {
    // The driver sets WHDR_DONE from its own thread, then signals the event.
    const volatile DWORD& flags = headers_[index].dwFlags;
    while ((flags & WHDR_DONE) == 0) WaitForSingleObject(event_, INFINITE);
    headers_[index].dwFlags &= ~static_cast<DWORD>(WHDR_DONE);
    written_[index] = false;
  }

  // The mixer writes straight into the prepared header's data.
  int16_t* BufferToWrite(int index) override { return reinterpret_cast<int16_t*>(headers_[index].lpData); }

  void Write(int index, const int16_t* samples) override {
    if (started_ && !AnyOtherQueued(index)) CountUnderrun();
    started_ = true;
    void* data = headers_[index].lpData;
    if (samples != data) std::memcpy(data, samples, static_cast<size_t>(buffer_bytes_));
    written_[index] = true;
    waveOutWrite(wave_out_, &headers_[index], sizeof(WAVEHDR));
  }

  void Close() override {
    for (WAVEHDR& header : headers_) {
      while (waveOutUnprepareHeader(wave_out_, &header, sizeof(WAVEHDR)) == WAVERR_STILLPLAYING) {
        WaitForSingleObject(event_, 5);
      }
    }
    waveOutClose(wave_out_);
    CloseHandle(event_);
    wave_out_ = nullptr;
    event_ = nullptr;
    AfterWaveOutClosed();
  }

 private:
  HWAVEOUT wave_out_ = nullptr;
  HANDLE event_ = nullptr;
  int buffer_bytes_ = 0;
  std::vector<uint8_t> storage_;
  std::vector<WAVEHDR> headers_;
  std::vector<bool> written_;  // handed to the device and not yet waited for
  bool started_ = false;

  // Whether the device still holds a buffer other than `index` to play.
  bool AnyOtherQueued(int index) const {
    for (size_t i = 0; i < headers_.size(); ++i) {
      const volatile DWORD& flags = headers_[i].dwFlags;
      if (static_cast<int>(i) != index && written_[i] && (flags & WHDR_DONE) == 0) return true;
    }
    return false;
  }
};

}  // namespace

std::unique_ptr<AudioDevice> HostCreateAudioDevice() { return std::make_unique<WaveOutDevice>(); }

}  // namespace velkor
