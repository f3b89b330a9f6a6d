// Follows each growling monster's voice through both ears. Once a growl has
// been found, the recording that plays and where it began in each ear are
// known, so every short stretch of the stream can be matched against the
// very samples the game is mixing: each ear's match gives that ear's delay,
// the head-shadow filter the sound went through and its level. When a growl
// ends, the monster's next one is searched for right after it; a voice that
// falls silent in the middle of a recording was cut off by a shot.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace earplay {

// One-pole low-pass coefficients tried for each ear: 1 passes the sound
// unchanged (the ear faces the source), smaller ones are the shadow of the
// head for sources behind that ear.
inline constexpr int kFilterCount = 10;
inline constexpr std::array<float, kFilterCount> kFilterCandidates = {1.0f, 0.9f, 0.8f, 0.7f, 0.6f,
                                                                      0.5f, 0.4f, 0.3f, 0.2f, 0.1f};
inline constexpr int kTrackWindow = 2048;  // samples matched at a time (46 ms)

// What one window (or a sum of windows) of a track matched.
struct TrackWindow {
  int64_t begin = 0;  // stream sample of the window's first sample (left ear)
  int lead = 0;       // frames by which the right ear hears the recording later
  bool moving = false;  // the head turned or walked while it was mixed
  // Per ear and filter: dot product of the ear's samples with the filtered
  // recording, and the filtered recording's energy; then the ear's energy.
  std::array<std::array<double, kFilterCount>, 2> dot{}, reference{};
  std::array<double, 2> energy{};
  // Both ears against the unfiltered recording, each at its own delay, for
  // the levels with sounds heard alike in both ears taken out: the
  // difference and the sum of the ears against each ear's copy, and the
  // copies against each other.
  double difference_left = 0, difference_right = 0, sum_left = 0, sum_right = 0, left_right = 0;
};

struct GrowlEstimate {
  int windows = 0;
  double lead = 0;                // mean over the windows
  std::array<double, 2> filter{};   // best coefficient per ear
  std::array<double, 2> level{};    // per ear, relative to the recording
  std::array<double, 2> quality{};  // normalised correlation per ear, up to 1
  // The same through each filter of the candidates.
  std::array<std::array<double, kFilterCount>, 2> levels{}, qualities{};
  // Unfiltered levels of the two ears with the sounds common to both ears
  // (voices, music, footsteps, shots) cancelled out.
  std::array<double, 2> common_free_level{};
};

struct GrowlTrack {
  int id = 0;
  int recording = 0;                 // which growl plays now
  int64_t origin = 0;                // stream sample at which the play began
  std::array<int64_t, 2> start{};    // where each ear hears the recording's first frame
  bool alive = true;
  bool cut_off = false;              // ended before its recording did
  int64_t ended_at = -1;             // stream sample where it fell silent
  int64_t measured_until = 0;        // next window begins here (origin + position in the recording)
  int weak_windows = 0;              // in a row
  int growls = 1;                    // recordings followed so far
  std::deque<TrackWindow> windows;   // the latest, oldest first
};

class GrowlTracker {
 public:
  // The monsters' recordings (the channel the mixer plays positionally).
  explicit GrowlTracker(const std::vector<std::vector<float>>& recordings);

  // Appends the ears' newest samples. `moving` says that the listener
  // moved while they were mixed. Follows every live track as far as the
  // stream allows.
  void Push(const float* left, const float* right, size_t count, bool moving);
  // A growl found by its opening: recording `index`, whose first frame lies
  // near stream sample `near` in one of the ears. Starts a track unless one
  // follows that voice already.
  void Found(int index, int64_t near);

  const std::vector<GrowlTrack>& Tracks() const { return tracks_; }
  int64_t StreamEnd() const { return stream_end_; }
  // Sums the windows of a track that lie inside [from, to); windows mixed
  // while the head moved count only when `moving_too` is set.
  static GrowlEstimate Estimate(const GrowlTrack& track, int64_t from, int64_t to, bool moving_too);

 private:
  struct Filtered {
    std::array<std::vector<float>, kFilterCount> samples;  // the recording through each filter
    std::array<std::vector<double>, kFilterCount> energy;  // prefix sums of squares
    size_t sound_begin = 0;                                // after the leading silence
  };

  const float* Ear(int ear, int64_t at) const;
  bool Have(int64_t from, int64_t to) const;
  void Follow(GrowlTrack& track);
  bool Measure(GrowlTrack& track, int64_t begin);
  bool FindNext(GrowlTrack& track);
  int64_t BestStart(int ear, int recording, int64_t near, int reach, int length, double* quality) const;

  std::vector<Filtered> recordings_;
  std::array<std::vector<float>, 2> ears_;  // the latest samples
  int64_t stream_begin_ = 0, stream_end_ = 0;
  std::deque<std::pair<int64_t, bool>> moving_;  // stream sample where a stretch begins, and its motion
  std::vector<GrowlTrack> tracks_;
  int next_id_ = 1;
};

}  // namespace earplay
