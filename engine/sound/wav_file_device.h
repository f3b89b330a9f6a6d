// Sound output into a standard WAV file (PCM, 16-bit): a writer that appends
// interleaved samples, and an audio device that writes every buffer it gets.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>

#include "engine/host.h"

namespace velkor {

// Appends interleaved 16-bit samples to a WAV file. The header's sizes are
// brought up to date by Flush, every fifth of a second of audio and at Close,
// so the file is readable even when the process ends without closing it.
class WavWriter {
 public:
  WavWriter() = default;
  ~WavWriter() { Close(); }
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  // False (after logging why) when the file cannot be created.
  bool Open(const std::string& file_name, int channels = 2, int frames_per_second = 44100);
  void Append(const int16_t* samples, int64_t frames);
  void Flush();
  void Close();
  bool IsOpen() const { return file_ != nullptr; }
  int64_t FramesWritten() const { return frames_written_; }
  // The system's reason for the first open, write, seek, flush or close that
  // failed since Open (a full disk, say); empty while every one succeeded.
  // After a failed write the file holds less than its header may claim.
  const std::string& WriteError() const { return write_error_; }
  const std::string& FileName() const { return file_name_; }

 private:
  void WriteHeader();
  void NoteFailure(bool failed);

  std::FILE* file_ = nullptr;
  std::string file_name_;
  std::string write_error_;
  int channels_ = 2;
  int frames_per_second_ = 44100;
  int64_t frames_written_ = 0;
  int64_t frames_since_flush_ = 0;
};

// Mixes the sound that a clock's time needs, without a mixer thread (the
// headless host's virtual clock): AdvanceTo(t) mixes every 220-frame buffer
// that starts before t and appends it to the writer, if any.
class SteppedSoundOutput {
 public:
  explicit SteppedSoundOutput(WavWriter* writer = nullptr) : writer_(writer) {}
  void AdvanceTo(double seconds);
  int64_t BuffersMixed() const { return buffers_mixed_; }

 private:
  WavWriter* writer_;
  int64_t buffers_mixed_ = 0;
};

// An AudioDevice that writes every buffer to a WAV file at once: buffers are
// always done, so a mixer driving it runs as fast as it can mix.
class WavFileDevice : public AudioDevice {
 public:
  explicit WavFileDevice(std::string file_name) : file_name_(std::move(file_name)) {}
  // Fails, naming the file, for a format other than 16-bit PCM or when the
  // file cannot be created (with the system's reason).
  AudioOpenResult Open(const AudioFormat& format, int buffer_count, int buffer_bytes) override;
  void WaitUntilDone(int) override {}
  void Write(int index, const int16_t* samples) override;
  void Close() override { writer_.Close(); }
  int64_t FramesWritten() const { return writer_.FramesWritten(); }

 private:
  std::string file_name_;
  WavWriter writer_;
  int buffer_count_ = 0;
  int64_t frames_per_buffer_ = 0;
};

}  // namespace velkor
