// A small in-place radix-2 FFT, enough for the listener's spectra and
// cross-correlations (sizes are powers of two).
#pragma once

#include <complex>
#include <vector>

namespace earplay {

using Complex = std::complex<float>;

class Fft {
 public:
  explicit Fft(int size);
  int Size() const { return size_; }
  // Forward transform in place (no scaling).
  void Forward(std::vector<Complex>& data) const;
  // Inverse transform in place, scaled by 1 / size.
  void Inverse(std::vector<Complex>& data) const;

 private:
  void Transform(std::vector<Complex>& data, bool inverse) const;

  int size_;
  std::vector<int> bit_reverse_;
  std::vector<Complex> twiddles_;  // e^{-2 pi i k / size}, k < size / 2
};

}  // namespace earplay
