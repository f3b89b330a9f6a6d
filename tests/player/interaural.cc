/*
 * Estimates a sound's side and delay from the two ears' samples. Analyse tapers one window,
 * weights its cross-spectrum bin by bin and transforms that back into a correlation, whose peak
 * gives the delay. PowerSpectrum and ContrastWeights can prepare the weights the constructor
 * takes. Analyse works in the estimator's own buffers, so concurrent calls need separate
 * estimators.
 */
#include "player/interaural.h"

#include <algorithm>
#include <cmath>

namespace earplay {

// The small constants keep the logarithm finite when an ear is silent; with both silent the result
// is 0 dB.
float InterauralEstimate::LevelDifferenceDb() const {
  return 10.0f * std::log10((energy_left + 1e-12f) / (energy_right + 1e-12f));
}

float InterauralEstimate::SideSine() const {
  // About 23.1 frames count as fully sideways, so a lead of 11.6 gives 0.5, or 30 degrees. The lag
  // search reaches 30, hence the clamp.
  return std::clamp(lead_frames / kMaxInterauralFrames, -1.0f, 1.0f);
}

InterauralEstimator::InterauralEstimator(int window, std::vector<float> weights)
    : fft_(window * 2), taper_(window), weights_(window + 1), left_(window * 2), right_(window * 2) {
  for (int i = 0; i < window; ++i) {
    taper_[i] = static_cast<float>(0.5 - 0.5 * std::cos(2.0 * M_PI * (i + 0.5) / window));
  }
  // Weights are given on the window's own bins; the doubled transform has
  // twice as many.
  for (int bin = 0; bin <= window; ++bin) {
    // Bins 2k and 2k + 1 share weight k. A vector that is too short repeats its last value, and an
    // empty one weights all bins equally.
    weights_[bin] = weights.empty() ? 1.0f : weights[std::min(weights.size() - 1, static_cast<size_t>(bin / 2))];
  }
}

InterauralEstimate InterauralEstimator::Analyse(const float* left, const float* right) {
  const int window = Window();
  const int size = fft_.Size();
  // Both ears in one transform: z = left + i right; their spectra come apart
  // by the conjugate symmetry of real signals.
  for (int i = 0; i < window; ++i) left_[i] = Complex(left[i] * taper_[i], right[i] * taper_[i]);
  // After an earlier call left_ still holds that call's correlation, so the padding must be
  // cleared each time.
  std::fill(left_.begin() + window, left_.end(), Complex{});
  fft_.Forward(left_);

  InterauralEstimate estimate;
  double energy_left = 0, energy_right = 0;
  for (int bin = 0; bin < size; ++bin) {
    const Complex z = left_[bin];
    const Complex mirror = std::conj(left_[(size - bin) % size]);
    const Complex l = 0.5f * (z + mirror);
    const Complex r = Complex(0.0f, -0.5f) * (z - mirror);
    // The upper half mirrors the lower: with size 4096, bin 4095 takes weight 1. Equal weights on
    // mirrored bins keep the correlation real.
    const int folded = bin <= size / 2 ? bin : size - bin;
    const float w = weights_[folded];
    energy_left += w * std::norm(l);
    energy_right += w * std::norm(r);
    // Cross-spectrum: correlation(tau) = sum_n left[n + tau] * right[n].
    right_[bin] = w * l * std::conj(r);
  }
  // The products were gathered in right_ because the loop still reads left_ at mirrored bins.
  std::swap(left_, right_);
  fft_.Inverse(left_);
  estimate.energy_left = static_cast<float>(energy_left / size);
  estimate.energy_right = static_cast<float>(energy_right / size);

  // A source on the left reaches the left ear first: right[n] ~ left[n - d],
  // so the correlation peaks at tau = -d.
  int best = 0;
  float best_value = -1e30f;
  for (int lag = -kMaxLag; lag <= kMaxLag; ++lag) {
    // Negative lags wrap to the buffer's end: lag -5 is read at size - 5.
    const float value = left_[(lag + size) % size].real();
    if (value > best_value) {
      best_value = value;
      best = lag;
    }
  }
  float offset = 0;
  // Fits a parabola through the peak and its neighbours: 0.6, 1.0, 0.8 gives curvature -0.6 and
  // offset +0.17, towards the larger neighbour. A peak on the range's edge stays whole.
  if (best > -kMaxLag && best < kMaxLag) {
    const float before = left_[(best - 1 + size) % size].real();
    const float after = left_[(best + 1 + size) % size].real();
    const float curvature = before - 2 * best_value + after;
    if (curvature < 0) offset = 0.5f * (before - after) / curvature;
  }
  estimate.lead_frames = -(best + offset);
  double odd = 0;
  for (int lag = 1; lag <= kMaxLag; ++lag) odd += left_[size - lag].real() - left_[lag].real();
  const double scale = std::sqrt(energy_left * energy_right) / size;
  estimate.coherence = scale > 0 ? static_cast<float>(best_value / scale) : 0.0f;
  const double mean_energy = 0.5 * (energy_left + energy_right) / size;
  estimate.odd_side = mean_energy > 0 ? static_cast<float>(odd / mean_energy) : 0.0f;
  return estimate;
}

std::vector<float> ContrastWeights(const std::vector<float>& wanted, const std::vector<float>& unwanted) {
  std::vector<float> weights(wanted.size());
  float peak = 0;
  for (float v : wanted) peak = std::max(peak, v);
  for (size_t i = 0; i < wanted.size(); ++i) {
    const float other = i < unwanted.size() ? unwanted[i] : 0.0f;
    // Bins where the wanted sound is next to nothing carry only noise.
    const float floor = peak * 1e-4f;
    // An all-zero `wanted` makes the floor 0 as well; the strict comparison then yields 0 instead
    // of dividing by zero.
    weights[i] = wanted[i] > floor ? wanted[i] / (wanted[i] + other + floor) : 0.0f;
  }
  return weights;
}

std::vector<float> PowerSpectrum(const std::vector<float>& mono, int window) {
  Fft fft(window);
  std::vector<float> power(window / 2 + 1, 0.0f);
  std::vector<Complex> data(window);
  int count = 0;
  // Windows overlap by half and an incomplete last one is dropped; a recording shorter than one
  // window returns zeros.
  for (size_t start = 0; start + window <= mono.size(); start += window / 2, ++count) {
    for (int i = 0; i < window; ++i) {
      const float taper = static_cast<float>(0.5 - 0.5 * std::cos(2.0 * M_PI * (i + 0.5) / window));
      data[i] = Complex(mono[start + i] * taper, 0.0f);
    }
    fft.Forward(data);
    for (int bin = 0; bin <= window / 2; ++bin) power[bin] += std::norm(data[bin]);
  }
  if (count > 0) {
    for (float& p : power) p /= count;
  }
  return power;
}

}  // namespace earplay
