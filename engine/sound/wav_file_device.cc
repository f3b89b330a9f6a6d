// Sound output into a WAV file.
#include "engine/sound/wav_file_device.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>

#include "engine/core/file_io.h"
#include "engine/core/log.h"
#include "engine/formats/wav_format.h"
#include "engine/sound/sound_mixer.h"

namespace velkor {

namespace {

static_assert(std::endian::native == std::endian::little, "WAV samples are written as they lie in memory");

}  // namespace

// Finishes a file that is still open before its name, format and counters are replaced, since
// Close writes that file's last header from them.
bool WavWriter::Open(const std::string& file_name, int channels, int frames_per_second) {
  Close();
  file_name_ = file_name;
  write_error_.clear();
  file_ = std::fopen(file_name.c_str(), "wb");
  // Noted before the log line is written, so that errno still belongs to fopen.
  NoteFailure(!file_);
  if (!file_) {
    *LogStream() << "Error in WavWriter::Open. Can't create the file, file_name: " << file_name;
    return false;
  }
  channels_ = channels;
  frames_per_second_ = frames_per_second;
  frames_written_ = 0;
  frames_since_flush_ = 0;
  // With no frames counted yet, this reserves the header's bytes at the start of the file, and
  // samples follow from there.
  WriteHeader();
  return true;
}

// Rewrites the header in place from the current frame count, then returns to the end, where the
// next Append must continue.
void WavWriter::WriteHeader() {
  // Sizes saturate: a RIFF file cannot describe more than 4 GiB.
  const uint64_t data_bytes = std::min<uint64_t>(uint64_t(frames_written_) * channels_ * 2, 0xffffffffu - 36);
  uint8_t header[kWavHeaderBytes];
  WriteWavHeader(header, {channels_, frames_per_second_, 16, channels_ * 2}, uint32_t(data_bytes));
  NoteFailure(std::fseek(file_, 0, SEEK_SET) != 0);
  NoteFailure(std::fwrite(header, 1, kWavHeaderBytes, file_) != kWavHeaderBytes);
  NoteFailure(std::fseek(file_, 0, SEEK_END) != 0);
}

// Keeps the first failure only. The argument is evaluated just before the call, so errno is read
// right after the operation that failed. The fallback text matters because an empty write_error_
// means success.
void WavWriter::NoteFailure(bool failed) {
  if (!failed || !write_error_.empty()) return;
  write_error_ = SystemErrorText(errno);
  if (write_error_.empty()) write_error_ = "the system gave no reason";
}

void WavWriter::Append(const int16_t* samples, int64_t frames) {
  if (!file_ || frames <= 0) return;
  // One item is a whole frame, so fwrite's result compares directly with the frame count.
  NoteFailure(std::fwrite(samples, sizeof(int16_t) * channels_, size_t(frames), file_) != size_t(frames));
  frames_written_ += frames;
  frames_since_flush_ += frames;
  // At 44100 frames per second this is reached at 8820 pending frames; with 220-frame buffers,
  // that is on the 41st.
  if (frames_since_flush_ * 5 >= frames_per_second_) Flush();
}

void WavWriter::Flush() {
  if (!file_) return;
  WriteHeader();
  NoteFailure(std::fflush(file_) != 0);
  frames_since_flush_ = 0;
}

void WavWriter::Close() {
  if (!file_) return;
  WriteHeader();
  // Closing may write out buffered data, so it can fail too. Clearing file_ then makes a second
  // Close, or the destructor's, do nothing.
  NoteFailure(std::fclose(file_) != 0);
  file_ = nullptr;
}

void SteppedSoundOutput::AdvanceTo(double seconds) {
  // Buffer b starts at b * 220 / 44100 s; integer frames keep long runs exact.
  const double frames = seconds * kMixFramesPerSecond;
  if (!(frames > 0)) return;
  int16_t buffer[kMixSamples];
  // The count persists between calls, so a time already covered mixes nothing. From a fresh start,
  // 0.01 s is 441 frames: the buffers starting at 0, 220 and 440 are mixed.
  while (double(buffers_mixed_ * kMixFrames) < frames) {
    MixSoundBuffer(buffer);
    if (writer_) writer_->Append(buffer, kMixFrames);
    ++buffers_mixed_;
  }
}

AudioOpenResult WavFileDevice::Open(const AudioFormat& format, int buffer_count, int buffer_bytes) {
  if (format.bits_per_sample != 16 || format.channels <= 0 || format.frames_per_second <= 0) {
    return AudioOpenFailed("Can't write the sound file, file_name: " + file_name_ + ": the mixer asked for " +
                           std::to_string(format.bits_per_sample) + "-bit sound in " +
                           std::to_string(format.channels) + " channels at " +
                           std::to_string(format.frames_per_second) + " frames per second, and WAV files are "
                           "written as 16-bit PCM only.");
  }
  if (!writer_.Open(file_name_, format.channels, format.frames_per_second)) {
    return AudioOpenFailed("Can't create the sound file, file_name: " + file_name_ + ": " + writer_.WriteError());
  }
  buffer_count_ = buffer_count;
  // Two bytes per sample in each channel: 880 bytes of stereo make 220 frames.
  frames_per_buffer_ = buffer_bytes / (2 * format.channels);
  return AudioOpened();
}

void WavFileDevice::Write(int index, const int16_t* samples) {
  // The index only has to be in range: samples are appended in call order, whichever buffer they
  // come from.
  if (index < 0 || index >= buffer_count_) return;
  writer_.Append(samples, frames_per_buffer_);
}

}  // namespace velkor
