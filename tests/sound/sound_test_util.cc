/*
 * Builds in-memory inputs for the sound tests and captures what a test logs. Sounds are assembled
 * straight from samples without going through Load, while WAV files are produced as raw bytes. The
 * text helpers split the log into lines and escape expected messages for regex matching.
 */
#include "sound/sound_test_util.h"

#include <algorithm>
#include <cstring>

#include "engine/core/log.h"
#include "engine/formats/wav_format.h"
#include "support/test_host.h"

namespace velkor::test {

std::vector<std::string> LoggedLines(const std::function<void()>& body) {
  TempDirectory directory;
  StartLogger();
  body();
  StopLogger();
  const std::string text = ReadWholeFile(directory.File("log.txt"));
  std::vector<std::string> lines;
  // Blank lines are kept but a final CRLF adds none: "a\r\n\r\nb\r\n" gives "a", "", "b".
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

Sound PcmSound(const std::vector<int16_t>& samples, const std::string& name) {
  Sound sound;
  auto instance = std::make_shared<SoundInstance>();
  instance->format_ = kSoundDataPcm;
  // data_ counts bytes, two per sample, and the copy keeps the host's byte order.
  instance->data_.resize(samples.size() * 2);
  std::memcpy(instance->data_.data(), samples.data(), instance->data_.size());
  sound.instance_ = instance;
  sound.file_name_ = name;
  return sound;
}

Sound PcmSound(int frames, int16_t left, int16_t right, const std::string& name) {
  std::vector<int16_t> samples(size_t(frames) * 2);
  for (int i = 0; i < frames; ++i) {
    samples[i * 2] = left;
    samples[i * 2 + 1] = right;
  }
  return PcmSound(samples, name);
}

std::vector<uint8_t> MakeWav(int channels, int sample_rate, int bits, const std::vector<uint8_t>& data,
                             int block_align) {
  // Zero derives the alignment, so 2 channels of 16 bits give 4; any other value is passed on
  // unchecked, even if it contradicts the format.
  if (block_align == 0) block_align = channels * bits / 8;
  std::vector<uint8_t> out(kWavHeaderBytes + data.size());
  WriteWavHeader(out.data(), {channels, sample_rate, bits, block_align}, uint32_t(data.size()));
  std::copy(data.begin(), data.end(), out.begin() + kWavHeaderBytes);
  return out;
}

}  // namespace velkor::test

namespace velkor::test {
std::string Literal(const std::string& text) {
  std::string out;
  for (char c : text) {
    // "a.b" becomes "a\.b".
    if (std::strchr("\\^$.|?*+()[]{}", c)) out += '\\';
    out += c;
  }
  return out;
}
}  // namespace velkor::test
