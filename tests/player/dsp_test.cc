// The listener's signal processing against sources placed by the positional
// model: time and level differences at known angles, and recognition of
// recordings in a noisy stream.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "player/interaural.h"
#include "player/positional_reference.h"
#include "player/spectral_features.h"
#include "player/synthetic_sounds.h"
#include "player/template_matcher.h"

namespace earplay {
namespace {

float Radians(float degrees) { return degrees * 3.14159265f / 180.0f; }

// The listener at the origin facing +z; a source `distance` away at `degrees`
// to the left of straight ahead.
velkor::Vec3 SourceAt(float degrees, float distance) {
  return {distance * std::sin(Radians(degrees)), 0.0f, distance * std::cos(Radians(degrees))};
}

TEST(Interaural, SideOfASingleSourceFollowsItsAngle) {
  const std::vector<float> growl = Growl(20000, 1);
  InterauralEstimator estimator(4096, {});
  for (float degrees : {-90.0f, -40.0f, -12.0f, 0.0f, 12.0f, 40.0f, 90.0f, 150.0f, -170.0f}) {
    const Stereo ears = MixAt(growl, SourceAt(degrees, 5.0f), velkor::Transform{{}, {1, 0, 0, 0}});
    const InterauralEstimate e = estimator.Analyse(ears.left.data() + 12000, ears.right.data() + 12000);
    // The mixer delays by whole frames: about one frame of 23 per side. Behind
    // the head the two ears' filters differ and shift the phase a little more.
    const float tolerance = std::fabs(degrees) > 90 ? 0.13f : 0.07f;
    EXPECT_NEAR(e.SideSine(), std::sin(Radians(degrees)), tolerance) << degrees;
    EXPECT_GT(e.coherence, 0.8f) << degrees;
    if (std::fabs(degrees) >= 12 && std::fabs(degrees) <= 90) {
      EXPECT_EQ(e.LevelDifferenceDb() > 0, degrees > 0) << degrees;
    }
  }
}

TEST(Interaural, StraightAheadIsExactAndBehindIsQuieterAndDuller) {
  const std::vector<float> growl = Growl(20000, 2);
  InterauralEstimator estimator(4096, {});
  const velkor::Transform listener{{}, {1, 0, 0, 0}};
  const Stereo ahead = MixAt(growl, SourceAt(0, 4), listener);
  const Stereo behind = MixAt(growl, SourceAt(180, 4), listener);
  const InterauralEstimate front = estimator.Analyse(ahead.left.data() + 12000, ahead.right.data() + 12000);
  const InterauralEstimate back = estimator.Analyse(behind.left.data() + 12000, behind.right.data() + 12000);
  EXPECT_NEAR(front.lead_frames, 0.0f, 0.01f);
  EXPECT_NEAR(front.LevelDifferenceDb(), 0.0f, 0.01f);
  EXPECT_NEAR(back.lead_frames, 0.0f, 0.01f);
  EXPECT_LT(back.energy_left, front.energy_left * 0.4f);
}

TEST(Interaural, ContrastWeightsKeepTheGrowlAgainstLouderHiss) {
  const std::vector<float> growl = Growl(20000, 3);
  const std::vector<float> hiss = Hiss(20000, 4);
  const velkor::Transform listener{{}, {1, 0, 0, 0}};
  const Stereo g = MixAt(growl, SourceAt(35, 6), listener);
  const Stereo h = MixAt(hiss, SourceAt(-70, 1.5f), listener);
  std::vector<float> left(g.left), right(g.right);
  for (size_t i = 0; i < left.size(); ++i) {
    left[i] += h.left[i];
    right[i] += h.right[i];
  }
  InterauralEstimator plain(4096, {});
  InterauralEstimator weighted(4096, ContrastWeights(PowerSpectrum(growl, 4096), PowerSpectrum(hiss, 4096)));
  const InterauralEstimate fooled = plain.Analyse(left.data() + 12000, right.data() + 12000);
  const InterauralEstimate heard = weighted.Analyse(left.data() + 12000, right.data() + 12000);
  EXPECT_LT(fooled.SideSine(), 0.0f);  // the hiss dominates without weights
  EXPECT_NEAR(heard.SideSine(), std::sin(Radians(35)), 0.08f);
}

TEST(Interaural, OddPartKeepsTheSideWhileALouderVoiceReachesBothEarsAlike) {
  const std::vector<float> growl = Growl(20000, 5);
  std::vector<float> voice = Words(6, 3)[2];
  voice.resize(20000, 0.0f);
  InterauralEstimator estimator(4096, {});
  const velkor::Transform listener{{}, {1, 0, 0, 0}};
  for (float degrees : {-60.0f, -6.0f, -2.5f, 2.5f, 6.0f, 60.0f, 170.0f}) {
    const Stereo ears = MixAt(growl, SourceAt(degrees, 5.0f), listener);
    std::vector<float> left(ears.left), right(ears.right);
    for (size_t i = 0; i < left.size(); ++i) {
      left[i] += 1.5f * voice[i];  // about 14 dB over the growl, in both ears
      right[i] += 1.5f * voice[i];
    }
    const InterauralEstimate e = estimator.Analyse(left.data() + 12000, right.data() + 12000);
    EXPECT_EQ(e.odd_side > 0, degrees > 0) << degrees << " odd " << e.odd_side;
  }
  // Straight ahead the odd part vanishes with or without the voice.
  const Stereo ahead = MixAt(growl, SourceAt(0, 5.0f), listener);
  std::vector<float> left(ahead.left), right(ahead.right);
  for (size_t i = 0; i < left.size(); ++i) left[i] += 1.5f * voice[i], right[i] += 1.5f * voice[i];
  EXPECT_NEAR(estimator.Analyse(left.data() + 12000, right.data() + 12000).odd_side, 0.0f, 1e-3f);
}

struct Vocabulary {
  std::vector<std::vector<float>> words;
  Vocabulary(unsigned seed, int count) : words(Words(seed, count)) {
    // Word 1 begins with the whole of word 0, as "twenty" begins "twenty-one".
    words[1].insert(words[1].begin(), words[0].begin(), words[0].end());
  }
};

std::vector<Detection> Listen(TemplateMatcher& matcher, const std::vector<float>& stream) {
  FeatureExtractor extractor;
  std::vector<FeatureFrame> frames;
  extractor.Push(stream.data(), stream.size(), frames);
  std::vector<Detection> found;
  for (const FeatureFrame& f : frames) matcher.Push(f, found);
  return found;
}

TEST(TemplateMatcher, RecognisesEachWordOnceInNoiseAndPrefersTheLongerOfAPrefixPair) {
  const Vocabulary vocabulary(7, 12);
  TemplateMatcher matcher;
  for (int w = 0; w < 12; ++w) matcher.Add(0, w, vocabulary.words[w], 0.75f);
  // Words said in a shuffled order with pauses of varying length, over hiss
  // and a growl, at a quieter level than the recordings.
  const std::vector<int> said = {5, 0, 1, 11, 3, 3, 8, 1, 0, 7};
  std::vector<float> stream(kSampleRate / 3, 0.0f);
  std::vector<int64_t> ends;
  for (size_t k = 0; k < said.size(); ++k) {
    for (float v : vocabulary.words[said[k]]) stream.push_back(0.5f * v);
    ends.push_back(static_cast<int64_t>(stream.size()));
    stream.resize(stream.size() + kSampleRate / 4 + 977 * k, 0.0f);
  }
  const std::vector<float> hiss = Hiss(static_cast<int>(stream.size()), 9);
  const std::vector<float> growl = Growl(static_cast<int>(stream.size()), 10);
  for (size_t i = 0; i < stream.size(); ++i) stream[i] += 0.3f * hiss[i] + 0.05f * growl[i];

  const std::vector<Detection> found = Listen(matcher, stream);
  ASSERT_EQ(found.size(), said.size());
  for (size_t k = 0; k < said.size(); ++k) {
    EXPECT_EQ(found[k].index, said[k]) << k;
    // Reported where the word ended, within a few hops.
    EXPECT_NEAR(static_cast<double>(found[k].end_frame * kHop), static_cast<double>(ends[k]), 4.0 * kHop) << k;
  }
}

TEST(TemplateMatcher, SilenceNoiseAndUnknownSoundsAreNotWords) {
  const Vocabulary vocabulary(11, 12);
  TemplateMatcher matcher;
  for (int w = 0; w < 12; ++w) matcher.Add(0, w, vocabulary.words[w], 0.75f);
  const Vocabulary strangers(12, 6);
  std::vector<float> stream(kSampleRate, 0.0f);
  for (const auto& word : strangers.words) stream.insert(stream.end(), word.begin(), word.end());
  const std::vector<float> hiss = Hiss(static_cast<int>(stream.size()), 13);
  for (size_t i = 0; i < stream.size(); ++i) stream[i] += hiss[i];
  EXPECT_TRUE(Listen(matcher, stream).empty());
}

}  // namespace
}  // namespace earplay
