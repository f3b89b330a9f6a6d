/*
 * Adds a reverb tail to a stereo or mono signal. Each channel runs through its own set of filters:
 * the combs all take the same input and their outputs are summed, then the all-passes process that
 * sum one after another. The wet result is scaled and the dry input is added on top.
 */
#include "tools/datakit/reverb.h"

#include <algorithm>

namespace nevrin::data {
namespace {

// Repeats its input every `length` frames, each time quieter and duller. The length must be at
// least 1, because the position wraps by the buffer size.
class Comb {
 public:
  Comb(size_t length, float feedback, float damping) : buffer_(length, 0.0f), feedback_(feedback), damping_(damping) {}
  float Process(float x) {
    const float y = buffer_[at_];
    // A one-pole low-pass inside the loop: higher damping removes more treble on each trip, while
    // low tones lose only what `feedback_` takes.
    filter_ = y * (1 - damping_) + filter_ * damping_;
    buffer_[at_] = x + filter_ * feedback_;
    at_ = (at_ + 1) % buffer_.size();
    return y;
  }

 private:
  std::vector<float> buffer_;
  size_t at_ = 0;
  float feedback_, damping_, filter_ = 0;
};

// Smears the combs' distinct echoes into a denser tail; like the comb, it needs a length of at
// least 1.
class AllPass {
 public:
  explicit AllPass(size_t length) : buffer_(length, 0.0f) {}
  float Process(float x) {
    const float delayed = buffer_[at_];
    const float y = delayed - x;
    buffer_[at_] = x + delayed * 0.5f;
    at_ = (at_ + 1) % buffer_.size();
    return y;
  }

 private:
  std::vector<float> buffer_;
  size_t at_ = 0;
};

// Delay lengths at 44100 Hz; the right channel is offset for width.
constexpr int kCombLengths[] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
constexpr int kAllPassLengths[] = {556, 441, 341, 225};
constexpr int kStereoSpread = 23;

Signal RunChannel(const Signal& input, const ReverbSettings& s, size_t length, int spread) {
  std::vector<Comb> combs;
  std::vector<AllPass> allpasses;
  for (int n : kCombLengths) {
    // Truncated to whole frames: with size 1.3, 1116 becomes 1450 on the left and 1139 becomes
    // 1480 on the right.
    combs.emplace_back(static_cast<size_t>((n + spread) * s.size), static_cast<float>(s.room),
                       static_cast<float>(s.damping));
  }
  for (int n : kAllPassLengths) allpasses.emplace_back(static_cast<size_t>((n + spread) * s.size));
  Signal out(length);
  for (size_t i = 0; i < length; ++i) {
    // Scaled down because eight feedback loops add up. Past the input's end, zeros are fed in so
    // the tail can ring out.
    const float x = i < input.size() ? input[i] * 0.015f : 0.0f;
    float y = 0;
    for (Comb& c : combs) y += c.Process(x);
    for (AllPass& a : allpasses) y = a.Process(y);
    out[i] = y;
  }
  return out;
}

}  // namespace

StereoSignal Reverberate(const StereoSignal& input, const ReverbSettings& settings, double tail_seconds) {
  const size_t length = std::max(input.left.size(), input.right.size()) + Frames(tail_seconds);
  StereoSignal out{RunChannel(input.left, settings, length, 0), RunChannel(input.right, settings, length, kStereoSpread)};
  for (size_t i = 0; i < length; ++i) {
    out.left[i] *= static_cast<float>(settings.wet);
    out.right[i] *= static_cast<float>(settings.wet);
    if (i < input.left.size()) out.left[i] += input.left[i] * static_cast<float>(settings.dry);
    if (i < input.right.size()) out.right[i] += input.right[i] * static_cast<float>(settings.dry);
  }
  return out;
}

StereoSignal Reverberate(const Signal& input, const ReverbSettings& settings, double tail_seconds) {
  // Both sides get the same input, so the stereo width comes only from the right channel's longer
  // delays.
  return Reverberate(StereoSignal{input, input}, settings, tail_seconds);
}

}  // namespace nevrin::data
