#include "player/ear_player.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/keys.h"

namespace earplay {
namespace {

enum Group { kQuest, kDirection, kDistance, kStop, kDeath, kGrowl, kFootstep, kShot, kMusic, kGroupCount };
enum Held { kHeldUp, kHeldLeft, kHeldRight, kHeldSpace, kHeldEnter, kHeldCount };
constexpr int32_t kKeyOf[kHeldCount] = {velkor::kKeyUp, velkor::kKeyLeft, velkor::kKeyRight, velkor::kKeySpace,
                                        velkor::kKeyEnter};

constexpr size_t kKeptSamples = 3 * 44100;  // longer than the growl search lags behind
constexpr int kOpeningFrames = 32768;        // of a growl, used to locate it
constexpr double kWalkSpeed = 1.11;     // units per second
constexpr double kTurnSpeed = 90.0;     // degrees per second
constexpr int kBurstFrames = 256;       // energy is followed in 5.8 ms steps
constexpr double kFootstepGap = 0.85;   // footsteps come every ~0.5 s while walking
constexpr int kQuestTwoLater = 10;      // story voice 2 learned from 1.2 s in
// The music learned again from where its opening (100 frames) ends and from
// 100 frames later still. Its opening alone, and any two parts, have been
// heard in the mix of play when no music played; all three parts within a few
// seconds have not. (It repeats a beat, so each part also matches a beat or
// two away from its place, and their dates of the music's start differ.)
constexpr int kMusicLater = 1;
constexpr int kMusicLaterStill = 2;
constexpr int kMusicPartFrames = 100;
constexpr double kMusicPartsWithin = 3.0;  // seconds in which all three parts are heard
constexpr double kBodyVoiceWait = 3.0;  // for story voice 3 once the footsteps stop
constexpr double kSearchSpacing = 0.7;  // between the rounds of the search; the body is reached within 0.5 units
constexpr int kSearchLegs = 24;
constexpr double kStorySilentKill = 8.0;  // seconds after a kill judged without story voice 2
constexpr double kSprayQuiet = 3.0;       // seconds without a growl that end a spray
constexpr double kSprayNear = 5.0;        // units within which a growl outside the ambush is sprayed
constexpr double kSprayLongest = 8.0;     // seconds, two full turns, outside the ambush
constexpr double kSprayRest = 4.0;        // seconds before the next spray after one that ran out
// Within human limits.
constexpr int64_t kHumanDelaySamples = 3 * kSampleRate / 10;  // 0.3 s from a sound to a decision
constexpr int kHumanMaxDowns = 8;          // key presses within any second
constexpr int kHumanTapGap = 9;            // frames between shots: 6.7 a second and the turn key beside them
constexpr double kHumanSprayNear = 3.0;    // units within which a growl is sprayed by its loudness
constexpr double kHumanAmbushHeard = 12.0; // units within which a growl keeps the ambush's spray going
constexpr int kHumanMeasureHops = 60;      // still hops (0.7 s, over a growl's swells) for one listen
constexpr double kHumanCloseIn = 2.0;      // units by loudness from which the first monster is sprayed
constexpr double kHumanStep = 1.0;         // units walked towards it between listens
constexpr double kHumanSprayBurst = 1.0;   // seconds of shots near the first monster,
constexpr double kHumanSpinBurst = 4.0;    // elsewhere (a full turn),
constexpr double kHumanSprayListen = 1.6;  // and of listening after them
constexpr double kHumanAmbushLongest = 40.0;  // seconds of one spray in the ambush

double Radians(double degrees) { return degrees * M_PI / 180.0; }
// Into (-180, 180].
double Wrap(double degrees) {
  degrees = std::fmod(degrees, 360.0);
  if (degrees > 180) degrees -= 360;
  if (degrees <= -180) degrees += 360;
  return degrees;
}

struct Learned {
  Group group;
  const char* pattern;
  int count;
  bool positional;  // heard through the ears' filters: only its left channel is played
  float threshold;
  int max_frames;
};

// What each recording means, as a person learns it; long voice lines are
// recognised by their opening.
constexpr Learned kLearned[] = {
    {kQuest, "data/nevrin_quest_%d.ogg", 8, false, 0.60f, 100},
    {kDirection, "data/zavize_h_%d.wav", 12, false, 0.70f, 1 << 30},
    {kDistance, "data/zavize_d_%d_1.wav", 31, false, 0.70f, 1 << 30},
    {kStop, "data/zavize_stop_%d.wav", 3, false, 0.70f, 1 << 30},
    {kShot, "data/shot_%d.wav", 3, false, 0.70f, 1 << 30},
    // The music comes back only on the end screens.
    {kMusic, "data/music.ogg", 1, false, 0.85f, 100},
};

std::string NameOf(const char* pattern, int i) {
  char name[128];
  std::snprintf(name, sizeof name, pattern, i);
  return name;
}

}  // namespace

std::unique_ptr<EarPlayer> EarPlayer::Create(SoundPack& pack, std::string* error, bool within_human_limits) {
  std::unique_ptr<EarPlayer> player(new EarPlayer());
  player->human_ = within_human_limits;
  int footstep_base = 0;
  for (const Learned& learned : kLearned) {
    for (int i = 0; i < learned.count; ++i) {
      const std::string name = NameOf(learned.pattern, i);
      const Recording* recording = pack.Find(name);
      if (!recording) {
        if (learned.group == kDirection || learned.group == kStop) {
          *error = "the pack lacks " + name;
          return nullptr;
        }
        continue;
      }
      const std::vector<float> heard = learned.positional ? recording->left : recording->Mono();
      const int index = learned.group == kFootstep ? footstep_base + i : i;
      player->matcher_.Add(learned.group, index, heard, learned.threshold, learned.max_frames);
      // Where the sound starts within the recording, to date its beginning.
      auto& lead = player->lead_silence_frames_[learned.group];
      auto& length = player->recording_frames_[learned.group];
      if (static_cast<int>(lead.size()) <= index) lead.resize(index + 1, 0), length.resize(index + 1, 0);
      lead[index] = static_cast<int>(SoundSpan(heard).first);
      length[index] = static_cast<int>(heard.size());
    }
    if (learned.group == kFootstep) footstep_base += learned.count;
  }
  // Story voice 2 starts with the shot that fells the first monster and
  // opens under the bang: learn it also from a little later on.
  if (const Recording* recording = pack.Find("data/nevrin_quest_2.ogg")) {
    const std::vector<float> heard = recording->Mono();
    const size_t later = SoundSpan(heard).first + static_cast<size_t>(1.2 * kSampleRate);
    if (later + kSampleRate < heard.size()) {
      player->matcher_.Add(kQuest, kQuestTwoLater, std::vector<float>(heard.begin() + later, heard.end()), 0.60f, 100);
      auto& lead = player->lead_silence_frames_[kQuest];
      if (static_cast<int>(lead.size()) <= kQuestTwoLater) lead.resize(kQuestTwoLater + 1, 0);
      lead[kQuestTwoLater] = static_cast<int>(later);
    }
  }

  if (const Recording* recording = pack.Find("data/music.ogg")) {
    const std::vector<float> heard = recording->Mono();
    for (const int part : {kMusicLater, kMusicLaterStill}) {
      const size_t later = SoundSpan(heard).first + static_cast<size_t>(part * kMusicPartFrames * kHop);
      if (later + static_cast<size_t>(kMusicPartFrames * kHop) >= heard.size()) continue;
      player->matcher_.Add(kMusic, part, std::vector<float>(heard.begin() + later, heard.end()), 0.75f,
                           kMusicPartFrames);
      auto& lead = player->lead_silence_frames_[kMusic];
      if (static_cast<int>(lead.size()) <= part) lead.resize(part + 1, 0);
      lead[part] = static_cast<int>(later);
    }
  }

  // Monsters are positional: each ear hears a delayed, filtered copy of the
  // recording's left channel. Their openings find a growl; the tracker then
  // follows it in both ears.
  std::vector<std::vector<float>> growls;
  for (int i = 0; i < 4; ++i) {
    const Recording* r = pack.Find(NameOf("data/monster_0_%d.wav", i));
    if (!r) {
      *error = "the pack lacks " + NameOf("data/monster_0_%d.wav", i);
      return nullptr;
    }
    for (WaveformMatcher& ear : player->waveforms_) ear.Add(kGrowl, i, r->left, 0.35f);
    growls.push_back(r->left);
  }
  player->growls_ = std::make_unique<GrowlTracker>(growls);
  if (within_human_limits) {
    player->coarse_ = std::make_unique<CoarseEars>(growls);
    player->delay_ = PerceptionDelay(kHumanDelaySamples);
    player->limiter_ = KeyRateLimiter(kHumanMaxDowns, 60);
  }
  for (int i = 0; i < 6; ++i) {
    if (const Recording* r = pack.Find(NameOf("data/monster_0_death_%d.wav", i))) {
      for (WaveformMatcher& ear : player->waveforms_) ear.Add(kDeath, i, r->left, 0.35f);
    }
  }

  return player;
}

void EarPlayer::Note(const std::string& text) {
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%8.2f ", now_);
  figures_.journal.push_back(stamp + text);
}

double EarPlayer::YawAt(double seconds) const {
  for (auto it = yaw_history_.rbegin(); it != yaw_history_.rend(); ++it) {
    if (it->first <= seconds) return it->second;
  }
  return yaw_history_.empty() ? yaw_ : yaw_history_.front().second;
}

double EarPlayer::Present() const {
  return human_ ? static_cast<double>(delay_.Pushed()) / kSampleRate : now_;
}

int64_t EarPlayer::PresentSample() const { return human_ ? delay_.Pushed() : samples_heard_; }

std::vector<KeyChange> EarPlayer::OnFrame(const int16_t* stereo, size_t frames) {
  // The mixer hands over whole 5 ms buffers, so frames carry a varying count
  // of samples; the game's own frames are steady, so reckon with the mean.
  ++frame_count_;
  if (frames > 0) frame_seconds_ += 0.05 * (static_cast<double>(frames) / kSampleRate - frame_seconds_);
  const double dt = frames > 0 ? frame_seconds_ : 0.0;
  if (!human_) {
    now_ += static_cast<double>(frames) / kSampleRate;
    figures_.seconds = now_;
  }

  // Dead reckoning with the keys that were held through this frame.
  if (held_[kHeldLeft]) yaw_ += kTurnSpeed * dt;
  if (held_[kHeldRight]) yaw_ -= kTurnSpeed * dt;
  const bool stepping = held_[kHeldUp] && (now_ - last_footstep_ < kFootstepGap || now_ - walk_started_ < kFootstepGap);
  if (stepping) {
    x_ += kWalkSpeed * dt * std::sin(Radians(yaw_));
    z_ += kWalkSpeed * dt * std::cos(Radians(yaw_));
    walked_ += kWalkSpeed * dt;
  }
  yaw_history_.push_back({Present(), yaw_});
  while (yaw_history_.size() > 1200) yaw_history_.pop_front();

  // The head moved while these samples were mixed if a turn or walk key was
  // held for this frame or the one before.
  const bool moving_keys = held_[kHeldLeft] || held_[kHeldRight] || held_[kHeldUp];
  if (moving_keys) motion_guard_ = 2;
  const bool moving = motion_guard_ > 0;
  if (motion_guard_ > 0) --motion_guard_;
  if (!human_) {
    Perceive(stereo, frames, moving);
  } else {
    delay_.Push(stereo, frames, moving);
    for (DelayedChunk chunk; delay_.Pop(&chunk);) {
      const size_t count = chunk.stereo.size() / 2;
      now_ += static_cast<double>(count) / kSampleRate;
      figures_.seconds = now_;
      Perceive(chunk.stereo.data(), count, chunk.moving);
    }
  }
  return Act();
}

void EarPlayer::Perceive(const int16_t* stereo, size_t frames, bool moving) {
  std::vector<float> mono(frames);
  for (size_t i = 0; i < frames; ++i) {
    const float l = stereo[2 * i], r = stereo[2 * i + 1];
    left_.push_back(l);
    right_.push_back(r);
    mono[i] = 0.5f * (l + r);
  }
  samples_heard_ += static_cast<int64_t>(frames);
  if (left_.size() > kKeptSamples) {
    const size_t drop = left_.size() - kKeptSamples;
    left_.erase(left_.begin(), left_.begin() + drop);
    right_.erase(right_.begin(), right_.begin() + drop);
  }
  // Footsteps are played loud and short: a burst well over the floor of
  // what is otherwise heard.
  for (size_t i = 0; i < frames; ++i) {
    burst_energy_ += static_cast<double>(mono[i]) * mono[i];
    if (++burst_count_ < kBurstFrames) continue;
    const double energy = burst_energy_ / kBurstFrames;
    burst_energy_ = 0;
    burst_count_ = 0;
    const double sample_time = static_cast<double>(samples_heard_ - static_cast<int64_t>(frames - i)) / kSampleRate;
    // The shot's own bang is no footstep.
    const bool shot_bang = sample_time > last_shot_ && sample_time - last_shot_ < 0.15;
    if (energy > 6.0 * background_energy_ && energy > 4.0 * last_burst_energy_ && !shot_bang) {
      last_footstep_ = sample_time;
    }
    last_burst_energy_ = energy;
    // The floor follows quiet stretches quickly and loud ones slowly.
    background_energy_ += (energy < background_energy_ ? 0.2 : 0.01) * (energy - background_energy_);
  }
  std::vector<FeatureFrame> features;
  extractor_.Push(mono.data(), mono.size(), features);
  std::vector<Detection> detections;
  for (const FeatureFrame& f : features) matcher_.Push(f, detections);
  Hear(detections);
  if (human_) {
    coarse_->Push(left_.data() + left_.size() - frames, right_.data() + right_.size() - frames, frames, moving);
  } else {
    std::vector<WaveformHit> hits;
    waveforms_[0].Push(left_.data() + left_.size() - frames, frames, hits);
    waveforms_[1].Push(right_.data() + right_.size() - frames, frames, hits);
    HearWaveforms(hits);
    growls_->Push(left_.data() + left_.size() - frames, right_.data() + right_.size() - frames, frames, moving);
  }
  if (moving) still_from_ = samples_heard_;
  if (held_[kHeldUp]) looks_.clear(), look_times_.clear();  // the bearings change as it walks
}

std::vector<KeyChange> EarPlayer::Act() {
  std::fill(std::begin(want_), std::end(want_), false);
  Behave();
  if (turn_frames_left_ > 0) {
    want_[turn_direction_ > 0 ? kHeldLeft : kHeldRight] = true;
    --turn_frames_left_;
  }
  if (tap_frames_ > 0) {
    // A tap holds the key for two frames so that no frame can miss it.
    for (int k = 0; k < kHeldCount; ++k) {
      if (kKeyOf[k] == tap_key_) want_[k] = tap_frames_ > 2;
    }
    --tap_frames_;
  }
  std::vector<KeyChange> changes;
  for (int k = 0; k < kHeldCount; ++k) {
    if (want_[k] != held_[k]) {
      if (human_ && want_[k]) {
        // A hand presses no faster than this; a refused press stays up.
        if (!limiter_.AllowDown(frame_count_)) continue;
        char text[128];
        std::snprintf(text, sizeof text, "key %lld down %d heard_until %lld present %lld",
                      static_cast<long long>(frame_count_), static_cast<int>(kKeyOf[k]),
                      static_cast<long long>(samples_heard_), static_cast<long long>(PresentSample()));
        Note(text);
      }
      changes.push_back({kKeyOf[k], want_[k]});
      if (k == kHeldUp && want_[k]) walk_started_ = Present();
      held_[k] = want_[k];
    }
  }
  return changes;
}

void EarPlayer::Hear(const std::vector<Detection>& detections) {
  for (const Detection& d : detections) {
    // When the recording began: its matched part ended at d.end_frame.
    const double ended = static_cast<double>(d.end_frame + 1) * kHop / kSampleRate;
    const double began = ended - static_cast<double>(d.frames) * kHop / kSampleRate -
                         static_cast<double>(lead_silence_frames_[d.group][d.index]) / kSampleRate;
    char text[160];
    switch (d.group) {
      case kQuest: {
        const int index = d.index == kQuestTwoLater ? 2 : d.index;
        std::snprintf(text, sizeof text, "heard quest voice %d (%.2f), begun at %.2f", index, d.score, began);
        Note(text);
        last_quest_ = now_;
        if (index == 7 && !heard_win_) {
          heard_win_ = true;
          quest_seven_began_ = began;
        }
        if (mode_ == Mode::kStarting) mode_ = Mode::kHuntFirst;
        if (index == 2 && mode_ == Mode::kHuntFirst && !first_down_) {
          // Story voice 2 starts with the shot that fells the first monster:
          // a shot judged a miss, or not yet judged, hit.
          Note("the story says the first monster is down");
          if (figures_.kills_heard == 0) ++figures_.kills_heard;
          first_down_ = true;
          kill_shot_time_ = began;
          aim_ = Aim::kIdle;
          target_track_ = 0;
        }
        const bool before_body = mode_ == Mode::kHuntFirst || mode_ == Mode::kApproach || mode_ == Mode::kAtBody ||
                                 mode_ == Mode::kSearch;
        if (index == 3 && before_body) {
          Note("the body is reached");
          reached_body_ = true;
          mode_ = Mode::kSkip;
          mode_since_ = now_;
          kills_in_ambush_ = 0;
        }
        if (index == 6 || index == 5) {
          // The radio holds back while the story voice speaks; wait for it.
          walk_goal_ = std::min(walk_goal_, walked_);
        }
        break;
      }
      case kDirection: {
        ++figures_.directions_heard;
        last_direction_ = now_;
        last_radio_ = now_;
        const double reference = YawAt(began);
        bearing_ = reference - 30.0 * d.index;
        bearing_set_ = true;
        walk_goal_ = 0;
        walked_ = 0;
        wall_tries_ = 0;
        if (mode_ != Mode::kGuided) {
          mode_ = Mode::kGuided;
          mode_since_ = now_;
        }
        std::snprintf(text, sizeof text, "heard %d o'clock (%.2f), facing %.0f then: bearing %.0f", d.index == 0 ? 12 : d.index,
                      d.score, Wrap(reference), Wrap(bearing_));
        Note(text);
        break;
      }
      case kDistance:
        ++figures_.distances_heard;
        std::snprintf(text, sizeof text, "heard distance %d (%.2f)", d.index, d.score);
        Note(text);
        if (now_ - last_direction_ > 3.0 && mode_ == Mode::kGuided) {
          // Its direction went unheard: stand, and soon step on so that the
          // radio speaks again.
          bearing_set_ = false;
          last_radio_ = now_ - 5.0;
          last_stop_ = std::min(last_stop_, now_ - 5.0);
          Note("missed the direction; waiting for the next call");
          break;
        }
        last_radio_ = now_;
        walk_goal_ = d.index;
        break;
      case kStop:
        ++figures_.stop_calls_heard;
        last_radio_ = now_;
        last_stop_ = now_;
        bearing_set_ = false;
        std::snprintf(text, sizeof text, "heard stop (%.2f)", d.score);
        Note(text);
        break;
      case kDeath:
        if (now_ - last_death_ > 0.5) {
          std::snprintf(text, sizeof text, "heard a monster die (%.2f)", d.score);
          Note(text);
        }
        last_death_ = now_;
        break;
      case kGrowl:
        break;
      case kMusic: {
        std::snprintf(text, sizeof text, "heard part %d of the music (%.2f), begun at %.2f", d.index, d.score, began);
        Note(text);
        music_heard_at_[d.index] = now_;
        if (d.index == 0) music_began_ = began;
        const double first = *std::min_element(std::begin(music_heard_at_), std::end(music_heard_at_));
        if (now_ - first > kMusicPartsWithin || mode_ == Mode::kStarting || heard_death_ || heard_win_screen_) break;
        if (heard_win_ && music_began_ > quest_seven_began_) {
          heard_win_screen_ = true;
          Note("the music after quest voice 7: the win screen");
        } else {
          heard_death_ = true;
          Note("the music: the game is over");
        }
        break;
      }
      default:
        break;
    }
  }
}

void EarPlayer::HearWaveforms(const std::vector<WaveformHit>& hits) {
  for (const WaveformHit& hit : hits) {
    if (hit.group == kGrowl) {
      if (hit.start_seconds < last_kill_) continue;  // heard before the kill
      growls_->Found(hit.index, std::llround(hit.start_seconds * kSampleRate));
    } else if (hit.group == kDeath) {
      // A kill plays two death sounds from the same sample, heard in both ears.
      if (hit.start_seconds - last_cry_start_ > 0.2) {
        ++cries_heard_;
        last_cry_start_ = hit.start_seconds;
      }
      if (now_ - last_death_ > 0.5) {
        char text[96];
        std::snprintf(text, sizeof text, "heard a monster die (%.2f)", hit.score);
        Note(text);
      }
      last_death_ = now_;
    }
  }
}

void EarPlayer::StartTurn(double degrees) {
  if (verbose_) {
    char text[160];
    std::snprintf(text, sizeof text, "turn %.1f (yaw %.1f)", degrees, yaw_);
    Note(text);
  }
  const double per_frame = kTurnSpeed * frame_seconds_;
  turn_frames_left_ = static_cast<int>(std::lround(std::fabs(degrees) / per_frame));
  turn_direction_ = degrees >= 0 ? 1 : -1;
}

const GrowlTrack* EarPlayer::TrackById(int id) const {
  for (const GrowlTrack& t : growls_->Tracks()) {
    if (t.id == id) return &t;
  }
  return nullptr;
}

const GrowlTrack* EarPlayer::LoudestTrack(double* distance) const {
  const GrowlTrack* loudest = nullptr;
  double best = 0;
  const int64_t recent = growls_->StreamEnd() - kSampleRate;
  for (const GrowlTrack& t : growls_->Tracks()) {
    if (!t.alive) continue;
    const GrowlEstimate e = GrowlTracker::Estimate(t, recent, growls_->StreamEnd(), true);
    if (e.windows < 3 || std::max(e.quality[0], e.quality[1]) < 0.12) continue;
    const double level = std::max(e.level[0], e.level[1]);
    if (level > best) best = level, loudest = &t;
  }
  // The louder ear of a growl ahead hears about 0.7 x 0.9 x 2 / distance.
  if (distance) *distance = best > 0 ? 1.26 / best : 1e9;
  return loudest;
}

double EarPlayer::LostGrowlHoldSeconds() const {
  // A live monster growls again as soon as its growl ends: one placed near
  // a moment ago is still there and coming, so face it for longer.
  const bool near = now_ - last_fix_time_ < 4.0 && last_fix_.distance < 6.0;
  return near ? 4.0 : 2.0;
}

void EarPlayer::TapShot() {
  tap_key_ = velkor::kKeySpace;
  tap_frames_ = 4;
  last_shot_ = Present();
  shot_sample_ = PresentSample();
  last_tap_frame_ = frame_count_;
  ++figures_.shots;
}

bool EarPlayer::Spray(bool ambush, double within) {
  bool heard = false;
  if (human_) {
    // Its own shots and casings drown every growl: listen only to what came
    // after the last of them (standing still, between bursts of a spray; on
    // the walk as well before one).
    const int64_t end = coarse_->StreamEnd();
    int64_t from = std::max(end - kSampleRate / 2, shot_sample_ + kSampleRate / 4);
    if (spraying_) from = std::max(from, still_from_);
    const CoarseHearing recent = coarse_->Hear(from, end, !spraying_);
    const double near = ambush ? kHumanAmbushHeard : spraying_ ? 1.5 * within : within;
    heard = recent.hops >= 20 && recent.Growling(0.4) && recent.Distance() < near;
  } else if (ambush) {
    for (const GrowlTrack& t : growls_->Tracks()) heard = heard || t.alive;
  } else {
    double distance = 1e9;
    LoudestTrack(&distance);
    // Once spraying, a monster a little farther than it seemed is still worth the turn.
    heard = distance < (spraying_ ? 1.5 * within : within);
  }
  if (heard) spray_growl_heard_ = now_;
  if (!spraying_) {
    if (!heard || now_ < no_spray_until_) return false;
    Note("growls near: spinning and shooting");
    spraying_ = true;
    spray_since_ = now_;
    spray_cries_from_ = cries_heard_;
    aim_ = Aim::kIdle;
    target_track_ = 0;
    turn_frames_left_ = 0;
  }
  const int kills = cries_heard_ - spray_cries_from_;
  const bool done = ambush ? kills >= 2 : kills >= 1;
  const double burst = close_spray_ ? kHumanSprayBurst : kHumanSpinBurst;
  // Within human limits it hears only between its bursts of shots: a whole
  // burst and listen with no growl ends the spray.
  const bool quiet = now_ - spray_growl_heard_ > (human_ ? burst + kHumanSprayListen + 0.2 : kSprayQuiet);
  const bool long_enough = human_ ? now_ - spray_since_ > (ambush ? kHumanAmbushLongest : kSprayLongest + (close_spray_ ? 8.0 : 0.0))
                                  : !ambush && now_ - spray_since_ > kSprayLongest;
  if (done || quiet || long_enough) {
    // Voices cut off under the shots are only a hint (a track can lose its
    // growl while the head turns): for the journal.
    const int64_t spray_from = std::llround(spray_since_ * kSampleRate);
    int cut = 0;
    for (const GrowlTrack& t : growls_->Tracks()) cut += t.cut_off && t.ended_at >= spray_from;
    char text[128];
    std::snprintf(text, sizeof text, "stopped shooting: %d cries, %d voices cut off, %s", kills, cut,
                  done ? "all down" : quiet ? "no growl heard" : "a full turn twice");
    Note(text);
    spraying_ = false;
    if (ambush) kills_in_ambush_ = quiet ? 2 : kills_in_ambush_ + kills;
    figures_.kills_heard += kills;
    if (long_enough) no_spray_until_ = now_ + kSprayRest;
    return false;
  }
  // Within human limits, stand still after each burst of shots to hear
  // whether growls go on (and, near the first monster, whether the story
  // says it fell): the shots drown them.
  if (human_ && std::fmod(now_ - spray_since_, burst + kHumanSprayListen) > burst) return true;
  // A turn at full speed with a shot every fourth frame spaces the shots
  // 6 degrees apart, which a monster's width fills within 4.8 units.
  want_[kHeldLeft] = true;
  if (tap_frames_ == 0 && (!human_ || frame_count_ - last_tap_frame_ >= kHumanTapGap)) {
    TapShot();
    if (human_) shots_.push_back({Present(), yaw_, kHumanCloseIn});
  }
  return true;
}

bool EarPlayer::Hunt(double within) {
  char text[200];
  if (turn_frames_left_ > 0) return true;
  const double frame_turn = kTurnSpeed * frame_seconds_;
  const GrowlTrack* target = TrackById(target_track_);

  if (aim_ == Aim::kAfterShot) {
    const double since = now_ - last_shot_;
    // A voice cut off right after the shot, or a growl with no next one:
    // the monster fell. A loud shot can also drown a far growl for a
    // moment, so without the death cry only a near voice cut off counts
    // at once.
    const bool ended = target && !target->alive && target->ended_at >= shot_sample_ - kTrackWindow &&
                       target->ended_at <= shot_sample_ + kSampleRate;
    const bool cut = ended && target->cut_off;
    const bool cry = last_death_ > last_shot_;
    if (ended && (cry || (cut && last_fix_.distance < 8.0) || since > 3.0)) {
      std::snprintf(text, sizeof text, "killed it (%s), %.1f units off", cry ? "cry" : "voice cut off", last_fix_.distance);
      Note(text);
      ++figures_.kills_heard;
      if (mode_ == Mode::kAmbush) ++kills_in_ambush_;
      kill_shot_time_ = last_shot_;
      kill_judged_at_ = now_;
      misses_ = 0;
      last_kill_ = static_cast<double>(shot_sample_) / kSampleRate;
      monster_x_ = x_ + last_fix_.distance * std::sin(Radians(yaw_));
      monster_z_ = z_ + last_fix_.distance * std::cos(Radians(yaw_));
      std::snprintf(text, sizeof text, "the body lies near (%.1f, %.1f) of its own reckoning", monster_x_, monster_z_);
      Note(text);
      aim_ = Aim::kIdle;
      target_track_ = 0;
      return false;
    }
    if (ended || since < 0.8) return true;  // wait for the cry, or for the voice to end
    if (!target || !target->alive) {
      Note("lost the growl after the shot; listening");
      aim_ = Aim::kIdle;
      target_track_ = 0;
      hold_until_ = now_ + LostGrowlHoldSeconds();
      return true;
    }
    ++misses_;
    std::snprintf(text, sizeof text, "missed (%d)", misses_);
    Note(text);
    aim_ = Aim::kMeasure;
    measure_from_ = shot_sample_ + kSampleRate / 4;  // past the shot's loudest part
    // Far away the hit is narrower than a turning step: let it come closer.
    wait_until_ = now_ + (last_fix_.distance > 6.0 ? 1.5 : 0.0);
  }

  if (aim_ == Aim::kShootNext) {
    TapShot();
    shots_.push_back({now_, yaw_, last_fix_.distance});
    std::snprintf(text, sizeof text, "shoot at yaw %.1f (%.1f units)", Wrap(yaw_), last_fix_.distance);
    Note(text);
    aim_ = Aim::kAfterShot;
    return true;
  }

  if (!target || !target->alive) {
    double distance = 0;
    const GrowlTrack* loudest = LoudestTrack(&distance);
    if (!loudest || distance > within) {
      // A growl lost in the middle of a hunt is found again within a
      // second or two: stand and listen rather than walk into it.
      if (aim_ != Aim::kIdle && target_track_ != 0) {
        aim_ = Aim::kIdle;
        target_track_ = 0;
        hold_until_ = now_ + LostGrowlHoldSeconds();
        Note("lost the growl; listening");
      }
      return now_ < hold_until_;
    }
    target = loudest;
    target_track_ = loudest->id;
    looks_.clear();
    look_times_.clear();
    aim_ = Aim::kMeasure;
    measure_from_ = 0;
    wait_until_ = 0;
    std::snprintf(text, sizeof text, "hunting growl %d, about %.1f units off", loudest->id, distance);
    Note(text);
  }
  if (aim_ == Aim::kTurning) {
    aim_ = Aim::kMeasure;
    measure_from_ = 0;
  }
  if (now_ < wait_until_) return true;

  // Measure while the head stands still.
  const int64_t from = std::max(measure_from_, still_from_);
  const GrowlEstimate heard = GrowlTracker::Estimate(*target, from, growls_->StreamEnd(), false);
  // Near, the growl is loud and time is short.
  double rough = 0;
  LoudestTrack(&rough);
  if (heard.windows < (rough < 2.5 ? 5 : 10)) return true;
  // Looks from other headings tell ahead from behind; old ones may be
  // stale (the monster walks).
  while (!looks_.empty() && now_ - look_times_.front() > 6.0) {
    looks_.erase(looks_.begin());
    look_times_.erase(look_times_.begin());
  }
  looks_.push_back({yaw_, heard});
  look_times_.push_back(now_);
  SourceFix fix = FixSourceFromLooks(looks_, 2.0);
  fix.degrees = Wrap(fix.degrees - yaw_);
  if (fix.cost / static_cast<double>(looks_.size()) > 60.0) {
    // The ears disagree with every place (another sound in the way, or
    // two monsters on one recording): go by the levels alone, taken as
    // ahead (the delay when an ear's level is not positive), and look again
    // after the turn.
    if (!AheadBearingFromLevels(heard, std::clamp(fix.distance, 0.5, 20.0), &fix.degrees)) {
      fix.degrees = AheadBearingFromDelay(heard);
    }
    looks_.assign(1, looks_.back());
    look_times_.assign(1, look_times_.back());
  }
  last_fix_ = fix;
  last_fix_time_ = now_;
  const int steps = static_cast<int>(std::lround(fix.degrees / frame_turn));
  const double residual = fix.degrees - steps * frame_turn;
  const double half_width = HitHalfWidthDegrees(fix.distance);
  if (verbose_) {
    std::snprintf(text, sizeof text,
                  "growl %d at %.2f deg, %.1f units (lead %.1f, levels %.3f %.3f, filters %.1f %.1f, q %.2f %.2f, "
                  "cost %.1f, %d windows, %zu looks)",
                  target->id, fix.degrees, fix.distance, heard.lead, heard.level[0], heard.level[1], heard.filter[0],
                  heard.filter[1], heard.quality[0], heard.quality[1], fix.cost, heard.windows, looks_.size());
    Note(text);
  }
  // Ahead the fix is sharp: turn and shoot. Off to the side or behind,
  // turn first and measure again, unless the monster is so close that the
  // shot is wide anyway.
  const bool sharp = std::fabs(fix.degrees) < 25.0 && (looks_.size() >= 2 || fix.cost < 15.0);
  const bool wide = half_width >= 8.0 && std::fabs(fix.degrees) < 60.0;
  if (std::fabs(fix.degrees) <= 0.7 * half_width) {
    aim_ = Aim::kShootNext;
    return Hunt(within);
  }
  if (std::fabs(residual) > 0.85 * half_width && std::abs(steps) <= 1 && sharp) {
    // No turn puts the shot on it from here; it comes closer, or the
    // next measure lands elsewhere.
    measure_from_ = growls_->StreamEnd();
    wait_until_ = now_ + 0.5;
    return true;
  }
  if (steps != 0) {
    StartTurn(steps * frame_turn);
    aim_ = sharp || wide ? Aim::kShootNext : Aim::kTurning;
    return true;
  }
  aim_ = Aim::kShootNext;
  return Hunt(within);
}

bool EarPlayer::HuntByLevels() {
  char text[200];
  if (turn_frames_left_ > 0) return true;
  if (step_goal_ > 0) {
    // Walking a step towards the growl, then listening again.
    const bool blocked = held_[kHeldUp] && now_ - walk_started_ > kFootstepGap && now_ - last_footstep_ > kFootstepGap;
    if (!blocked && walked_ < step_goal_) {
      want_[kHeldUp] = true;
      return true;
    }
    step_goal_ = 0;
    aim_ = Aim::kTurning;  // listen from where it stands now
    return true;
  }
  if (aim_ == Aim::kIdle || aim_ == Aim::kTurning) {
    // What was heard before the turn ended is of another heading; the ears
    // take it in only the perception delay later.
    measure_from_ = aim_ == Aim::kTurning ? PresentSample() : 0;
    aim_ = Aim::kMeasure;
  }
  const int64_t end = coarse_->StreamEnd();
  const CoarseHearing heard = coarse_->Hear(std::max(measure_from_, still_from_), end, false);
  if (heard.hops < kHumanMeasureHops) return true;
  if (!heard.Growling(0.3)) {
    // Nothing like a growl for long (a voice line can cover it): face
    // another way.
    if (now_ - std::max(heard_growl_at_, quiet_turn_at_) > 6.0) {
      quiet_turn_at_ = now_;
      Note("no growl heard here; turning");
      StartTurn(90);
      aim_ = Aim::kTurning;
    }
    return true;
  }
  heard_growl_at_ = now_;
  const double distance = std::clamp(heard.Distance(), 0.5, 20.0);
  GrowlEstimate levels;
  levels.level = heard.level;
  double degrees = 0;
  if (!AheadBearingFromLevels(levels, distance, &degrees)) degrees = heard.level[0] > heard.level[1] ? 60 : -60;
  last_fix_ = {degrees, distance, 0};
  last_fix_time_ = now_;
  if (verbose_) {
    std::snprintf(text, sizeof text, "growl at %.1f deg, about %.1f units (levels %.3f %.3f, %d of %d hops)", degrees,
                  distance, heard.level[0], heard.level[1], heard.growl_hops, heard.hops);
    Note(text);
  }
  const bool fainter = stepped_from_ > 0 && distance > 1.4 * stepped_from_;
  stepped_from_ = 0;
  if (fainter) {
    // Both ears hear a growl behind alike as well as one ahead; walking
    // away from it makes it fainter.
    std::snprintf(text, sizeof text, "the growl grew fainter (%.1f units): it is behind; turning round", distance);
    Note(text);
    StartTurn(180);
    aim_ = Aim::kTurning;
    return true;
  }
  if (distance <= kHumanCloseIn) {
    // Near, a turn of shots cannot miss it, wherever the levels put it.
    Note("close to the growl: spinning and shooting");
    close_spray_ = true;
    aim_ = Aim::kIdle;
    return true;
  }
  // Far, the other sounds of the place sway the levels by more than the
  // monster's width: turn towards it (half way near ahead, where the levels
  // overstate the angle) and walk a step closer.
  const double turn = std::fabs(degrees) < 40.0 ? 0.5 * degrees : degrees;
  StartTurn(turn);
  walked_ = 0;
  step_goal_ = std::min(kHumanStep, distance - kHumanCloseIn + 0.3);
  stepped_from_ = distance;
  std::snprintf(text, sizeof text, "turning %.1f and stepping %.1f towards the growl", turn, step_goal_);
  Note(text);
  aim_ = Aim::kIdle;
  return true;
}

void EarPlayer::SetOutForBody(double shot_time) {
  // The shot nearest before the kill; its fix gave the distance.
  const Shot* chosen = shots_.empty() ? nullptr : &shots_.front();
  for (const Shot& s : shots_) {
    if (s.time <= shot_time + 0.3) chosen = &s;
  }
  const Shot shot = chosen ? *chosen : Shot{now_, yaw_, last_fix_.distance};
  approach_goal_ = std::max(0.0, shot.distance - approach_shortfall_);
  // A distance told by loudness alone is rough: walk on past it, since
  // reaching the body stops the walk anyway.
  if (human_) approach_goal_ = std::max(0.0, 1.5 * shot.distance + 1.0 - approach_shortfall_);
  char text[160];
  std::snprintf(text, sizeof text, "first monster down by the shot at %.2f; walking %.1f units along yaw %.1f",
                shot.time, approach_goal_, Wrap(shot.yaw));
  Note(text);
  aim_ = Aim::kIdle;
  target_track_ = 0;
  spraying_ = false;
  close_spray_ = false;
  step_goal_ = 0;
  mode_ = Mode::kApproach;
  mode_since_ = now_;
  walked_ = 0;
  StartTurn(Wrap(shot.yaw - yaw_));
}

void EarPlayer::NextSearchLeg() {
  mode_ = Mode::kSearch;
  ++search_leg_;
  walked_ = 0;
  StartTurn(90);
}

void EarPlayer::StopAtBody(const char* why) {
  char text[160];
  std::snprintf(text, sizeof text, "%s after %.1f units; waiting for the story", why, walked_);
  Note(text);
  mode_ = Mode::kAtBody;
  mode_since_ = now_;
}

void EarPlayer::Behave() {
  char text[160];
  const bool walking_blocked = held_[kHeldUp] && now_ - walk_started_ > kFootstepGap && now_ - last_footstep_ > kFootstepGap;
  switch (mode_) {
    case Mode::kStarting:
      // Title, then the intro: Enter passes both; any key would do for the title.
      if (tap_frames_ == 0 && frame_count_ % 30 == 0) {
        tap_key_ = velkor::kKeyEnter;
        tap_frames_ = 4;
      }
      // Music and voices can pass for a growl now and then: the game has
      // begun when its first voice line is heard.
      break;

    case Mode::kHuntFirst:
      // Only the story tells for sure that the first monster is down: a
      // growl that ends after a shot may just be its pause. Without the
      // story, a kill no growl contradicts for a while is taken.
      if (human_) {
        if (!close_spray_) {
          HuntByLevels();
        } else if (!Spray(false, 1.5 * kHumanCloseIn)) {
          close_spray_ = false;
          aim_ = Aim::kTurning;
        }
      } else {
        Hunt(1e9);
      }
      if (first_down_) {
        SetOutForBody(kill_shot_time_);
      } else if (figures_.kills_heard > 0 && aim_ == Aim::kIdle && now_ - kill_judged_at_ > kStorySilentKill &&
                 now_ > hold_until_) {
        Note("the story is silent, and no growl either: taking the kill");
        first_down_ = true;
        SetOutForBody(kill_shot_time_);
      }
      break;

    case Mode::kApproach:
      if (turn_frames_left_ > 0) break;
      want_[kHeldUp] = true;
      // Reaching the body freezes the player: the footsteps stop, and the
      // story speaks. A wall stops them too, and then the story is silent.
      if (walking_blocked) {
        StopAtBody("the footsteps stopped");
      } else if (walked_ > approach_goal_ + 1.5) {
        std::snprintf(text, sizeof text, "walked %.1f units and no body; searching round here", walked_);
        Note(text);
        search_leg_ = -1;
        NextSearchLeg();
      }
      break;

    case Mode::kAtBody:
      if (now_ - mode_since_ > kBodyVoiceWait) {
        Note("the story is silent: no body here; searching on");
        NextSearchLeg();
      }
      break;

    case Mode::kSearch: {
      // A square spiral, as a person would search a floor by feel: each pair
      // of legs one spacing longer than the last.
      if (turn_frames_left_ > 0) break;
      if (search_leg_ >= kSearchLegs) {
        Note("searched the spiral through; starting another from here");
        search_leg_ = 0;
      }
      const double leg = kSearchSpacing * (search_leg_ / 2 + 1);
      if (walking_blocked) {
        StopAtBody("the footsteps stopped while searching");
        break;
      }
      if (walked_ >= leg) {
        NextSearchLeg();
        break;
      }
      want_[kHeldUp] = true;
      break;
    }

    case Mode::kSkip:
      // Holding Enter cuts the story voice that reaching the body starts.
      want_[kHeldEnter] = now_ - mode_since_ < 1.2;
      if (now_ - mode_since_ > 1.2) {
        mode_ = Mode::kAmbush;
        mode_since_ = now_;
      }
      break;

    case Mode::kAmbush:
      if (Spray(true, 1e9) || (!human_ && kills_in_ambush_ < 2 && Hunt(1e9))) {
        mode_since_ = now_;
      } else if (kills_in_ambush_ >= 2 || now_ - mode_since_ > 12.0) {
        Note("ambush over; walking off the steps");
        mode_ = Mode::kWander;
        mode_since_ = now_;
        wander_turn_at_ = now_ + 2.0;
      }
      break;

    case Mode::kWander:
      if (human_ ? Spray(false, kHumanSprayNear) : Spray(false, kSprayNear) || Hunt(10.0)) break;
      if (turn_frames_left_ > 0) break;
      if (walking_blocked || now_ > wander_turn_at_) {
        if (walking_blocked) ++figures_.walls_felt;
        StartTurn(walking_blocked ? 90 : 180);
        wander_turn_at_ = now_ + 2.0 + std::fabs(180.0 / kTurnSpeed);
        break;
      }
      want_[kHeldUp] = true;
      break;

    case Mode::kGuided: {
      if (human_ ? Spray(false, kHumanSprayNear) : Spray(false, kSprayNear) || Hunt(9.0)) break;
      if (turn_frames_left_ > 0) break;
      if (!bearing_set_) {
        // Nothing said for long while standing: step on so the radio speaks.
        if (now_ - last_radio_ > 8.0 && now_ - last_stop_ > 8.0) {
          bearing_ = yaw_;
          bearing_set_ = true;
          walk_goal_ = 1.0;
          walked_ = 0;
          Note("radio silent; stepping on");
        }
        break;
      }
      const double error = Wrap(bearing_ - yaw_);
      if (std::fabs(error) > 0.8) {
        StartTurn(error);
        break;
      }
      if (walk_goal_ > 0 && walked_ > walk_goal_ + 0.6) {
        // Arrived where the radio pointed; wait for its next word.
        if (now_ - last_radio_ > 7.0) {
          walk_goal_ = walked_ + 1.5;
          Note("no word at the waypoint; walking on");
        }
        break;
      }
      if (walking_blocked) {
        ++figures_.walls_felt;
        ++wall_tries_;
        const double turn = (wall_tries_ % 2 ? -1.0 : 1.0) * 30.0 * wall_tries_;
        bearing_ = yaw_ + turn;
        walk_started_ = Present();
        std::snprintf(text, sizeof text, "wall ahead; trying %.0f", turn);
        Note(text);
        break;
      }
      want_[kHeldUp] = true;
      break;
    }
  }
  // Walking and aiming exclude each other.
  if (aim_ != Aim::kIdle) want_[kHeldUp] = false;
  if (heard_death_) std::fill(std::begin(want_), std::end(want_), false);
}

}  // namespace earplay
