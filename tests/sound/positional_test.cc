#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <random>
#include <vector>

#include "engine/sound/positional.h"
#include "engine/sound/positional_kernels.h"
#include "engine/sound/sound_mixer.h"
#include "sound/ogg_fixture.h"
#include "sound/sound_test_util.h"

namespace velkor {
namespace {

// The constant level of the fixture's sound; dividing an output by it gives the gain.
constexpr float kSample = 10000.0f;

void ExpectVec(Vec3 v, float x, float y, float z) {
  EXPECT_NEAR(v.x, x, 1e-4);
  EXPECT_NEAR(v.y, y, 1e-4);
  EXPECT_NEAR(v.z, z, 1e-4);
}

Quat Yaw(float degrees) {
  // A quaternion holds half the turning angle, hence 360 and not 180. The real part comes first:
  // 90 degrees gives about (0.707, 0, 0.707, 0).
  const float half = degrees * 3.14159265f / 360.0f;
  return {std::cos(half), 0, std::sin(half), 0};
}

TEST(Rotate, Quarter) {
  ExpectVec(Rotate(Yaw(90), {0, 0, 1}), 1, 0, 0);
  // The default orientation is no turn at all and must return the vector unchanged, so these
  // compare exactly.
  const Vec3 v = Rotate(Quat{}, {1.5f, -2, 3});
  EXPECT_EQ(v.x, 1.5f);
  EXPECT_EQ(v.y, -2.0f);
  EXPECT_EQ(v.z, 3.0f);
}

TEST(ComputeEars, DefaultsAndTurnedListener) {
  Listener listener;
  listener.transform.orientation = Quat{};
  ComputeEars(listener);
  // Ear 0 is the left one, on +x, and ear 1 mirrors it. Each sits 0.09 from the centre and faces
  // 60 degrees outward from straight ahead: sin 60 = 0.866 and cos 60 = 0.5.
  ExpectVec(listener.ears[0].position, 0.09f, 0, 0);
  ExpectVec(listener.ears[0].facing, 0.8660254f, 0, 0.5f);
  ExpectVec(listener.ears[1].position, -0.09f, 0, 0);
  ExpectVec(listener.ears[1].facing, -0.8660254f, 0, 0.5f);

  // Facing +x (a quarter turn), standing at (1, 2, 3): the left ear is at -z.
  listener.transform.position = {1, 2, 3};
  listener.transform.orientation = Yaw(90);
  ComputeEars(listener);
  ExpectVec(listener.ears[0].position, 1, 2, 3 - 0.09f);
  ExpectVec(listener.ears[0].facing, 0.5f, 0, -0.8660254f);
  ExpectVec(listener.ears[1].position, 1, 2, 3 + 0.09f);
}

// One ear's response to a long constant sound at `source`.
struct EarResponse {
  float first;   // output of the first frame
  float steady;  // output once the filter has settled
  double delay;  // the delay after the call
};

class Positional : public ::testing::Test {
 protected:
  void SetUp() override {
    listener_.transform.orientation = Quat{};
    // The ears are derived from the transform and don't follow it by themselves, so this is needed
    // after each change of position or orientation.
    ComputeEars(listener_);
    // The right channel is silent, so the expected levels hold only if both ears read the left
    // channel.
    sound_ = test::PcmSound(100000, int16_t(kSample), 0);
  }
  EarResponse Hear(Vec3 source, int ear, int count = kMixFrames, float volume = 1.0f) {
    // A new entry for every call, so time, delay and filter start from zero each time.
    SoundTask entry;
    entry.sound = sound_;
    entry.volume = volume;
    entry.positional = true;
    entry.transform.position = source;
    std::vector<float> mix(size_t(count) * 2, 0.0f);
    // Both ears share one interleaved buffer: the start is shifted by the ear, and the output goes
    // to every second float.
    MixPositional(entry, listener_, ear, mix.data() + ear, count);
    EXPECT_DOUBLE_EQ(entry.ears[ear].time, count * (1.0 / 44100.0));
    return {mix[size_t(ear)], mix[size_t(count - 1) * 2 + size_t(ear)], entry.ears[ear].delay};
  }
  Listener listener_;
  Sound sound_;
};

TEST_F(Positional, SourceAhead) {
  for (int ear : {0, 1}) {
    const EarResponse r = Hear({0, 0, 10}, ear);
    // The source is 10.0004 from the ear and c, the cosine between its direction and the ear's
    // facing, is 0.492. The gain is (0.43 + 0.492 x 0.57) / 10.0004 = 0.07105.
    EXPECT_NEAR(r.steady / kSample, 0.07105, 1e-4);
    EXPECT_FLOAT_EQ(r.first, r.steady);  // no filtering
    // The path to the ear is 0.0904 longer than the one to the nearest point of the head, and
    // 0.0904 / 343 = 0.0002636 s.
    EXPECT_NEAR(r.delay, 0.0002636, 2e-7);
    EXPECT_NEAR(r.delay * 44100, 11.6, 0.1);
  }
  EXPECT_NEAR(Hear({0, 0, 10}, 0, kMixFrames, 2.5f).steady / kSample, 2.5 * 0.07105, 3e-4);
}

TEST_F(Positional, SourceOnTheLeft) {
  const EarResponse left = Hear({10, 0, 0}, 0);
  // Distance 9.91 and c = 0.866 give (0.43 + 0.4936) / 9.91 = 0.0932. This ear is the nearest
  // point of the head, so it has no delay.
  EXPECT_NEAR(left.steady / kSample, 0.0932, 1e-4);
  EXPECT_FLOAT_EQ(left.first, left.steady);
  EXPECT_NEAR(left.delay, 0.0, 1e-9);

  const EarResponse right = Hear({10, 0, 0}, 1);
  // Here c is -0.866 and the distance 10.09, so the gain is (0.43 - 0.0405) / 10.09 = 0.0386. The
  // filter weight is 1 - 0.9 x 0.866 = 0.2206, and the filter starts at zero, so the first frame
  // is that share of the settled level.
  EXPECT_NEAR(right.steady / kSample, 0.0386, 1e-4);
  EXPECT_NEAR(right.first / right.steady, 0.2206, 1e-4);  // first frame: a x sample
  EXPECT_NEAR(right.delay, 0.18 / 343, 1e-8);

  // The delay glides there at one step per frame: 80 frames.
  const double target = right.delay;
  EXPECT_LT(Hear({10, 0, 0}, 1, 79).delay, target);
  EXPECT_NEAR(Hear({10, 0, 0}, 1, 79).delay, 79 * 6.6110020295776235e-06, 1e-15);
  // The glide needs 79.4 steps; the 80th is shorter than a full step and lands on the target
  // itself, so the values are equal exactly.
  EXPECT_EQ(Hear({10, 0, 0}, 1, 80).delay, target);
}

TEST_F(Positional, SourceBehind) {
  for (int ear : {0, 1}) {
    const EarResponse r = Hear({0, 0, -10}, ear);
    // c is -0.508 for both ears, which gives (0.43 - 0.0237) / 10.0004 = 0.0406 and a filter
    // weight of 0.543.
    EXPECT_NEAR(r.steady / kSample, 0.0406, 1e-4);
    EXPECT_NEAR(r.first / r.steady, 0.543, 1e-3);
  }
}

TEST_F(Positional, CloserThanATenth) {
  // Straight along the ear's facing, 0.05 away: full gain, scaled as at 0.1.
  const Ear& ear = listener_.ears[0];
  EXPECT_NEAR(Hear(ear.position + ear.facing * 0.05f, 0).steady, kSample * 10, 1.0);
  // At the ear itself there is no direction: gain 0.43 at 0.1.
  EXPECT_NEAR(Hear(ear.position, 0).steady, kSample * 4.3f, 1.0);
}

TEST_F(Positional, DelayShiftsTheSamples) {
  // A ramp shows which source frame each output frame reads.
  std::vector<int16_t> ramp(2000);
  // Each left sample equals its frame number, so an output divided by the gain tells which frame
  // was read.
  for (int i = 0; i < 1000; ++i) ramp[i * 2] = int16_t(i);
  SoundTask entry;
  entry.sound = test::PcmSound(ramp);
  entry.positional = true;
  entry.transform.position = {0, 0, 10};
  std::vector<float> mix(440, 0.0f);
  MixPositional(entry, listener_, 0, mix.data(), 220);
  const double delay_frames = entry.ears[0].delay * 44100;  // settled at about 11.6
  // The glide to 11.6 frames takes about 40 frames, so from frame 100 on the shift is constant:
  // output frame 100 reads source frame 88. The tolerance of 0.3 is too small to hide a shift by
  // one frame.
  for (int k = 100; k < 220; ++k) {
    EXPECT_NEAR(mix[size_t(k) * 2] / 0.071054f, std::trunc(k - delay_frames), 0.3) << k;
  }
}

// The model written out frame by frame exactly as the formulas read, to hold
// the mixer's loop to it on random scenes.
void ReferenceMixPositional(SoundTask& entry, const Listener& listener, int e, float* channel, int count) {
  const Ear& ear = listener.ears[e];
  EarState& state = entry.ears[e];
  const Vec3 s = entry.transform.position;
  const Vec3 v = s - ear.position;
  const float d2 = Dot(v, v);
  // At the ear itself there is no direction to divide out, so u stays zero, c becomes 0 and the
  // unfiltered gain of 0.43 applies.
  Vec3 u{};
  if (d2 > 1e-9f) u = {v.x / std::sqrt(d2), v.y / std::sqrt(d2), v.z / std::sqrt(d2)};
  const float dist = std::sqrt(d2);
  const float c = Dot(u, ear.facing);
  // The gain runs from 1.0 straight ahead over 0.43 at the side to about 0.383 straight behind;
  // both branches meet at c = 0.
  const float g = c > 0 ? 0.43f + c * 0.57f : 0.43f + c * 0.046755787f;
  // The weight of the new sample: 1 in front, which means no filtering, falling to 0.1 straight
  // behind.
  const float a = c > 0 ? 1.0f : 1.0f + 0.9f * c;
  const float gain = g * entry.volume / std::max(dist, 0.1f);
  const Vec3 lc = listener.transform.position - s;
  // The distance from the source to the surface of the head, zero when the source is inside it.
  const float centre = std::max(std::sqrt(Dot(lc, lc)) - listener.head_radius, 0.0f);
  const double w = double(std::max(dist - centre, 0.0f)) * (1.0 / 343.0);
  const SoundInstance& instance = *entry.sound.instance_;
  // One frame is 4 bytes: two 16-bit channels.
  const int64_t frames = int64_t(instance.data_.size() / 4);
  const auto* samples = reinterpret_cast<const int16_t*>(instance.data_.data());
  double T = state.time, D = state.delay;
  float E = state.filter;
  for (int k = 0; k < count; ++k) {
    // Computed from the start time for every frame, not summed up, so the rounding is the one the
    // exact comparison expects.
    const double t = T + k * (1.0 / 44100);
    if (D != w) {
      // The delay moves by at most one step, about 0.29 frames, before each read. When the rest is
      // no longer than a step it takes the target itself, so it can't swing around it.
      if (std::abs(w - D) > 6.6110020295776235e-06) {
        D += w > D ? 6.6110020295776235e-06 : -6.6110020295776235e-06;
      } else {
        D = w;
      }
    }
    // The cast drops the fraction toward zero. At frame 0 a first glide step gives -0.29, which
    // still reads frame 0.
    const int64_t i = int64_t((t - D) * 44100);
    // Outside the data the frame adds nothing and the filter keeps its value, while time and delay
    // go on.
    if (0 <= i && i < frames) {
      E = float(samples[i * 2]) * a + E * (1 - a);
      channel[k * 2] += E * gain;
    }
  }
  state.delay = D;
  state.filter = E;
  state.time = T + count * (1.0 / 44100);
}

TEST_F(Positional, MatchesTheFormulasExactly) {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> coordinate(-6, 6), unit(-1, 1), volume(0, 5);
  std::uniform_int_distribution<int> sample(-32768, 32767);
  // 3000 frames last less than 14 buffers, so the 16 mixed below also cover the end of the data
  // and the silence after it.
  std::vector<int16_t> noise(2 * 3000);
  for (int16_t& s : noise) s = int16_t(sample(random));
  const Sound sound = test::PcmSound(noise);
  for (int scene = 0; scene < 40; ++scene) {
    SCOPED_TRACE(scene);
    Listener listener;
    listener.transform.position = {coordinate(random), coordinate(random), coordinate(random)};
    listener.transform.orientation = Yaw(unit(random) * 180);
    if (scene % 4 != 3) ComputeEars(listener);  // some scenes keep the ears unset
    SoundTask fast;
    fast.sound = sound;
    fast.volume = volume(random);
    fast.positional = true;
    fast.transform.position = {coordinate(random), coordinate(random), coordinate(random)};
    // One entry for each path, since every mix advances the ear states of the entry it is given.
    SoundTask slow = fast, both = fast;
    for (int buffer = 0; buffer < 16; ++buffer) {
      if (buffer % 5 == 4) {  // the source jumps: the delay glides again
        // In odd scenes the source lands within about 0.07 of the listener, where distances below
        // 0.1 are clamped; in even scenes it may be several units away.
        fast.transform.position = slow.transform.position = both.transform.position =
            listener.transform.position + Vec3{unit(random), 0, unit(random)} * (scene % 2 ? 0.05f : 8.0f);
      }
      float a[440] = {}, b[440] = {}, c[440] = {};
      MixPositionalBothEars(both, listener, c, 220);
      for (int ear : {0, 1}) {
        MixPositional(fast, listener, ear, a + ear, 220);
        ReferenceMixPositional(slow, listener, ear, b + ear, 220);
        for (const SoundTask* mixed : {&fast, &both}) {
          ASSERT_EQ(mixed->ears[ear].time, slow.ears[ear].time);
          ASSERT_EQ(mixed->ears[ear].delay, slow.ears[ear].delay);
          ASSERT_EQ(mixed->ears[ear].filter, slow.ears[ear].filter);
        }
      }
      for (int k = 0; k < 440; ++k) {
        // Exact equality is wanted: even a different order of float operations in the fast path
        // must show.
        ASSERT_EQ(a[k], b[k]) << "buffer " << buffer << " sample " << k;
        ASSERT_EQ(c[k], b[k]) << "both ears, buffer " << buffer << " sample " << k;
      }
    }
  }
}

// Both ears through the formulas, one ear after the other.
void ReferenceMixBothEars(SoundTask& entry, const Listener& listener, float* mix, int count) {
  ReferenceMixPositional(entry, listener, 0, mix, count);
  ReferenceMixPositional(entry, listener, 1, mix + 1, count);
}

// A stereo sound of FRAMES frames of full-scale noise.
Sound NoiseSound(std::mt19937& random, int frames) {
  std::uniform_int_distribution<int> sample(-32768, 32767);
  std::vector<int16_t> samples(size_t(frames) * 2);
  for (int16_t& s : samples) s = int16_t(sample(random));
  return test::PcmSound(samples);
}

// Two plays mixed as a pair give the very floats and ear states of the two
// mixed one after the other: plays ahead of, beside and behind each ear, mid
// glide, near the end of their data (where the integer walk is refused), and
// a streamed Ogg play that has no frames.
TEST(PositionalPair, MatchesThePlaysOneAfterTheOther) {
  std::mt19937 random(21);
  std::uniform_real_distribution<float> unit(-1, 1);
  auto noise = [&](int frames) { return NoiseSound(random, frames); };
  const Sound sounds[] = {noise(44100), noise(500), noise(230)};
  const std::vector<uint8_t> ogg = test::EncodeOgg(test::TestTones(600), 2, 44100);
  Sound streamed;
  streamed.Load("stream.ogg", false, &ogg);
  Listener listener;
  for (int trial = 0; trial < 400; ++trial) {
    listener.transform.orientation = {std::cos(unit(random) * 3), 0, std::sin(unit(random) * 3), 0};
    ComputeEars(listener);
    SoundTask plays[2];
    for (SoundTask& play : plays) {
      const size_t which = size_t(random() % 4);
      play.sound = which < 3 ? sounds[which] : streamed;
      play.volume = 0.5f + unit(random);
      play.positional = true;
      play.transform.position = Vec3{unit(random), unit(random) * 0.2f, unit(random)} * (0.05f + 20 * std::abs(unit(random)));
      for (EarState& ear : play.ears) {
        ear.time = double(random() % 600) / 44100.0;
        ear.delay = std::abs(unit(random)) * 0.0006;
        ear.filter = unit(random) * 20000;
      }
    }
    SoundTask apart[2] = {plays[0], plays[1]};
    std::array<float, kMixSamples> one_by_one{}, paired{};
    for (size_t k = 0; k < one_by_one.size(); ++k) one_by_one[k] = paired[k] = unit(random) * 1000;
    MixPositionalBothEars(apart[0], listener, one_by_one.data(), kMixFrames);
    MixPositionalBothEars(apart[1], listener, one_by_one.data(), kMixFrames);
    MixPositionalPair(plays[0], plays[1], listener, paired.data(), kMixFrames);
    for (size_t k = 0; k < paired.size(); ++k) {
      ASSERT_EQ(std::bit_cast<uint32_t>(paired[k]), std::bit_cast<uint32_t>(one_by_one[k]))
          << "trial " << trial << ", float " << k;
    }
    for (int p = 0; p < 2; ++p) {
      for (int e = 0; e < 2; ++e) {
        ASSERT_EQ(plays[p].ears[e].time, apart[p].ears[e].time) << "trial " << trial;
        ASSERT_EQ(plays[p].ears[e].delay, apart[p].ears[e].delay) << "trial " << trial;
        ASSERT_EQ(std::bit_cast<uint32_t>(plays[p].ears[e].filter), std::bit_cast<uint32_t>(apart[p].ears[e].filter))
            << "trial " << trial;
      }
    }
  }
}

// A run of plays through the walked kernel gives the very floats and ear
// states of the plays mixed one after the other by the plain kernel (held to
// the formulas above), for every
// run length (odd ones leave half a vector), over three buffers in a row
// (mid glide first, settled later), with plays near the end of their data
// (where the walk is refused and the run splits around them) and streamed Ogg
// plays that have no frames.
TEST(PositionalRun, WalkedMatchesThePlainKernelPlayAfterPlay) {
  std::mt19937 random(31);
  std::uniform_real_distribution<float> unit(-1, 1);
  auto noise = [&](int frames) { return NoiseSound(random, frames); };
  const Sound sounds[] = {noise(44100), noise(44100), noise(700), noise(500)};
  const std::vector<uint8_t> ogg = test::EncodeOgg(test::TestTones(600), 2, 44100);
  Sound streamed;
  streamed.Load("stream.ogg", false, &ogg);
  for (int plays = 1; plays <= kPositionalRunPlays; ++plays) {
    for (int trial = 0; trial < 60; ++trial) {
      SCOPED_TRACE(testing::Message() << plays << " plays, trial " << trial);
      Listener listener;
      listener.transform.orientation = {std::cos(unit(random) * 3), 0, std::sin(unit(random) * 3), 0};
      ComputeEars(listener);
      std::vector<SoundTask> walked(static_cast<size_t>(plays));
      for (SoundTask& play : walked) {
        const size_t which = size_t(random() % 9);
        play.sound = which < 8 ? sounds[which / 2] : streamed;
        play.volume = 0.5f + unit(random);
        play.positional = true;
        play.transform.position =
            Vec3{unit(random), unit(random) * 0.2f, unit(random)} * (0.05f + 20 * std::abs(unit(random)));
        for (EarState& ear : play.ears) {
          ear.time = double(random() % 300) / 44100.0;
          ear.delay = std::abs(unit(random)) * 0.0006;
          ear.filter = unit(random) * 20000;
        }
      }
      std::vector<SoundTask> plain = walked;
      std::vector<SoundTask*> run, plain_run;
      for (size_t p = 0; p < walked.size(); ++p) {
        run.push_back(&walked[p]);
        plain_run.push_back(&plain[p]);
      }
      for (int buffer = 0; buffer < 3; ++buffer) {
        std::array<float, kMixSamples> one_by_one{}, together{};
        for (size_t k = 0; k < one_by_one.size(); ++k) one_by_one[k] = together[k] = unit(random) * 1000;
        MixPositionalRunPlain(plain_run.data(), plays, listener, one_by_one.data(), kMixFrames);
        MixPositionalRunWalked(run.data(), plays, listener, together.data(), kMixFrames);
        for (size_t k = 0; k < together.size(); ++k) {
          ASSERT_EQ(std::bit_cast<uint32_t>(together[k]), std::bit_cast<uint32_t>(one_by_one[k]))
              << "buffer " << buffer << ", float " << k;
        }
        for (size_t p = 0; p < walked.size(); ++p) {
          for (int e = 0; e < 2; ++e) {
            ASSERT_EQ(walked[p].ears[e].time, plain[p].ears[e].time) << "play " << p;
            ASSERT_EQ(walked[p].ears[e].delay, plain[p].ears[e].delay) << "play " << p;
            ASSERT_EQ(std::bit_cast<uint32_t>(walked[p].ears[e].filter),
                      std::bit_cast<uint32_t>(plain[p].ears[e].filter))
                << "play " << p << " ear " << e;
          }
        }
      }
    }
  }
}

struct SceneRecord {
  std::vector<uint32_t> mix_bits;  // the float mix of every buffer, bit for bit
  std::vector<int16_t> out;
  std::vector<size_t> playing;
};

Sound Noise(std::mt19937& random, int frames) {
  std::uniform_int_distribution<int> sample(-32768, 32767);
  std::vector<int16_t> samples(size_t(frames) * 2);
  for (int16_t& s : samples) s = int16_t(sample(random));
  return test::PcmSound(samples);
}

// A listener turning and walking among static and moving sources; plays start
// and end mid-scene, short ones end inside a buffer, one source jumps to a new
// place every buffer so its delays glide over every length.
SceneRecord PlayScene() {
  // Called twice for one comparison, so each run starts from an empty mixer and the same seed and
  // must send the same commands.
  ResetSoundMixer();
  std::mt19937 random(11);
  std::uniform_real_distribution<float> unit(-1, 1), distance(0.02f, 25.0f);
  const Sound long_noise = Noise(random, 44100), medium = Noise(random, 5000), short_noise = Noise(random, 300);
  std::vector<Sound> movers;
  // 130 buffers are 28600 frames, so these 30000 frames last through the whole scene.
  for (int i = 0; i < 6; ++i) movers.push_back(Noise(random, 30000));
  const Sound jumper = Noise(random, 40000);

  Transform listener;
  listener.position = {0.3f, 0, -0.2f};
  long_noise.PlayAt(1.0f, {0, 0, 10});     // ahead
  long_noise.PlayAt(0.5f, {0.3f, 0, -9});  // behind: both ears filtered
  long_noise.PlayAt(2.0f, {8, 0, 0});      // on the left
  long_noise.PlayAt(1.0f, {0.3f, 0, -0.2f});  // at the listener
  medium.Play(0.3f);
  jumper.PlayAt(1.0f, {0, 0, 1});
  for (size_t i = 0; i < movers.size(); ++i) movers[i].PlayAt(1.0f + float(i), {float(i), 0, 3});

  SceneRecord record;
  std::array<int16_t, kMixSamples> out;
  float yaw = 0;
  for (int buffer = 0; buffer < 130; ++buffer) {
    if (buffer % 9 != 5) {  // turning at changing speed, a sudden half turn now and then
      yaw += buffer % 23 == 0 ? 3.1f : 0.01f * float(buffer % 7);
      listener.orientation = {std::cos(yaw / 2), 0, std::sin(yaw / 2), 0};
      listener.position = listener.position + Vec3{0.01f, 0, 0.02f};
      Sound::SetListener(listener);
    }
    for (size_t i = 0; i < movers.size(); ++i) {
      const float angle = float(buffer) * 0.02f * float(i + 1) + float(i);
      // The first mover circles at 0.05, between the ears, and the sixth at 15.05.
      const float radius = 0.05f + 3.0f * float(i);
      movers[i].SetPosition(listener.position + Vec3{radius * std::cos(angle), 0.1f * float(i), radius * std::sin(angle)});
    }
    jumper.SetPosition(listener.position + Vec3{unit(random), unit(random), unit(random)} * distance(random));
    if (buffer % 10 == 3) short_noise.PlayAt(1.5f, listener.position + Vec3{unit(random), 0, unit(random)} * 4.0f);
    if (buffer % 25 == 7) medium.PlayAt(0.8f, {unit(random) * 5, 0, unit(random) * 5});
    if (buffer == 50) movers[2].Stop();
    // Queued after this buffer's SetPosition, so the play sounds at the origin for one buffer
    // before it joins its circle again.
    if (buffer == 70) movers[2].PlayAt(1.0f, {0, 0, 0});
    MixSoundBuffer(out.data());
    const float* mix = CurrentSoundMixer().mix_;
    // The floats are recorded too, since the conversion to 16 bits would hide small differences.
    for (int k = 0; k < kMixSamples; ++k) record.mix_bits.push_back(std::bit_cast<uint32_t>(mix[k]));
    record.out.insert(record.out.end(), out.begin(), out.end());
    record.playing.push_back(CurrentSoundMixer().playing_.size());
  }
  ResetSoundMixer();
  return record;
}

TEST(PositionalScene, MixerMatchesTheFormulasBitForBit) {
  const SceneRecord mixed = PlayScene();
  // Replaces the positional mix for the whole process, so the second scene runs through the
  // reference.
  SetPositionalMix(ReferenceMixBothEars);
  const SceneRecord reference = PlayScene();
  // Undone before the first ASSERT, which could otherwise return and leave the reference in place
  // for later tests.
  SetPositionalMix(nullptr);
  ASSERT_EQ(mixed.playing, reference.playing);
  // The scene starts with 12 plays; more than that shows that later ones did overlap with them.
  EXPECT_GT(*std::max_element(mixed.playing.begin(), mixed.playing.end()), size_t(12));
  ASSERT_EQ(mixed.mix_bits.size(), reference.mix_bits.size());
  for (size_t i = 0; i < mixed.mix_bits.size(); ++i) {
    ASSERT_EQ(mixed.mix_bits[i], reference.mix_bits[i]) << "buffer " << i / kMixSamples << " float " << i % kMixSamples;
  }
  EXPECT_EQ(mixed.out, reference.out);
}

}  // namespace
}  // namespace velkor
