#include "player/ear_player.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/keys.h"

namespace earplay {
namespace {

enum Group { kQuest, kDirection, kDistance, kStop, kDeath, kGrowl, kFootstep, kShot, kGroupCount };
enum Held { kHeldUp, kHeldLeft, kHeldRight, kHeldSpace, kHeldEnter, kHeldCount };
constexpr int32_t kKeyOf[kHeldCount] = {velkor::kKeyUp, velkor::kKeyLeft, velkor::kKeyRight, velkor::kKeySpace,
                                        velkor::kKeyEnter};

constexpr size_t kKeptSamples = 3 * 44100;  // longer than the growl search lags behind
constexpr int kOpeningFrames = 32768;        // of a growl, used to locate it
constexpr double kWalkSpeed = 1.11;     // units per second
constexpr double kTurnSpeed = 90.0;     // degrees per second
constexpr double kGrowlMemory = 3.5;    // a growl is heard up to 1.5 s after it began, and lasts up to 2.7 s
constexpr double kMaxLeadFrames = 0.18 / 343.0 * 44100.0;  // a source straight to one side
constexpr int kBurstFrames = 256;       // energy is followed in 5.8 ms steps
constexpr double kFootstepGap = 0.85;   // footsteps come every ~0.5 s while walking

double Degrees(double radians) { return radians * 180.0 / M_PI; }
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
};

// Level difference between the ears, in dB, for a source `degrees` to the
// left: each ear faces 60 degrees off straight ahead and hears best along
// its facing.
double ExpectedLevelDb(double degrees) {
  auto gain = [](double cosine) { return cosine > 0 ? 0.43 + 0.57 * cosine : 0.43 + 0.046755787 * cosine; };
  const double left = gain(std::cos(Radians(degrees - 60.0)));
  const double right = gain(std::cos(Radians(degrees + 60.0)));
  return 20.0 * std::log10(left / right);
}

std::string NameOf(const char* pattern, int i) {
  char name[128];
  std::snprintf(name, sizeof name, pattern, i);
  return name;
}

}  // namespace

std::unique_ptr<EarPlayer> EarPlayer::Create(SoundPack& pack, std::string* error) {
  std::unique_ptr<EarPlayer> player(new EarPlayer());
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

  // Monsters are positional: each ear hears a delayed copy of the recording's
  // left channel, so they are found by waveform, stretch by stretch.
  for (int i = 0; i < 4; ++i) {
    const Recording* r = pack.Find(NameOf("data/monster_0_%d.wav", i));
    if (!r) {
      *error = "the pack lacks " + NameOf("data/monster_0_%d.wav", i);
      return nullptr;
    }
    for (WaveformMatcher& ear : player->waveforms_) ear.Add(kGrowl, i, r->left, 0.35f);
    const size_t begin = SoundSpan(r->left).first;
    const size_t end = std::min(r->left.size(), begin + kOpeningFrames);
    player->growl_openings_[i].assign(r->left.begin() + begin, r->left.begin() + end);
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

bool EarPlayer::GrowlHeard() const { return now_ - last_growl_ < kGrowlMemory; }

std::vector<KeyChange> EarPlayer::OnFrame(const int16_t* stereo, size_t frames) {
  // The mixer hands over whole 5 ms buffers, so frames carry a varying count
  // of samples; the game's own frames are steady, so reckon with the mean.
  ++frame_count_;
  if (frames > 0) frame_seconds_ += 0.05 * (static_cast<double>(frames) / kSampleRate - frame_seconds_);
  const double dt = frames > 0 ? frame_seconds_ : 0.0;
  now_ += static_cast<double>(frames) / kSampleRate;
  figures_.seconds = now_;

  // Dead reckoning with the keys that were held through this frame.
  if (held_[kHeldLeft]) yaw_ += kTurnSpeed * dt;
  if (held_[kHeldRight]) yaw_ -= kTurnSpeed * dt;
  const bool stepping = held_[kHeldUp] && (now_ - last_footstep_ < kFootstepGap || now_ - walk_started_ < kFootstepGap);
  if (stepping) {
    x_ += kWalkSpeed * dt * std::sin(Radians(yaw_));
    z_ += kWalkSpeed * dt * std::cos(Radians(yaw_));
    walked_ += kWalkSpeed * dt;
  }
  yaw_history_.push_back({now_, yaw_});
  while (yaw_history_.size() > 1200) yaw_history_.pop_front();

  // Hearing.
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
    if (energy > 6.0 * background_energy_ && energy > 4.0 * last_burst_energy_ && sample_time - last_shot_ > 1.0) {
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
  std::vector<WaveformHit> hits;
  waveforms_[0].Push(left_.data() + left_.size() - frames, frames, hits);
  waveforms_[1].Push(right_.data() + right_.size() - frames, frames, hits);
  HearWaveforms(hits);


  // Acting.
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
      changes.push_back({kKeyOf[k], want_[k]});
      if (k == kHeldUp && want_[k]) walk_started_ = now_;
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
      case kQuest:
        std::snprintf(text, sizeof text, "heard quest voice %d (%.2f)", d.index, d.score);
        Note(text);
        last_quest_ = now_;
        last_quest_index_ = d.index;
        if (d.index == 7) heard_win_ = true;
        if (mode_ == Mode::kStarting) mode_ = Mode::kHuntFirst;
        if (d.index == 3 && (mode_ == Mode::kApproach || mode_ == Mode::kHuntFirst)) {
          mode_ = Mode::kSkip;
          mode_since_ = now_;
        }
        if (d.index == 6 || d.index == 5) {
          // The radio holds back while the story voice speaks; wait for it.
          walk_goal_ = std::min(walk_goal_, walked_);
        }
        break;
      case kDirection: {
        ++figures_.directions_heard;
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
        last_radio_ = now_;
        walk_goal_ = d.index;
        std::snprintf(text, sizeof text, "heard distance %d (%.2f)", d.index, d.score);
        Note(text);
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
        last_growl_ = now_;
        break;
      default:
        break;
    }
  }
}

void EarPlayer::HearWaveforms(const std::vector<WaveformHit>& hits) {
  for (const WaveformHit& hit : hits) {
    if (hit.group == kGrowl) {
      if (hit.start_seconds < last_kill_) continue;  // heard before the kill
      last_growl_ = now_;
      last_growl_start_ = std::max(last_growl_start_, hit.start_seconds);
      // Where it comes from, if the head stood still while it was heard
      // (the same growl is found in both ears: locate it once).
      if (hit.start_seconds < fix_start_ + 0.3) continue;
      const int64_t first_kept = samples_heard_ - static_cast<int64_t>(left_.size());
      const int64_t near = static_cast<int64_t>(std::lround(hit.start_seconds * kSampleRate)) - first_kept;
      const EarFix fix = LocateInEars(left_, right_, near, growl_openings_[hit.index], 30, 30);
      if (!fix.found || fix.quality < 0.25f) continue;
      fix_ = fix;
      fix_start_ = hit.start_seconds;
      fix_used_ = false;
    } else if (hit.group == kDeath) {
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
    std::snprintf(text, sizeof text, "turn %.1f (lead %d, level %.2f dB, quality %.2f, yaw %.1f)", degrees, fix_.lead,
                  fix_.level_db, fix_.quality, yaw_);
    Note(text);
  }
  const double per_frame = kTurnSpeed * frame_seconds_;
  turn_frames_left_ = static_cast<int>(std::lround(std::fabs(degrees) / per_frame));
  turn_direction_ = degrees >= 0 ? 1 : -1;
}

void EarPlayer::Hunt() {
  char text[160];
  const double frame_turn = kTurnSpeed * frame_seconds_;
  // Every located growl gives a bearing: the facing while it was heard plus
  // the angle its delay says (taken as ahead; one behind is met again on a
  // later look, since the turn is always towards the leading ear). The
  // nearest, loudest growl is followed.
  if (!fix_used_) {
    fix_used_ = true;
    // The delay cannot tell ahead from behind; the level difference can: an
    // ear hears best what lies in front of it, so a source ahead and to one
    // side is much louder in the near ear than the same delay from behind.
    const double side = Degrees(std::asin(std::clamp(fix_.lead / kMaxLeadFrames, -1.0, 1.0)));
    const double behind = (side >= 0 ? 180.0 : -180.0) - side;
    const bool ahead = std::fabs(fix_.level_db - ExpectedLevelDb(side)) <= std::fabs(fix_.level_db - ExpectedLevelDb(behind));
    const double bearing = YawAt(fix_start_ + 0.37) + (ahead ? side : behind);
    const bool stale = now_ - target_time_ > 3.5;
    const bool near_shot = aim_ == Aim::kAfterShot && fix_start_ > last_shot_ + 0.2 &&
                           std::fabs(Wrap(bearing - shot_yaw_)) < 6.0;
    if (near_shot) {
      // Still growling where the shot went: a miss. Try either side.
      ++misses_;
      const double nudge = (misses_ % 2 ? 1 : -1) * frame_turn * ((misses_ + 1) / 2);
      target_yaw_ = bearing + nudge;
      target_gain_ = fix_.gain;
      target_time_ = now_;
      shot_at_target_ = false;
      aim_ = Aim::kSettle;
      std::snprintf(text, sizeof text, "missed; bearing %.1f, nudging %.1f", Wrap(bearing), nudge);
      Note(text);
    } else if (stale || !has_target_ || fix_.gain >= 0.8f * target_gain_) {
      if (!has_target_ || std::fabs(Wrap(bearing - target_yaw_)) > 3.0) shot_at_target_ = false;
      has_target_ = true;
      target_yaw_ = bearing;
      target_gain_ = fix_.gain;
      target_time_ = now_;
      if (verbose_) {
        std::snprintf(text, sizeof text, "growl at bearing %.1f (lead %d, gain %.3f, quality %.2f)", Wrap(bearing),
                      fix_.lead, fix_.gain, fix_.quality);
        Note(text);
      }
    }
  }
  if (turn_frames_left_ > 0) return;
  if (aim_ == Aim::kAfterShot) {
    const bool cry = last_death_ > last_shot_;
    const bool silence = now_ - last_shot_ > 4.4 && last_growl_start_ < last_shot_ + 0.2;
    if (cry || silence) {
      Note(cry ? "heard it die" : "the growl has stopped");
      ++figures_.kills_heard;
      if (mode_ == Mode::kAmbush) ++kills_in_ambush_;
      misses_ = 0;
      has_target_ = false;
      last_growl_ = -100;  // the next hunt needs a fresh growl
      last_kill_ = now_;
      aim_ = Aim::kIdle;
      monster_x_ = x_ + 5.0 * std::sin(Radians(yaw_));
      monster_z_ = z_ + 5.0 * std::cos(Radians(yaw_));
      return;
    }
    if (now_ - last_shot_ < 0.5 || shot_at_target_) return;
    aim_ = Aim::kSettle;
  }
  if (!has_target_) {
    aim_ = Aim::kSettle;
    return;
  }
  const double error = Wrap(target_yaw_ - yaw_);
  if (std::fabs(error) > 0.75 * frame_turn) {
    StartTurn(error);
    aim_ = Aim::kTurning;
    return;
  }
  if (shot_at_target_) return;
  tap_key_ = velkor::kKeySpace;
  tap_frames_ = 4;
  last_shot_ = now_;
  shot_yaw_ = yaw_;
  shot_at_target_ = true;
  ++figures_.shots;
  std::snprintf(text, sizeof text, "shoot at bearing %.1f", Wrap(yaw_));
  Note(text);
  aim_ = Aim::kAfterShot;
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
      Hunt();
      if (figures_.kills_heard > 0) {
        Note("first monster down; walking to it");
        mode_ = Mode::kApproach;
        mode_since_ = now_;
        walked_ = 0;
      }
      break;

    case Mode::kApproach:
      want_[kHeldUp] = true;
      // Reaching the body freezes the player: the footsteps stop.
      if (walking_blocked || walked_ > 12.0) {
        std::snprintf(text, sizeof text, "stopped after %.1f units; skipping the voice", walked_);
        Note(text);
        mode_ = Mode::kSkip;
        mode_since_ = now_;
      }
      break;

    case Mode::kSkip:
      want_[kHeldEnter] = now_ - mode_since_ < 0.8;
      if (now_ - mode_since_ > 0.8) {
        mode_ = Mode::kAmbush;
        mode_since_ = now_;
      }
      break;

    case Mode::kAmbush:
      if (GrowlHeard() || aim_ != Aim::kIdle) {
        Hunt();
        mode_since_ = now_;
      } else if (kills_in_ambush_ >= 2 || now_ - mode_since_ > 15.0) {
        Note("ambush over; walking off the steps");
        mode_ = Mode::kWander;
        mode_since_ = now_;
        wander_turn_at_ = now_ + 2.0;
      }
      break;

    case Mode::kWander:
      if (GrowlHeard() || aim_ != Aim::kIdle) {
        Hunt();
        break;
      }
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
      if (GrowlHeard() || aim_ != Aim::kIdle) {
        Hunt();
        break;
      }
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
        walk_started_ = now_;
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
}

}  // namespace earplay
