#include "player/waveform_matcher.h"

#include <algorithm>
#include <cmath>

#include "player/template_matcher.h"

namespace earplay {
namespace {

constexpr int kDecimation = 4;
constexpr int kRate = 44100 / kDecimation;
// Long openings: the growls share one throat, so short stretches of them
// look alike; over a second, only the right recording lines up.
constexpr int kOpening = 12288;  // reduced samples of each template (1.1 s)
constexpr int kBlock = 4096;     // reduced samples searched per transform (0.37 s)
constexpr int kSize = kOpening + kBlock;

}  // namespace

WaveformMatcher::WaveformMatcher() : fft_(kSize), scratch_(kSize), product_(kSize) {}

bool WaveformMatcher::Add(int group, int index, const std::vector<float>& recording, float threshold, double offset) {
  const auto [start, last] = SoundSpan(recording);
  const size_t first = start + static_cast<size_t>(offset * 44100);
  std::vector<float> reduced;
  for (size_t i = first; i + kDecimation <= last && reduced.size() < static_cast<size_t>(kOpening); i += kDecimation) {
    float sum = 0;
    for (int k = 0; k < kDecimation; ++k) sum += recording[i + k];
    reduced.push_back(sum / kDecimation);
  }
  double norm = 0;
  for (float v : reduced) norm += static_cast<double>(v) * v;
  if (reduced.size() < 1024 || norm <= 0) return false;
  const float scale = static_cast<float>(1.0 / std::sqrt(norm));
  Template t{group, index, threshold, std::vector<Complex>(kSize)};
  for (size_t i = 0; i < reduced.size(); ++i) t.spectrum[i] = Complex(reduced[i] * scale, 0.0f);
  fft_.Forward(t.spectrum);
  for (Complex& c : t.spectrum) c = std::conj(c);
  templates_.push_back(std::move(t));
  return true;
}

void WaveformMatcher::Push(const float* samples, size_t count, std::vector<WaveformHit>& out) {
  for (size_t i = 0; i < count; ++i) {
    decimation_sum_ += samples[i];
    if (++decimation_count_ < kDecimation) continue;
    stream_.push_back(decimation_sum_ / kDecimation);
    decimation_sum_ = 0;
    decimation_count_ = 0;
    if (stream_.size() == static_cast<size_t>(kSize)) {
      Search(out);
      // Keep the last opening's worth: a template may begin in it.
      stream_.erase(stream_.begin(), stream_.begin() + kBlock);
      stream_start_ += kBlock;
    }
  }
}

void WaveformMatcher::Search(std::vector<WaveformHit>& out) {
  for (int i = 0; i < kSize; ++i) scratch_[i] = Complex(stream_[i], 0.0f);
  fft_.Forward(scratch_);
  // Energy of the stream under the template at each offset.
  std::vector<double> prefix(kSize + 1, 0.0);
  for (int i = 0; i < kSize; ++i) prefix[i + 1] = prefix[i] + static_cast<double>(stream_[i]) * stream_[i];
  for (Template& t : templates_) {
    for (int i = 0; i < kSize; ++i) product_[i] = scratch_[i] * t.spectrum[i];
    fft_.Inverse(product_);
    // Offsets 0 .. kBlock - 1 have the whole opening inside the stream.
    float best = 0;
    int best_offset = -1;
    for (int offset = 0; offset < kBlock; ++offset) {
      const double energy = prefix[offset + kOpening] - prefix[offset];
      if (energy <= 1e-3) continue;
      const float score = static_cast<float>(product_[offset].real() / std::sqrt(energy));
      if (score > best) {
        best = score;
        best_offset = offset;
      }
    }
    const int64_t at = stream_start_ + best_offset;
    if (best_offset >= 0 && best >= t.threshold && at >= t.quiet_until) {
      out.push_back({t.group, t.index, static_cast<double>(at) / kRate, best});
      t.quiet_until = at + kOpening / 2;
    }
  }
}

}  // namespace earplay
