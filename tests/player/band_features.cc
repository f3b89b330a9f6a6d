#include "player/band_features.h"

#include <algorithm>
#include <cmath>

namespace earplay {
namespace {

constexpr float kLowHz = 100.0f;
constexpr float kHighHz = 9000.0f;

}  // namespace

FeatureExtractor::FeatureExtractor()
    : window_(kSpectrumWindow), band_of_bin_(kSpectrumWindow / 2 + 1, -1),
      history_(kSpectrumWindow, 0.0f), scratch_(kSpectrumWindow) {
  for (int i = 0; i < kSpectrumWindow; ++i) {
    window_[i] = static_cast<float>(0.5 - 0.5 * std::cos(2.0 * M_PI * i / kSpectrumWindow));
  }
  // Log-spaced bands; each band covers at least one bin.
  const float ratio = std::log(kHighHz / kLowHz);
  for (int bin = 0; bin <= kSpectrumWindow / 2; ++bin) {
    const float hz = static_cast<float>(bin) * kSampleRate / kSpectrumWindow;
    if (hz < kLowHz || hz >= kHighHz) continue;
    const int band = static_cast<int>(std::log(hz / kLowHz) / ratio * kBandCount);
    band_of_bin_[bin] = std::clamp(band, 0, kBandCount - 1);
  }
}

void FeatureExtractor::Push(const float* mono, size_t count, std::vector<FeatureFrame>& out) {
  size_t used = 0;
  while (used < count) {
    const size_t take = std::min<size_t>(count - used, kHop - pending_);
    std::move(history_.begin() + take, history_.end(), history_.begin());
    std::copy(mono + used, mono + used + take, history_.end() - take);
    used += take;
    pending_ += static_cast<int>(take);
    if (pending_ == kHop) {
      pending_ = 0;
      out.push_back(Analyse());
    }
  }
}

FeatureFrame FeatureExtractor::Analyse() {
  for (int i = 0; i < kSpectrumWindow; ++i) scratch_[i] = Complex(history_[i] * window_[i], 0.0f);
  fft_.Forward(scratch_);
  FeatureFrame frame{};
  for (int bin = 0; bin <= kSpectrumWindow / 2; ++bin) {
    if (band_of_bin_[bin] >= 0) frame[band_of_bin_[bin]] += std::norm(scratch_[bin]);
  }
  // A fourth root keeps loud and quiet parts of a word comparable without
  // letting near-silent bands (all noise) weigh as much as a log would.
  for (float& v : frame) v = std::pow(v + 1e-3f, 0.25f);
  return frame;
}

std::vector<FeatureFrame> FeatureExtractor::OfRecording(const std::vector<float>& mono) {
  FeatureExtractor extractor;
  std::vector<FeatureFrame> frames;
  extractor.Push(mono.data(), mono.size(), frames);
  // Let the tail of the recording leave the analysis window.
  const std::vector<float> silence(kSpectrumWindow, 0.0f);
  extractor.Push(silence.data(), silence.size() - kHop, frames);
  return frames;
}

}  // namespace earplay
