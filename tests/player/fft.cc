/*
 * Computes radix-2 Fourier transforms in place, with bit-reversal and twiddle tables built once by
 * the constructor and only read afterwards. Both directions share one routine: it reorders the
 * input, then merges pairs of half-size results until a single full-size one remains.
 */
#include "player/fft.h"

#include <cmath>
#include <stdexcept>
#include <utility>

namespace earplay {

Fft::Fft(int size) : size_(size) {
  if (size < 2 || (size & (size - 1)) != 0) throw std::invalid_argument("FFT size must be a power of two");
  int bits = 0;
  while ((1 << bits) < size) ++bits;
  bit_reverse_.resize(size);
  for (int i = 0; i < size; ++i) {
    int r = 0;
    // With size 8, i = 3 (011) becomes 6 (110).
    for (int b = 0; b < bits; ++b) r |= ((i >> b) & 1) << (bits - 1 - b);
    bit_reverse_[i] = r;
  }
  twiddles_.resize(size / 2);
  for (int k = 0; k < size / 2; ++k) {
    const double angle = -2.0 * M_PI * k / size;
    twiddles_[k] = Complex(static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle)));
  }
}

void Fft::Forward(std::vector<Complex>& data) const { Transform(data, false); }

void Fft::Inverse(std::vector<Complex>& data) const {
  Transform(data, true);
  const float scale = 1.0f / size_;
  for (Complex& c : data) c *= scale;
}

void Fft::Transform(std::vector<Complex>& data, bool inverse) const {
  if (static_cast<int>(data.size()) != size_) throw std::invalid_argument("FFT data size mismatch");
  for (int i = 0; i < size_; ++i) {
    // Swapping when i is the smaller index moves each pair once; a second swap would undo it.
    if (i < bit_reverse_[i]) std::swap(data[i], data[bit_reverse_[i]]);
  }
  for (int len = 2; len <= size_; len <<= 1) {
    const int half = len / 2;
    const int stride = size_ / len;
    for (int start = 0; start < size_; start += len) {
      for (int k = 0; k < half; ++k) {
        // The table holds steps of 1 / size, so shorter stages skip through it: size 8 and len 4
        // use every second entry.
        Complex w = twiddles_[k * stride];
        if (inverse) w = std::conj(w);
        const Complex odd = data[start + k + half] * w;
        data[start + k + half] = data[start + k] - odd;
        data[start + k] += odd;
      }
    }
  }
}

}  // namespace earplay
