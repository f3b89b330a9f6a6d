// Recognises known recordings in a stream of feature frames by normalised
// cross-correlation against each recording's frames, and reports each
// recognised recording once, when it has been heard to its end (or to the end
// of the part that is matched).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "player/band_features.h"

namespace earplay {

struct Detection {
  int group = 0;
  int index = 0;          // the recording's number within its group
  int64_t end_frame = 0;  // feature frame (hop) at which the match ended
  int frames = 0;         // length of the matched part, in frames
  float score = 0;        // normalised correlation, up to 1
};

class TemplateMatcher {
 public:
  // `max_frames` keeps only the beginning of long recordings, so that they are
  // recognised early; leading and trailing silence is cut first.
  void Add(int group, int index, const std::vector<float>& mono, float threshold, int max_frames = 1 << 30);

  // Takes the next frame of the stream; appends the recordings that are now
  // decided. Of several recordings of one group heard over the same stretch
  // (a word that begins another, longer one), only the best-matching is
  // reported, the longer one on a near tie.
  void Push(const FeatureFrame& frame, std::vector<Detection>& out);
  int64_t FrameCount() const { return frame_count_; }
  // Best score of a recording over the stream's latest frames (diagnostics).
  float LastScore(int group, int index) const;

 private:
  struct Template {
    int group;
    int index;
    float threshold;
    std::vector<float> values;  // frames x bands, zero mean, unit norm
    int frames;
    float previous = -1, before_previous = -1;
    int64_t quiet_until = 0;
  };
  struct Candidate {
    Detection detection;
    int64_t decide_at;
    bool decided = false;
  };

  float Score(const Template& t) const;

  std::vector<Template> templates_;
  std::vector<FeatureFrame> history_;  // ring of the latest frames
  std::vector<double> frame_sum_, frame_square_;  // prefix sums over the stream, ring
  int64_t frame_count_ = 0;
  int max_template_frames_ = 0;
  std::vector<Candidate> candidates_;
};

// The first and one-past-last samples louder than `fraction` of the peak
// ({0, 0} for silence), and the recording cut to them.
std::pair<size_t, size_t> SoundSpan(const std::vector<float>& mono, float fraction = 0.02f);
std::vector<float> TrimSilence(const std::vector<float>& mono, float fraction = 0.02f);

}  // namespace earplay
