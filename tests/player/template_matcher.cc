/*
 * Compares the latest stretch of a feature stream with stored templates and reports the best match
 * of each group. Add cuts silence from a recording and stores its frames with zero mean and unit
 * norm, so that Score needs only a dot product divided by the window's own norm. Push puts a frame
 * in the ring, extends the running sums, scores every template and turns score peaks into
 * candidates. Candidates wait until longer rivals of their group could have ended, and only the
 * unbeaten ones are output.
 */
#include "player/template_matcher.h"

#include <algorithm>
#include <cmath>

namespace earplay {
namespace {

constexpr int kRing = 1024;  // frames kept: longer than any matched part (11.9 s)

// True when the shared stretch is more than half of the shorter match. Two 40-frame matches
// sharing 20 frames do not overlap, with 21 they do; for matches apart the difference is negative.
bool Overlap(const Detection& a, const Detection& b) {
  const int64_t start = std::max(a.end_frame - a.frames, b.end_frame - b.frames);
  const int64_t end = std::min(a.end_frame, b.end_frame);
  return (end - start) * 2 > std::min(a.frames, b.frames);
}

}  // namespace

std::pair<size_t, size_t> SoundSpan(const std::vector<float>& mono, float fraction) {
  float peak = 0;
  for (float v : mono) peak = std::max(peak, std::fabs(v));
  // Without this the limit would be 0 and the whole silent recording would count as sound.
  if (peak == 0) return {0, 0};
  // A peak of 10000 with fraction 0.02 gives 200. Only the ends are cut by it; quiet stretches
  // inside stay.
  const float limit = peak * fraction;
  size_t first = 0, last = mono.size();
  while (first < last && std::fabs(mono[first]) < limit) ++first;
  while (last > first && std::fabs(mono[last - 1]) < limit) --last;
  return {first, last};
}

std::vector<float> TrimSilence(const std::vector<float>& mono, float fraction) {
  const auto [first, last] = SoundSpan(mono, fraction);
  return std::vector<float>(mono.begin() + first, mono.begin() + last);
}

void TemplateMatcher::Add(int group, int index, const std::vector<float>& mono, float threshold, int max_frames) {
  std::vector<FeatureFrame> frames = FeatureExtractor::OfRecording(TrimSilence(mono));
  if (static_cast<int>(frames.size()) > max_frames) frames.resize(max_frames);
  // One less than the ring, because Score reads the sums at both ends of the window: at 1024
  // frames both would fall in the same slot and the difference would be 0.
  frames.resize(std::min<size_t>(frames.size(), kRing - 1));
  if (frames.size() < 4) return;  // nothing to recognise
  Template t{group, index, threshold, {}, static_cast<int>(frames.size())};
  double sum = 0;
  for (const FeatureFrame& f : frames) {
    for (float v : f) sum += v;
  }
  // One mean over all frames and bands, so the differences between bands survive.
  const double mean = sum / (frames.size() * kBandCount);
  double norm = 0;
  for (const FeatureFrame& f : frames) {
    for (float v : f) {
      t.values.push_back(static_cast<float>(v - mean));
      norm += (v - mean) * (v - mean);
    }
  }
  // All values are equal: there is no shape to match and the scale would divide by zero.
  if (norm <= 0) return;
  const float scale = static_cast<float>(1.0 / std::sqrt(norm));
  for (float& v : t.values) v *= scale;
  max_template_frames_ = std::max(max_template_frames_, t.frames);
  templates_.push_back(std::move(t));
}

// The correlation of the template with the newest t.frames frames. -1 also stands for no score,
// when too few frames have come or the window is flat.
float TemplateMatcher::Score(const Template& t) const {
  if (frame_count_ < t.frames) return -1;
  // Window sums from the prefix sums; the template is zero-mean, so the
  // window's mean drops out of the dot product.
  const int64_t end = frame_count_, start = frame_count_ - t.frames;
  // Slot n % kRing holds the total of the first n frames. With 1500 frames pushed and a template
  // of 100, the window's sum is slot 476 minus slot 376.
  const double sum = frame_sum_[end % kRing] - frame_sum_[start % kRing];
  const double square = frame_square_[end % kRing] - frame_square_[start % kRing];
  const double n = static_cast<double>(t.frames) * kBandCount;
  // The sum of squared deviations, not divided by n; its root is the norm of the window with its
  // mean removed.
  const double variance = square - sum * sum / n;
  if (variance <= 1e-9) return -1;
  double dot = 0;
  const float* values = t.values.data();
  for (int k = 0; k < t.frames; ++k) {
    const FeatureFrame& f = history_[(start + k) % kRing];
    float partial = 0;
    for (int b = 0; b < kBandCount; ++b) partial += values[b] * f[b];
    dot += partial;
    values += kBandCount;
  }
  return static_cast<float>(dot / std::sqrt(variance));
}

void TemplateMatcher::Push(const FeatureFrame& frame, std::vector<Detection>& out) {
  if (history_.empty()) {
    history_.resize(kRing);
    frame_sum_.assign(kRing, 0.0);
    frame_square_.assign(kRing, 0.0);
  }
  double sum = 0, square = 0;
  for (float v : frame) {
    sum += v;
    square += static_cast<double>(v) * v;
  }
  // The frame goes in at the old count, its running totals at the count after it. Score relies on
  // this offset of one between the rings.
  history_[frame_count_ % kRing] = frame;
  const double previous_sum = frame_sum_[frame_count_ % kRing];
  const double previous_square = frame_square_[frame_count_ % kRing];
  ++frame_count_;
  frame_sum_[frame_count_ % kRing] = previous_sum + sum;
  frame_square_[frame_count_ % kRing] = previous_square + square;

  for (Template& t : templates_) {
    const float score = Score(t);
    // A local maximum above the threshold, one frame late.
    if (t.previous >= t.threshold && t.previous >= t.before_previous && t.previous > score &&
        frame_count_ - 1 >= t.quiet_until) {
      // The peak belongs to the previous frame. With threshold 0.75 and scores 0.70, 0.82, 0.79 at
      // counts 200, 201, 202, count 202 creates a candidate that ends at 201 with 0.82.
      Detection d{t.group, t.index, frame_count_ - 1, t.frames, t.previous};
      // Wait until every longer recording of the group that could be under
      // way has had the chance to end as well.
      int longest = 0;
      for (const Template& other : templates_) {
        if (other.group == t.group) longest = std::max(longest, other.frames);
      }
      // An 80-frame match ending at 201, in a group whose longest is 120, is decided at 243. A
      // 120-frame rival with the same start ends at 241 and is seen at 242, just in time.
      candidates_.push_back({d, d.end_frame + std::max(0, longest - t.frames) + 2});
      // Mutes this template for half its length, so ripples around one peak do not become further
      // candidates.
      t.quiet_until = frame_count_ - 1 + t.frames / 2;
    }
    t.before_previous = t.previous;
    t.previous = score;
  }

  // Decide the candidates whose time has come, against every overlapping
  // candidate of their group.
  for (size_t i = 0; i < candidates_.size();) {
    Candidate& c = candidates_[i];
    if (c.decided || c.decide_at > frame_count_) {
      ++i;
      continue;
    }
    bool beaten = false;
    for (const Candidate& other : candidates_) {
      if (&other == &c || other.detection.group != c.detection.group) continue;
      if (!Overlap(other.detection, c.detection)) continue;
      // Scores this close count as a tie, which the longer match wins: 0.80 over 120 frames beats
      // 0.82 over 80, but loses to 0.84.
      const float margin = 0.03f;
      const float mine = c.detection.score, theirs = other.detection.score;
      if (theirs > mine + margin ||
          (std::fabs(theirs - mine) <= margin && (other.detection.frames > c.detection.frames ||
                                                  (other.detection.frames == c.detection.frames && theirs > mine)))) {
        beaten = true;
        break;
      }
    }
    if (!beaten) out.push_back(c.detection);
    // A decided candidate still takes part in the decisions about its
    // overlapping rivals until they are decided too.
    c.decided = true;
    ++i;
  }
  // Drop decided candidates that no undecided candidate can overlap any more.
  std::erase_if(candidates_, [&](const Candidate& c) {
    // An overlapping rival starts before this end, so it is decided at most the longest template
    // plus one frame after it. Twice the longest, which is at least 4 frames, covers that.
    return c.decided && c.detection.end_frame + 2 * max_template_frames_ < frame_count_;
  });
}

// The score from the latest Push, not a maximum over time; -1 too for a recording that Add did not
// keep.
float TemplateMatcher::LastScore(int group, int index) const {
  for (const Template& t : templates_) {
    if (t.group == group && t.index == index) return t.previous;
  }
  return -1;
}

}  // namespace earplay
