/*
 * Runs espeak-ng as a child process to turn text into samples, then colours them as a radio call,
 * a taped briefing or a plain announcement. Speak produces the trimmed signal at kSampleRate, and
 * Radio, Briefing or Announcement takes it from there; SpeakWithin repeats Speak at rising speeds
 * until the line fits a time limit. Failure travels as an empty signal: Speak returns one, and the
 * three effects hand it on. Calls may run on several threads at once, sharing the counter that
 * keeps their temporary files apart.
 */
#include "tools/assets/speech.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/formats/little_endian.h"
#include "engine/formats/wav_chunks.h"
#include "tools/assets/synth_parts.h"
#include "tools/datakit/random.h"
#include "tools/datakit/reverb.h"

extern char** environ;

namespace nevrin::data {
namespace {

constexpr double kSquelchOpen = 0.07;
constexpr double kSquelchTail = 0.13;

// Speak runs on several worker threads, so the process id alone would let two calls write the same
// temporary file.
std::atomic<int> g_speech_counter{0};

// espeak-ng writes 16-bit mono PCM; reads its samples and rate.
bool ParseMonoWav(const std::vector<uint8_t>& bytes, Signal& out, int& rate) {
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
    return false;
  }
  // The size field leaves out the first 8 bytes. Taking the smaller value keeps the chunk search
  // inside the buffer: 1044 bytes read allow at most 1036, whatever the header claims.
  const int64_t riff_size = std::min<int64_t>(velkor::ReadLe32(bytes.data() + 4), int64_t(bytes.size()) - 8);
  const velkor::WavChunks chunks = velkor::FindWavChunks(bytes.data(), riff_size);
  if (chunks.error) return false;
  const int channels = velkor::ReadLe16(chunks.fmt + 2);
  const int bits = velkor::ReadLe16(chunks.fmt + 14);
  rate = static_cast<int>(velkor::ReadLe32(chunks.fmt + 4));
  if (channels != 1 || bits != 16 || rate <= 0) return false;
  out.resize(static_cast<size_t>(chunks.data_size) / 2);
  // The cast restores the sign: 0xFFFF becomes -1, not 65535. Dividing by 32768 maps the samples
  // to [-1, 1).
  for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<int16_t>(velkor::ReadLe16(chunks.data + 2 * i)) / 32768.0f;
  return true;
}

// Evens out the syllables like a radio's AGC: each sample is scaled towards
// `target` by its envelope, by at most `max_gain`.
void LevelSyllables(Signal& voice, double attack_seconds, double release_seconds, float target, float max_gain) {
  // One-pole smoothing: after attack_seconds the envelope has covered about 63% of a step in
  // level.
  const float attack = static_cast<float>(1 - std::exp(-1.0 / (attack_seconds * kSampleRate)));
  const float release = static_cast<float>(1 - std::exp(-1.0 / (release_seconds * kSampleRate)));
  float envelope = 0;
  for (float& x : voice) {
    const float level = std::fabs(x);
    envelope += (level > envelope ? attack : release) * (level - envelope);
    // With target 0.35 and max_gain 3, an envelope of 0.7 halves the sample, while 0.05 would ask
    // for 7 and gets 3. The 1e-4 floor avoids dividing by zero in silence.
    x *= std::min(max_gain, target / std::max(envelope, 1e-4f));
  }
}

// Keeps 20 ms on either side so soft onsets and endings survive. An entirely silent signal comes
// back as up to 20 ms of silence, not as empty.
Signal TrimSilence(const Signal& s) {
  const float threshold = 0.01f;
  size_t first = 0, last = s.size();
  while (first < s.size() && std::fabs(s[first]) < threshold) ++first;
  while (last > first && std::fabs(s[last - 1]) < threshold) --last;
  const size_t pad = Frames(0.02);
  // Tested before subtracting, because size_t would wrap below zero.
  first = first > pad ? first - pad : 0;
  last = std::min(s.size(), last + pad);
  return Signal(s.begin() + first, s.begin() + last);
}

}  // namespace

Signal Speak(const std::string& text, const SpeechVoice& voice) {
  const auto path = std::filesystem::temp_directory_path() /
                    ("nevrin_speech_" + std::to_string(getpid()) + "_" + std::to_string(g_speech_counter++) + ".wav");
  // These strings must outlive the spawn: argv holds only pointers into them.
  const std::string speed = std::to_string(voice.words_per_minute), pitch = std::to_string(voice.pitch);
  const std::string out = path.string();
  // No shell: the text goes to espeak-ng as one argument, whatever it holds.
  std::vector<const char*> argv = {NEVRIN_ESPEAK_NG, "-b", "1", "-v", voice.voice, "-s", speed.c_str(),
                                   "-p", pitch.c_str(), "-w", out.c_str(), "--", text.c_str(), nullptr};
  pid_t pid = 0;
  int status = 0;
  // waitpid runs only if the spawn succeeded, and the file is read only after the child has exited
  // with 0, so it is complete by then.
  const bool ran = posix_spawn(&pid, NEVRIN_ESPEAK_NG, nullptr, nullptr, const_cast<char* const*>(argv.data()),
                               environ) == 0 &&
                   waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  std::vector<uint8_t> bytes;
  if (ran) {
    std::ifstream file(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  // Removed on failure too; the error_code overload keeps a file that was never created from
  // throwing.
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
  Signal speech;
  int rate = 0;
  if (!ran || !ParseMonoWav(bytes, speech, rate) || speech.empty()) {
    std::fprintf(stderr, "make_game_data: espeak-ng failed to speak \"%s\"\n", text.c_str());
    return {};
  }
  Signal resampled = Resample(speech, rate, kSampleRate);
  // Linear interpolation leaves images above the old Nyquist frequency.
  Biquad lp1 = Biquad::LowPass(rate * 0.45, 0.7), lp2 = Biquad::LowPass(rate * 0.45, 0.7);
  // Two passes in series steepen the slope. At a source rate of 22050 the cutoff is about 9900 Hz,
  // just under the old Nyquist of 11025.
  for (float& x : resampled) x = lp2.Process(lp1.Process(x));
  return TrimSilence(resampled);
}

Signal SpeakWithin(const std::string& text, SpeechVoice voice, double max_seconds) {
  for (;;) {
    Signal s = Speak(text, voice);
    // Counts the squelch Radio will add: a 1.4 s limit leaves 1.2 s for the words.
    const double seconds = static_cast<double>(s.size()) / kSampleRate + RadioOverhead();
    // A failed line returns at once instead of looping. The speed cap ends the search even if the
    // line is still too long: starting at 185, the last attempt is at 410.
    if (s.empty() || seconds < max_seconds || voice.words_per_minute >= 400) return s;
    voice.words_per_minute += 15;
  }
}

// Must match the time Radio puts around the speech, or SpeakWithin misjudges the length.
double RadioOverhead() { return kSquelchOpen + kSquelchTail; }

Signal Radio(const Signal& speech, uint64_t seed) {
  if (speech.empty()) return {};
  // One generator feeds the burst, hiss, crackle and tail in turn, so reordering those steps
  // changes the samples for a given seed.
  Rng rng(seed);
  Signal voice = speech;
  // The small speaker and the narrow channel.
  Biquad hp1 = Biquad::HighPass(320, 0.7), hp2 = Biquad::HighPass(320, 0.7);
  Biquad lp1 = Biquad::LowPass(3300, 0.7), lp2 = Biquad::LowPass(3300, 0.7);
  Biquad presence = Biquad::Peak(1800, 1.0, 4.0);
  for (float& x : voice) x = presence.Process(lp2.Process(lp1.Process(hp2.Process(hp1.Process(x)))));
  // Level the syllables (a radio's AGC), so quiet words carry over the noise.
  NormalizePeak(voice, 1.0f);
  // Normalising first makes the fixed target mean the same for each line; normalising again
  // afterwards gives the clipper a constant input level.
  LevelSyllables(voice, 0.005, 0.15, 0.35f, 3.0f);
  NormalizePeak(voice, 1.0f);
  const float drive = 2.6f;
  for (float& x : voice) x = SoftClip(x * drive) / std::tanh(drive);
  // Clipping creates harmonics above the narrow band, so it is filtered once more.
  Biquad post = Biquad::LowPass(3600, 0.7);
  post.Run(voice);

  const size_t open = Frames(kSquelchOpen), tail = Frames(kSquelchTail);
  // Sized up front for opening, speech and tail, since the code below writes by index.
  Signal out(open + voice.size() + tail, 0.0f);
  MixInto(out, voice, open, 0.8f);
  // Key-up click and the burst of noise before the carrier settles.
  out[0] += 0.7f;
  out[1] -= 0.5f;
  AddNoiseBurst(out, 2, rng, 0.001, 0.018, 0.35f, Biquad::BandPass(2200, 0.6));
  // Static bed under the speech, with the odd crackle.
  Biquad hiss = Biquad::BandPass(2500, 0.5);
  for (size_t i = open; i < open + voice.size(); ++i) out[i] += hiss.Process(rng.Noise()) * 0.05f;
  AddCrackle(out, open, rng, static_cast<int>(voice.size() / 2500), static_cast<double>(voice.size()) / kSampleRate,
             0.12f);
  // Squelch tail: the carrier drops and the receiver opens on noise, then shuts.
  const size_t tail_at = open + voice.size();
  Biquad tail_band = Biquad::BandPass(1900, 0.5);
  // The noise stops 10 ms before the end, where the closing click lands; the 200-sample ramp
  // softens its start.
  for (size_t i = 0; i < tail - Frames(0.01); ++i) {
    const float env = std::min(1.0f, i / 200.0f);
    out[tail_at + i] += tail_band.Process(rng.Noise()) * 0.45f * env;
  }
  out[out.size() - Frames(0.01)] += 0.5f;
  Biquad::HighPass(250, 0.7).Run(out);
  FadeEdges(out, 0, 0.004);
  NormalizePeak(out, 0.85f);
  return out;
}

StereoSignal Briefing(const Signal& speech) {
  if (speech.empty()) return {};
  Rng rng(0xB41EF1ull);
  Signal voice = speech;
  Biquad hp = Biquad::HighPass(110, 0.7), lp = Biquad::LowPass(6500, 0.7), warmth = Biquad::Peak(220, 0.8, 3.0);
  for (float& x : voice) x = warmth.Process(lp.Process(hp.Process(x)));
  NormalizePeak(voice, 0.9f);
  for (float& x : voice) x = SoftClip(x * 1.3f);
  // Tape hiss and a slow hum under it.
  Biquad hiss = Biquad::HighPass(3000, 0.7);
  for (size_t i = 0; i < voice.size(); ++i) {
    const double t = static_cast<double>(i) / kSampleRate;
    // Added after the 110 Hz high-pass, which would weaken a 50 Hz hum, and before the reverb, so
    // the room colours the noise too.
    voice[i] += hiss.Process(rng.Noise()) * 0.012f + static_cast<float>(0.01 * std::sin(2 * kPi * 50 * t));
  }
  StereoSignal out = Reverberate(voice, {.room = 0.7, .damping = 0.5, .size = 0.8, .wet = 0.18}, 1.0);
  FadeEdges(out, 0.01, 0.5);
  NormalizePeak(out, 0.85f);
  return out;
}

Signal Announcement(const Signal& speech, float peak) {
  if (speech.empty()) return {};
  Signal voice = speech;
  Biquad hp = Biquad::HighPass(90, 0.7), lp = Biquad::LowPass(7500, 0.7), presence = Biquad::Peak(2500, 0.9, 2.0);
  for (float& x : voice) x = presence.Process(lp.Process(hp.Process(x)));
  // A gentle leveller: quiet syllables come up, so the line carries over
  // the music without being loud.
  NormalizePeak(voice, 1.0f);
  // Gain stops at 2, so envelopes below 0.2 are doubled without reaching the target.
  LevelSyllables(voice, 0.01, 0.25, 0.4f, 2.0f);
  for (float& x : voice) x = SoftClip(x * 1.2f);
  FadeEdges(voice, 0.005, 0.05);
  // Comes last because levelling and clipping shift the peak. The caller counts on it: 0.6 plus
  // music at 0.7, times the 0.7 master, gives 0.91.
  NormalizePeak(voice, peak);
  return voice;
}

}  // namespace nevrin::data
