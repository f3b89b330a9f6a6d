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

constexpr int kEarWindow = 4096;
constexpr size_t kKeptSamples = 16384;
constexpr double kWalkSpeed = 1.11;     // units per second
constexpr double kTurnSpeed = 90.0;     // degrees per second
constexpr double kSettleSeconds = 0.15; // the analysis window holds only audio after a turn
constexpr double kGrowlMemory = 2.5;    // a monster growls again as soon as its growl ends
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
    {kQuest, "data/nevrin_quest_%d.ogg", 8, false, 0.70f, 100},
    {kDirection, "data/zavize_h_%d.wav", 12, false, 0.70f, 1 << 30},
    {kDistance, "data/zavize_d_%d_1.wav", 31, false, 0.70f, 1 << 30},
    {kStop, "data/zavize_stop_%d.wav", 3, false, 0.70f, 1 << 30},
    {kDeath, "data/monster_0_death_%d.wav", 6, true, 0.65f, 26},
    {kGrowl, "data/monster_0_%d.wav", 4, true, 0.60f, 30},
    {kFootstep, "data/concrete_walk_%d.wav", 25, false, 0.70f, 1 << 30},
    {kFootstep, "data/wet_walk_%d.wav", 25, false, 0.70f, 1 << 30},
    {kFootstep, "data/shallow_walk_%d.wav", 25, false, 0.70f, 1 << 30},
    {kFootstep, "data/deep_walk_%d.wav", 25, false, 0.70f, 1 << 30},
    {kShot, "data/shot_%d.wav", 3, false, 0.70f, 1 << 30},
};

std::string NameOf(const char* pattern, int i) {
  char name[128];
  std::snprintf(name, sizeof name, pattern, i);
  return name;
}

void AddPower(std::vector<float>& sum, const std::vector<float>& power, float scale) {
  if (sum.empty()) sum.assign(power.size(), 0.0f);
  for (size_t i = 0; i < power.size(); ++i) sum[i] += scale * power[i];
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
        if (learned.group == kDirection || learned.group == kStop || learned.group == kGrowl) {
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

  // The growl's frequencies against everything else that sounds while a
  // monster is hunted: the ambient sources, the shot and the casing.
  std::vector<float> growl, others;
  for (int i = 0; i < 4; ++i) {
    if (const Recording* r = pack.Find(NameOf("data/monster_0_%d.wav", i))) {
      AddPower(growl, PowerSpectrum(r->left, kEarWindow), 1.0f);
    }
  }
  const float ambient_volume[7] = {2, 2, 4, 3, 2, 2, 2};
  for (int i = 0; i < 7; ++i) {
    if (const Recording* r = pack.Find(NameOf("data/ambient_%d.wav", i))) {
      AddPower(others, PowerSpectrum(r->left, kEarWindow), ambient_volume[i]);
    }
  }
  for (int i = 0; i < 3; ++i) {
    if (const Recording* r = pack.Find(NameOf("data/shot_%d.wav", i))) {
      AddPower(others, PowerSpectrum(r->Mono(), kEarWindow), 0.3f);
    }
  }
  if (growl.empty()) {
    *error = "the pack has no growl";
    return nullptr;
  }
  player->interaural_ = std::make_unique<InterauralEstimator>(kEarWindow, ContrastWeights(growl, others));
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
  if (left_.size() > kKeptSamples) {
    const size_t drop = left_.size() - kKeptSamples;
    left_.erase(left_.begin(), left_.begin() + drop);
    right_.erase(right_.begin(), right_.begin() + drop);
  }
  std::vector<FeatureFrame> features;
  extractor_.Push(mono.data(), mono.size(), features);
  std::vector<Detection> detections;
  for (const FeatureFrame& f : features) matcher_.Push(f, detections);
  Hear(detections);
  // Where sounds come from matters only while a monster is about.
  if ((GrowlHeard() || aim_ != Aim::kIdle) && left_.size() >= static_cast<size_t>(kEarWindow)) {
    ears_ = interaural_->Analyse(left_.data() + left_.size() - kEarWindow, right_.data() + right_.size() - kEarWindow);
  }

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
      case kFootstep:
        last_footstep_ = now_;
        break;
      default:
        break;
    }
  }
}

void EarPlayer::StartTurn(double degrees) {
  const double per_frame = kTurnSpeed * frame_seconds_;
  turn_frames_left_ = static_cast<int>(std::lround(std::fabs(degrees) / per_frame));
  turn_direction_ = degrees >= 0 ? 1 : -1;
}

void EarPlayer::Hunt() {
  char text[160];
  switch (aim_) {
    case Aim::kIdle:
      aim_ = Aim::kSettle;
      aim_until_ = now_ + kSettleSeconds;
      break;
    case Aim::kTurning:
      if (turn_frames_left_ == 0) {
        aim_ = Aim::kSettle;
        aim_until_ = now_ + kSettleSeconds;
      }
      break;
    case Aim::kAfterShot:
      if (last_death_ > last_shot_) {
        ++figures_.kills_heard;
        if (mode_ == Mode::kAmbush) ++kills_in_ambush_;
        misses_ = 0;
        step_ = 20.0;
        last_side_ = 0;
        last_growl_ = -100;  // the next hunt needs a fresh growl
        aim_ = Aim::kIdle;
        // The monster lies along the aim, about as far as its growl said.
        monster_x_ = x_ + 5.0 * std::sin(Radians(yaw_));
        monster_z_ = z_ + 5.0 * std::cos(Radians(yaw_));
      } else if (now_ - last_shot_ > 0.9) {
        // A miss: the aim sits within a degree or two; try either side.
        ++misses_;
        const double step = kTurnSpeed * frame_seconds_;
        const double nudge = (misses_ % 2 ? 1 : -1) * step * misses_;
        std::snprintf(text, sizeof text, "missed, nudging %.1f", nudge);
        Note(text);
        if (misses_ > 6) {
          // Lost it: search afresh.
          misses_ = 0;
          step_ = 20.0;
          StartTurn(0);
        } else {
          StartTurn(nudge);
        }
        aim_ = Aim::kTurning;
      }
      break;
    case Aim::kSettle: {
      if (now_ < aim_until_ || now_ - last_shot_ < 0.5) break;
      const double odd = ears_.odd_side;
      const int side = odd > 0 ? 1 : -1;
      // Far off to one side, with no voice over the growl, the time
      // difference itself says how far to turn (front assumed; a source
      // behind still ends up ahead, since the turn is always towards the
      // leading ear and only the front is a resting point).
      if (std::fabs(ears_.lead_frames) >= 3.0f && ears_.coherence > 0.5f && (ears_.lead_frames > 0) == (odd > 0)) {
        const double turn = 0.9 * Degrees(std::asin(ears_.SideSine()));
        step_ = 6.0;
        last_side_ = 0;
        StartTurn(turn);
        aim_ = Aim::kTurning;
        break;
      }
      const double frame_turn = kTurnSpeed * frame_seconds_;
      const bool crossed = last_side_ != 0 && side != last_side_;
      const bool centred = last_side_ != 0 && std::fabs(odd) < 0.2 * std::fabs(last_odd_);
      if (shoot_next_ || (crossed && step_ <= frame_turn * 1.5) || centred) {
        if (!shoot_next_ && !centred && std::fabs(last_odd_) < std::fabs(odd)) {
          // Bracketed within a frame's turn, and the heading before was the
          // better one: go back to it first.
          StartTurn(-last_side_ * step_);
          shoot_next_ = true;
          aim_ = Aim::kTurning;
          break;
        }
        shoot_next_ = false;
        tap_key_ = velkor::kKeySpace;
        tap_frames_ = 4;
        last_shot_ = now_;
        ++figures_.shots;
        std::snprintf(text, sizeof text, "shoot (lead %.2f, odd %.3f after %.3f, coherence %.2f)", ears_.lead_frames, odd,
                      last_odd_, ears_.coherence);
        Note(text);
        last_side_ = 0;
        step_ = frame_turn;
        aim_ = Aim::kAfterShot;
        break;
      }
      if (crossed) step_ = std::max(frame_turn, step_ / 2.5);
      last_side_ = side;
      last_odd_ = odd;
      StartTurn(side * step_);
      aim_ = Aim::kTurning;
      break;
    }
  }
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
      if (GrowlHeard()) mode_ = Mode::kHuntFirst;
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
