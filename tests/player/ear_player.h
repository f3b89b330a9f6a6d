// A player that hears only the game's stereo output and acts only through
// keys: it learns the pack's recordings as a person learns what the sounds
// mean, finds growling monsters by ear and shoots them, and follows the radio
// to the goal. Each frame it takes the samples produced since the last frame
// and answers with the key changes for the next one.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "player/coarse_ears.h"
#include "player/growl_tracker.h"
#include "player/key_rate_limiter.h"
#include "player/perception_delay.h"
#include "player/source_fix.h"
#include "player/sound_pack.h"
#include "player/band_features.h"
#include "player/template_matcher.h"
#include "player/waveform_matcher.h"

namespace earplay {

struct KeyChange {
  int32_t key;  // engine key code
  bool down;
};

// What the player did and heard, for the record.
struct PlayerFigures {
  int shots = 0;
  int kills_heard = 0;
  int stop_calls_heard = 0;
  int directions_heard = 0;
  int distances_heard = 0;
  int walls_felt = 0;
  double seconds = 0;  // game time heard so far
  std::vector<std::string> journal;  // one line per decision, with its time
};

class EarPlayer {
 public:
  // Learns the recordings of the pack. Fails (`error` set) when the pack lacks
  // the voices the player must understand. Within human limits it presses at
  // most 8 keys a second, hears everything 0.3 s late, and knows growls only
  // by their coarse traits (spectral shape, loudness in each ear), not by
  // their samples.
  static std::unique_ptr<EarPlayer> Create(SoundPack& pack, std::string* error, bool within_human_limits = false);

  // `stereo`: interleaved left/right 16-bit samples produced since the last
  // frame. Returns the keys to press or release for the next frame.
  std::vector<KeyChange> OnFrame(const int16_t* stereo, size_t frames);

  const PlayerFigures& Figures() const { return figures_; }
  // Journals every aiming step too.
  void SetVerbose(bool verbose) { verbose_ = verbose; }
  // Whether the last voice line of the story has been heard.
  bool HeardWin() const { return heard_win_; }
  // Whether the music of the end screen came while playing, without quest
  // voice 7 before it: dead.
  bool HeardDeath() const { return heard_death_; }
  // Whether the music came after quest voice 7: the win screen.
  bool HeardWinScreen() const { return heard_win_screen_; }
  // Whether the story said the first body was reached (story voice 3).
  bool ReachedBody() const { return reached_body_; }
  // For tests: the walk to the first body falls this many units short, as a
  // misjudged distance would, so that the search has to find it.
  void SetApproachShortfallForTest(double units) { approach_shortfall_ = units; }

  // Dead-reckoned pose: world units and degrees of yaw (0 faces +z,
  // increasing to the left). The player starts knowing only that it starts
  // at the origin of its own reckoning facing yaw 90.
  double X() const { return x_; }
  double Z() const { return z_; }
  double Yaw() const { return yaw_; }

 private:
  EarPlayer() = default;

  enum class Mode { kStarting, kHuntFirst, kApproach, kAtBody, kSearch, kSkip, kAmbush, kWander, kGuided };
  enum class Aim { kIdle, kMeasure, kTurning, kShootNext, kAfterShot };

  // Takes in one stretch of the ears' samples; `moving` says the head moved
  // while they were mixed.
  void Perceive(const int16_t* stereo, size_t frames, bool moving);
  // Decides and answers with the key changes for the next frame.
  std::vector<KeyChange> Act();
  // The stream time (and sample) of the present: later than what has been
  // heard by the perception delay.
  double Present() const;
  int64_t PresentSample() const;
  void Hear(const std::vector<Detection>& detections);
  void HearWaveforms(const std::vector<WaveformHit>& hits);
  void Behave();
  // Aims at the nearest growling monster and shoots it; false when no
  // monster is worth hunting now.
  bool Hunt(double within);
  // The same within human limits: turns towards the louder ear until both
  // hear the growl alike, then shoots.
  bool HuntByLevels();
  const GrowlTrack* TrackById(int id) const;
  // How long to stand listening for a growl lost in the middle of a hunt.
  double LostGrowlHoldSeconds() const;
  // Spins on the spot shooting every few frames while monsters growl near:
  // any growl in the ambush (`ambush`), else one placed within `within`
  // units. True while it does.
  bool Spray(bool ambush, double within);
  // Presses Space for one shot (the tap takes four frames).
  void TapShot();
  // The loudest live track heard lately and its rough distance.
  const GrowlTrack* LoudestTrack(double* distance) const;
  void StartTurn(double degrees);
  void Note(const std::string& text);
  double YawAt(double seconds) const;
  // Sets out for the first body along the line of the shot that felled it.
  void SetOutForBody(double shot_time);
  // Stands where the footsteps stopped and waits for the story to say the
  // body is reached; the search goes on when it stays silent.
  void StopAtBody(const char* why);
  // Turns a quarter left and walks the next, or first, leg of the search.
  void NextSearchLeg();

  // Perception.
  FeatureExtractor extractor_;
  TemplateMatcher matcher_;
  WaveformMatcher waveforms_[2];  // growls and death cries by their waveform, in each ear
  std::vector<float> left_, right_;  // the latest samples, oldest first
  int64_t samples_heard_ = 0;
  double burst_energy_ = 0, last_burst_energy_ = 0, background_energy_ = 1e6;
  int burst_count_ = 0;        // samples since the start, the latest included
  std::unique_ptr<GrowlTracker> growls_;  // every growl followed in both ears
  int motion_guard_ = 0;                   // callbacks until the head is known to stand still
  int64_t still_from_ = 0;                 // stream sample since which it stands still
  std::vector<int> lead_silence_frames_[16];  // per group and recording
  std::vector<int> recording_frames_[16];

  // Time, in seconds of game audio.
  int64_t frame_count_ = 0;
  double now_ = 0, frame_seconds_ = 1.0 / 60.0;
  double last_death_ = -100, last_footstep_ = -100, last_stop_ = -100;
  double last_kill_ = -100;  // stream time of the shot that killed the latest monster
  double last_shot_ = -100, last_radio_ = -100, last_quest_ = -100, last_direction_ = -100;
  bool heard_win_ = false;
  bool heard_death_ = false;
  bool heard_win_screen_ = false;
  double quest_seven_began_ = 0;
  double music_heard_at_[3] = {-100, -100, -100};  // when each part of the music was last heard
  double music_began_ = 0;                          // the start of the music its opening dates

  // Body: keys held now and wanted for the next frame.
  bool held_[5] = {};
  bool want_[5] = {};
  int turn_frames_left_ = 0;
  int turn_direction_ = 0;  // +1 left, -1 right
  int tap_frames_ = 0;
  int32_t tap_key_ = 0;
  double walk_started_ = -1;

  // Dead reckoning.
  double x_ = 0, z_ = 0, yaw_ = 90;
  std::deque<std::pair<double, double>> yaw_history_;
  double monster_x_ = 0, monster_z_ = 0;

  // Behaviour.
  Mode mode_ = Mode::kStarting;
  Aim aim_ = Aim::kIdle;
  int target_track_ = 0;         // the track aimed at
  int64_t measure_from_ = 0;     // stream sample from which the aim is measured
  SourceFix last_fix_;
  double last_fix_time_ = -100;  // when last_fix_ was taken
  std::vector<Look> looks_;  // of the monster aimed at, from different headings
  std::vector<double> look_times_;
  int64_t shot_sample_ = 0;
  struct Shot {
    double time, yaw, distance;  // when, facing where, the fix it was aimed by
  };
  std::vector<Shot> shots_;
  int misses_ = 0;
  double wait_until_ = 0;
  double hold_until_ = 0;  // stands listening for a lost growl until then
  int kills_in_ambush_ = 0;
  int cries_heard_ = 0;              // death cries, each kill's two sounds counted once
  double last_cry_start_ = -100;     // stream time at which the latest cry began
  bool spraying_ = false;
  int spray_cries_from_ = 0;         // cries_heard_ when the spray began
  double spray_growl_heard_ = -100;  // a growl worth spraying, the last time one was followed
  double spray_since_ = -100;
  double no_spray_until_ = 0;
  double approach_goal_ = 0;  // units to the body of the first monster
  double kill_shot_time_ = -100;  // stream time of the shot that felled the first monster
  double kill_judged_at_ = -100;
  bool first_down_ = false;  // the story said the first monster is down
  bool reached_body_ = false;
  double approach_shortfall_ = 0;  // tests only
  int search_leg_ = 0;        // of the square spiral round the reckoned body
  double mode_since_ = 0;
  double walk_goal_ = 0;  // distance to walk in guided mode, 0 = until told
  double walked_ = 0;
  double bearing_ = 90;   // yaw to walk along in guided mode
  bool bearing_set_ = false;
  int wall_tries_ = 0;
  double wander_turn_at_ = 0;

  // Within human limits.
  bool human_ = false;
  std::unique_ptr<CoarseEars> coarse_;
  PerceptionDelay delay_{0};
  KeyRateLimiter limiter_{8, 60};
  int64_t last_tap_frame_ = -100;
  double heard_growl_at_ = -100;  // the last time a still listen heard a growl
  double quiet_turn_at_ = -100;   // the last turn for want of any growl
  double step_goal_ = 0;          // units of a step towards the first monster, 0 when standing
  double stepped_from_ = 0;       // rough distance before the last step, 0 when none
  bool close_spray_ = false;      // near the first monster: spinning and shooting

  PlayerFigures figures_;
  bool verbose_ = false;
};

}  // namespace earplay
