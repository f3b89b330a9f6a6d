/*
 * Follows known recordings through a two-ear sample stream by normalised correlation. Found opens
 * a track near a given sample; Push appends audio and moves each live track on through Follow.
 * Follow measures one window after another with Measure and, when a recording runs out, asks
 * FindNext which recording the same voice plays next. Estimate condenses a track's stored windows
 * into levels, filters and match qualities, and FindNext relies on it as well. Positions are
 * absolute stream samples counted from the first Push, so they stay valid when old audio is
 * trimmed.
 */
#include "player/growl_tracker.h"

#include <algorithm>
#include <cmath>

#include "player/fft.h"
#include "player/template_matcher.h"

namespace earplay {
namespace {

constexpr int64_t kKeptSamples = 6 * 44100;
// Each ear hears the play from its start plus a delay of 0 to 23.1 frames
// (the extra path round the head), whole frames after truncation.
constexpr int kLeastDelay = -2;
constexpr int kMostDelay = 26;
// Whole-frame sums tried around kBothDelays, which is 0.18 / 343 * 44100 = 23.14.
constexpr int kLeastDelaySum = 22;
constexpr int kMostDelaySum = 26;
constexpr double kBothDelays = 0.18 / 343.0 * 44100.0;  // the two delays add up to this
constexpr int kCoarseFilters[] = {0, 4, 7};            // tried while searching the delay
constexpr int kFoundReach = 64;     // around where the opening search put a growl
constexpr int kFoundProbe = 8192;   // samples matched to place a new track
constexpr int kNextSize = 16384;    // transform size of the search for the next growl
constexpr int kNextProbe = 8192;    // samples of the next growl matched
constexpr int kNextBefore = 256;    // it may begin this much before the last one ended
constexpr int kNextAfter = kNextSize - kNextProbe - kNextBefore;  // or this much after (0.18 s)
constexpr float kNextQuality = 0.25f;
constexpr float kFoundQuality = 0.18f;
constexpr float kGoodQuality = 0.2f;  // a window this good moves the delays
constexpr int kWeakRun = 4;           // this many weak windows in a row: the voice fell silent
constexpr size_t kWindowsKept = 400;

// Cosine similarity: a scaled copy of the reference gives 1 at any volume. Silence on either side
// gives 0 instead of a division by zero.
double Normalised(double dot, double reference, double energy) {
  return reference > 0 && energy > 0 ? dot / std::sqrt(reference * energy) : 0.0;
}

}  // namespace

// Prepares each recording once per candidate filter, so that matching can compare an ear with
// versions muffled to different degrees. The filter is a one-pole smoother: a coefficient of 1
// leaves the samples as they are, smaller ones damp the high frequencies.
GrowlTracker::GrowlTracker(const std::vector<std::vector<float>>& recordings) {
  for (const std::vector<float>& recording : recordings) {
    Filtered filtered;
    filtered.sound_begin = SoundSpan(recording).first;
    for (int f = 0; f < kFilterCount; ++f) {
      const float a = kFilterCandidates[f];
      std::vector<float>& out = filtered.samples[f];
      std::vector<double>& energy = filtered.energy[f];
      out.resize(recording.size());
      energy.assign(recording.size() + 1, 0.0);
      float state = 0;
      for (size_t i = 0; i < recording.size(); ++i) {
        state = recording[i] * a + state * (1 - a);
        out[i] = state;
        // Running sum with one extra entry in front: the energy of samples p to q - 1 is energy[q]
        // - energy[p], without a loop.
        energy[i + 1] = energy[i] + static_cast<double>(state) * state;
      }
    }
    recordings_.push_back(std::move(filtered));
  }
}

// The pointer holds until the next Push, which may move or trim the buffer. The position is not
// checked here.
const float* GrowlTracker::Ear(int ear, int64_t at) const { return ears_[ear].data() + (at - stream_begin_); }

// True when the half-open range from..to lies wholly in the audio still kept.
bool GrowlTracker::Have(int64_t from, int64_t to) const { return from >= stream_begin_ && to <= stream_end_; }

void GrowlTracker::Push(const float* left, const float* right, size_t count, bool moving) {
  // Only changes are logged, as the sample where the new state begins; a stretch lasts until the
  // next entry.
  if (moving_.empty() || moving_.back().second != moving) moving_.push_back({stream_end_, moving});
  ears_[0].insert(ears_[0].end(), left, left + count);
  ears_[1].insert(ears_[1].end(), right, right + count);
  stream_end_ += static_cast<int64_t>(count);
  // The extra second of slack means the costly erase at the front runs about once per second of
  // audio, not on each call. Both ears lose the same number of samples, so one stream_begin_
  // serves both.
  if (static_cast<int64_t>(ears_[0].size()) > kKeptSamples + 44100) {
    const size_t drop = ears_[0].size() - kKeptSamples;
    for (auto& ear : ears_) ear.erase(ear.begin(), ear.begin() + static_cast<std::ptrdiff_t>(drop));
    stream_begin_ += static_cast<int64_t>(drop);
  }
  while (moving_.size() > 1 && moving_[1].first <= stream_begin_) moving_.pop_front();
  for (GrowlTrack& track : tracks_) {
    if (track.alive) Follow(track);
  }
  // Forget tracks long silent.
  std::erase_if(tracks_, [&](const GrowlTrack& t) { return !t.alive && t.ended_at < stream_end_ - 10 * 44100; });
}

// Tries each start within `reach` of `near` and returns the one where the audible beginning of the
// recording fits best. The result is the start of the play, leading silence included. When no
// candidate lies wholly in the kept audio, it returns `near` with a quality of -1.
int64_t GrowlTracker::BestStart(int ear, int recording, int64_t near, int reach, int length, double* quality) const {
  const Filtered& r = recordings_[recording];
  const int64_t sound = static_cast<int64_t>(r.sound_begin);
  const std::vector<float>& reference = r.samples[0];
  length = std::min<int>(length, static_cast<int>(reference.size() - r.sound_begin));
  const double reference_energy = r.energy[0][sound + length] - r.energy[0][sound];
  int64_t best = near;
  double best_quality = -1;
  for (int64_t start = near - reach; start <= near + reach; ++start) {
    if (!Have(start + sound, start + sound + length)) continue;
    const float* x = Ear(ear, start + sound);
    const float* y = reference.data() + sound;
    double dot = 0, energy = 0;
    for (int k = 0; k < length; ++k) {
      dot += static_cast<double>(x[k]) * y[k];
      energy += static_cast<double>(x[k]) * x[k];
    }
    const double q = Normalised(dot, reference_energy, energy);
    if (q > best_quality) best_quality = q, best = start;
  }
  *quality = best_quality;
  return best;
}

// `near` is where the sound becomes audible, so the recording's leading silence is subtracted to
// get the start of the play: heard at 50000 with 1000 silent samples, it started at 49000.
void GrowlTracker::Found(int index, int64_t near) {
  if (index < 0 || index >= static_cast<int>(recordings_.size())) return;
  const int64_t start_near = near - static_cast<int64_t>(recordings_[index].sound_begin);
  for (const GrowlTrack& t : tracks_) {
    // The same recording within 192 samples of a live track is the same play reported again; a
    // second track would count the monster twice.
    if (t.alive && t.recording == index && std::llabs(t.origin - start_near) < 3 * kFoundReach) return;
  }
  double quality[2];
  GrowlTrack track;
  track.recording = index;
  // Each ear on its own: the delays differ by up to 23 frames.
  for (int ear = 0; ear < 2; ++ear) {
    track.start[ear] = BestStart(ear, index, start_near, kFoundReach, kFoundProbe, &quality[ear]);
  }
  // One ear matching well enough is sufficient, since the other may hear the growl too faintly.
  if (std::max(quality[0], quality[1]) < kFoundQuality) return;
  if (std::llabs(track.start[1] - track.start[0]) > 30) {
    // One ear was found on something else: place it by the better one.
    const int good = quality[0] >= quality[1] ? 0 : 1;
    track.start[1 - good] = BestStart(1 - good, index, track.start[good], 30, kFoundProbe, &quality[1 - good]);
  }
  track.id = next_id_++;
  // The origin is the play's start before either ear's delay. Starts of 1000 and 1010 give (2010 -
  // 23.14) / 2, rounded to 993, hence delays of 7 and 17.
  track.origin = std::llround((track.start[0] + track.start[1] - kBothDelays) / 2.0);
  // Measuring begins at the audible part, as silence has nothing to match and would count as weak
  // windows.
  track.measured_until = track.origin + static_cast<int64_t>(recordings_[index].sound_begin);
  tracks_.push_back(track);
  // Catches up at once with the audio already in the buffer. It works on the stored copy, so the
  // progress is kept.
  Follow(tracks_.back());
}

// Takes as many whole windows as the stream allows and returns when more audio is needed;
// measured_until marks where the next call resumes.
void GrowlTracker::Follow(GrowlTrack& track) {
  while (track.alive) {
    const Filtered& r = recordings_[track.recording];
    const int64_t length = static_cast<int64_t>(r.samples[0].size());
    const int64_t begin = track.measured_until;
    const int64_t position = begin - track.origin;  // in the recording
    // A remainder shorter than one window is not measured. When FindNext succeeds, the loop goes
    // on in the new recording; otherwise the track has ended or must wait for more samples.
    if (position + kTrackWindow > length) {
      if (!FindNext(track)) return;
      continue;
    }
    // The audio here has been trimmed, so skip to the first position whose smallest delay is still
    // kept: with stream_begin_ at 1000 that is 1002. The loop then checks again, because the skip
    // may pass the recording's end.
    if (begin + kLeastDelay < stream_begin_) {
      track.measured_until = stream_begin_ - kLeastDelay;
      continue;
    }
    // Measure reads up to the largest delay, so the window must be complete even 26 samples late.
    if (begin + kMostDelay + kTrackWindow > stream_end_) return;
    Measure(track, begin);
    track.measured_until = begin + kTrackWindow;
  }
}

// Finds the delays of both ears for one window, then stores the raw sums there for Estimate to add
// up. Returns false when the voice is judged cut off, which also clears `alive` and so ends the
// loop in Follow.
bool GrowlTracker::Measure(GrowlTrack& track, int64_t begin) {
  const Filtered& r = recordings_[track.recording];
  const int64_t position = begin - track.origin;
  TrackWindow window;
  window.begin = begin;
  double best_of_ears = 0;
  auto energy_at = [&](const float* x) {
    double energy = 0;
    for (int k = 0; k < kTrackWindow; ++k) energy += static_cast<double>(x[k]) * x[k];
    return energy;
  };
  auto dot_at = [&](const float* x, int f) {
    const float* y = r.samples[f].data() + position;
    double sum = 0;
    for (int k = 0; k < kTrackWindow; ++k) sum += static_cast<double>(x[k]) * y[k];
    return sum;
  };
  auto reference_of = [&](int f) { return r.energy[f][position + kTrackWindow] - r.energy[f][position]; };
  // Each ear's match at every delay it can have: the head may have turned
  // since the last window.
  constexpr int kDelays = kMostDelay - kLeastDelay + 1;
  std::array<std::array<double, kDelays>, 2> match{};
  for (int ear = 0; ear < 2; ++ear) {
    for (int delay = kLeastDelay; delay <= kMostDelay; ++delay) {
      const float* x = Ear(ear, begin + delay);
      const double energy = energy_at(x);
      double best = -2;
      // Three filters are enough to locate the delay and keep this search of 29 delays per ear
      // affordable; the full set is tried later, at the chosen delay alone.
      for (int f : kCoarseFilters) best = std::max(best, Normalised(dot_at(x, f), reference_of(f), energy));
      match[ear][delay - kLeastDelay] = best;
    }
  }
  // The two delays add up to the path round the head (23.1 frames, whole
  // frames after truncation): choose them together.
  double best = -4;
  int best_left = static_cast<int>(track.start[0] - track.origin);
  int best_right = static_cast<int>(track.start[1] - track.origin);
  for (int left = kLeastDelay; left <= kMostDelay; ++left) {
    for (int sum = kLeastDelaySum; sum <= kMostDelaySum; ++sum) {
      const int right = sum - left;
      if (right < kLeastDelay || right > kMostDelay) continue;
      // Adding the qualities lets a clear ear settle the delay of a faint one: with a sum of 23, a
      // left delay of 5 ties the right one to 18.
      const double q = match[0][left - kLeastDelay] + match[1][right - kLeastDelay];
      if (q > best) best = q, best_left = left, best_right = right;
    }
  }
  // In a poor window the best delay may be chance, so the previous delays stay and are used for
  // the sums below.
  if (std::max(match[0][best_left - kLeastDelay], match[1][best_right - kLeastDelay]) >= kGoodQuality) {
    track.start[0] = track.origin + best_left;
    track.start[1] = track.origin + best_right;
  }
  for (int ear = 0; ear < 2; ++ear) {
    const float* x = Ear(ear, track.start[ear] + position);
    window.energy[ear] = energy_at(x);
    double ear_best = 0;
    for (int f = 0; f < kFilterCount; ++f) {
      window.dot[ear][f] = dot_at(x, f);
      window.reference[ear][f] = reference_of(f);
      ear_best = std::max(ear_best, Normalised(window.dot[ear][f], window.reference[ear][f], window.energy[ear]));
    }
    best_of_ears = std::max(best_of_ears, ear_best);
  }
  {
    const float* left = Ear(0, track.start[0] + position);
    // Both ears are read at the same stream samples, so sound that is equal in both cancels in
    // their difference.
    const float* right_at_left = Ear(1, track.start[0] + position);
    // The recording as each ear hears it, read at the other ear's delay.
    const int64_t lead = track.start[1] - track.start[0];
    const float* y = r.samples[0].data() + position;
    double dl = 0, dr = 0, sl = 0, sr = 0, lr = 0;
    for (int k = 0; k < kTrackWindow; ++k) {
      // Sample k of the left ear's copy sits at stream s; the right ear's
      // copy at the same stream sample is recording sample k - lead.
      const int64_t other = position + k - lead;
      // Near the ends of the recording the shifted index can fall outside it; nothing plays there,
      // so it counts as silence.
      const float yr = other >= 0 && other < static_cast<int64_t>(r.samples[0].size()) ? r.samples[0][other] : 0.0f;
      const float at_left_l = left[k];
      const float at_left_r = right_at_left[k];
      dl += static_cast<double>(at_left_l - at_left_r) * y[k];
      sl += static_cast<double>(at_left_l + at_left_r) * y[k];
      dr += static_cast<double>(at_left_l - at_left_r) * yr;
      sr += static_cast<double>(at_left_l + at_left_r) * yr;
      lr += static_cast<double>(y[k]) * yr;
    }
    window.difference_left = dl;
    window.difference_right = dr;
    window.sum_left = sl;
    window.sum_right = sr;
    window.left_right = lr;
  }
  window.lead = static_cast<int>(track.start[1] - track.start[0]);
  // Whether the listener moved while this window was mixed.
  for (size_t i = 0; i < moving_.size(); ++i) {
    // The latest stretch is still open, so it is taken to reach past the end of the stream.
    const int64_t stretch_end = i + 1 < moving_.size() ? moving_[i + 1].first : stream_end_ + 1;
    if (moving_[i].second && moving_[i].first < begin + kTrackWindow && stretch_end > begin) window.moving = true;
  }
  track.windows.push_back(window);
  if (track.windows.size() > kWindowsKept) track.windows.pop_front();
  // A voice cut off by a shot leaves only unrelated sound behind.
  track.weak_windows = best_of_ears < 0.1 ? track.weak_windows + 1 : 0;
  if (track.weak_windows >= kWeakRun) {
    track.alive = false;
    track.cut_off = true;
    // Goes back three windows from the current one, to the first weak window of the run, rather
    // than to the moment the silence was noticed.
    track.ended_at = begin - (kWeakRun - 1) * kTrackWindow;
    return false;
  }
  return true;
}

// Looks for the recording that follows the one just finished. False with the track still alive
// means more audio is needed; false with it dead means nothing followed. On true the track has
// been moved to the new play.
bool GrowlTracker::FindNext(GrowlTrack& track) {
  // The better ear of the latest windows, through its filter.
  int ear = 0;
  int filter = 0;
  if (!track.windows.empty()) {
    // Windows taken while moving are included, so that a turning listener still yields an ear and
    // a filter.
    const GrowlEstimate e = Estimate(track, track.windows.back().begin - 8 * kTrackWindow, stream_end_, true);
    ear = e.quality[1] > e.quality[0] ? 1 : 0;
    for (int f = 0; f < kFilterCount; ++f) {
      // Estimate reports the filter's coefficient, not its index, so the index is looked up again.
      if (std::fabs(kFilterCandidates[f] - e.filter[ear]) < 0.05) filter = f;
    }
  }
  const int64_t ended = track.start[ear] + static_cast<int64_t>(recordings_[track.recording].samples[0].size());
  const int64_t delay = track.start[ear] - track.origin;
  // Every recording's sound part must be inside the stream.
  size_t longest_lead = 0;
  for (const Filtered& r : recordings_) longest_lead = std::max(longest_lead, r.sound_begin);
  const int64_t from = ended - kNextBefore;
  // Nothing has been changed yet, so Follow can simply ask again after the next Push.
  if (stream_end_ < from + static_cast<int64_t>(longest_lead) + kNextSize) return false;

  static const Fft fft(kNextSize);
  int best_recording = -1;
  int64_t best_start = 0;
  double best_quality = 0.0;
  std::vector<Complex> stream(kNextSize), product(kNextSize);
  for (size_t index = 0; index < recordings_.size(); ++index) {
    const Filtered& r = recordings_[index];
    const int64_t sound = static_cast<int64_t>(r.sound_begin);
    const int64_t probe = std::min<int64_t>(kNextProbe, static_cast<int64_t>(r.samples[filter].size()) - sound);
    if (probe < kTrackWindow || !Have(from + sound, from + sound + kNextSize)) continue;
    // Starting at each recording's own audible part makes an offset mean the same for all of them:
    // offset 0 is a play starting at `from`, offset 256 one starting exactly where the last ended.
    const float* x = Ear(ear, from + sound);
    for (int i = 0; i < kNextSize; ++i) stream[i] = Complex(x[i], 0.0f);
    fft.Forward(stream);
    std::vector<Complex> reference(kNextSize);
    for (int64_t i = 0; i < probe; ++i) reference[i] = Complex(r.samples[filter][sound + i], 0.0f);
    fft.Forward(reference);
    // Multiplying by the conjugate gives the cross-correlation, so one inverse transform yields
    // the dot product for every offset at once.
    for (int i = 0; i < kNextSize; ++i) product[i] = stream[i] * std::conj(reference[i]);
    fft.Inverse(product);
    const double reference_energy = r.energy[filter][sound + probe] - r.energy[filter][sound];
    std::vector<double> prefix(kNextSize + 1, 0.0);
    for (int i = 0; i < kNextSize; ++i) prefix[i + 1] = prefix[i] + static_cast<double>(x[i]) * x[i];
    // The correlation is circular; offsets at which the probe would run past the block and wrap
    // round to its start are left out.
    for (int offset = 0; offset + probe <= kNextSize && offset <= kNextBefore + kNextAfter; ++offset) {
      const double q = Normalised(product[offset].real(), reference_energy, prefix[offset + probe] - prefix[offset]);
      if (q > best_quality) best_quality = q, best_recording = static_cast<int>(index), best_start = from + offset;
    }
  }
  // The voice stopped by itself at the end of its recording, so cut_off is not set here, unlike in
  // Measure.
  if (best_recording < 0 || best_quality < kNextQuality) {
    track.alive = false;
    track.ended_at = ended;
    return false;
  }
  // The next play keeps the monster's delays.
  const int64_t shift = best_start - delay - track.origin;
  track.recording = best_recording;
  track.origin += shift;
  track.start[0] += shift;
  track.start[1] += shift;
  track.measured_until = track.origin + static_cast<int64_t>(recordings_[best_recording].sound_begin);
  ++track.growls;
  return true;
}

// Adds up the sums of the windows lying wholly within from..to before dividing, so louder windows
// weigh more than they would in a mean of ratios. Without a fitting window the estimate comes back
// with `windows` at 0.
GrowlEstimate GrowlTracker::Estimate(const GrowlTrack& track, int64_t from, int64_t to, bool moving_too) {
  GrowlEstimate estimate;
  std::array<std::array<double, kFilterCount>, 2> dot{}, reference{};
  std::array<double, 2> energy{};
  double lead = 0;
  double dl = 0, dr = 0, sl = 0, sr = 0, lr = 0, ll = 0, rr = 0;
  for (const TrackWindow& w : track.windows) {
    if (w.begin < from || w.begin + kTrackWindow > to || (w.moving && !moving_too)) continue;
    dl += w.difference_left;
    dr += w.difference_right;
    sl += w.sum_left;
    sr += w.sum_right;
    lr += w.left_right;
    ll += w.reference[0][0];
    rr += w.reference[1][0];
    for (int ear = 0; ear < 2; ++ear) {
      for (int f = 0; f < kFilterCount; ++f) {
        dot[ear][f] += w.dot[ear][f];
        reference[ear][f] += w.reference[ear][f];
      }
      energy[ear] += w.energy[ear];
    }
    lead += w.lead;
    ++estimate.windows;
  }
  if (estimate.windows == 0) return estimate;
  estimate.lead = lead / estimate.windows;
  {
    // Least squares for left level a and right level b: the difference of
    // the ears is a y_l - b y_r, free of common sounds; their sum, weighted
    // lightly, only steadies the system where y_l and y_r nearly coincide.
    constexpr double kSumWeight = 0.02;
    // If both copies coincide with energy 1, the difference alone has determinant 1 - 1 = 0; with
    // the sum added it is 1.02² - 0.98² = 0.08 and can be solved.
    const double a11 = (1 + kSumWeight) * ll, a12 = (kSumWeight - 1) * lr;
    const double a21 = (kSumWeight - 1) * lr, a22 = (1 + kSumWeight) * rr;
    const double b1 = dl + kSumWeight * sl, b2 = -dr + kSumWeight * sr;
    const double det = a11 * a22 - a12 * a21;
    // The limit is relative to the diagonal, so loudness does not affect it. A system too close to
    // singular leaves the common-free levels at their initial values.
    if (std::fabs(det) > 1e-12 * std::fabs(a11 * a22) && det != 0) {
      estimate.common_free_level[0] = (b1 * a22 - a12 * b2) / det;
      estimate.common_free_level[1] = (a11 * b2 - a21 * b1) / det;
    }
  }
  for (int ear = 0; ear < 2; ++ear) {
    double best = -2;
    for (int f = 0; f < kFilterCount; ++f) {
      const double q = Normalised(dot[ear][f], reference[ear][f], energy[ear]);
      // The level is the factor by which the filtered recording must be scaled to fit the ear: a
      // copy at half amplitude gives 0.5.
      estimate.levels[ear][f] = reference[ear][f] > 0 ? dot[ear][f] / reference[ear][f] : 0.0;
      estimate.qualities[ear][f] = q;
      // The best-matching filter supplies the ear's level too, so that filter, level and quality
      // belong together.
      if (q > best) {
        best = q;
        estimate.filter[ear] = kFilterCandidates[f];
        estimate.level[ear] = reference[ear][f] > 0 ? dot[ear][f] / reference[ear][f] : 0.0;
      }
    }
    estimate.quality[ear] = best;
  }
  return estimate;
}

}  // namespace earplay
