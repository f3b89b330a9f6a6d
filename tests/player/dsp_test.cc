// The listener's signal processing against sources placed by the positional
// model: time and level differences at known angles, and recognition of
// recordings in a noisy stream.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "player/positional_reference.h"
#include "player/band_features.h"
#include "player/synthetic_sounds.h"
#include "player/template_matcher.h"
#include "player/waveform_matcher.h"

namespace earplay {
namespace {

float Radians(float degrees) { return degrees * 3.14159265f / 180.0f; }

// The listener at the origin facing +z; a source `distance` away at `degrees`
// to the left of straight ahead.
velkor::Vec3 SourceAt(float degrees, float distance) {
  return {distance * std::sin(Radians(degrees)), 0.0f, distance * std::cos(Radians(degrees))};
}

// A growl at `degrees` to the left, 5 units off, with a louder voice heard
// alike in both ears over it, as the mixer renders them.
Stereo GrowlUnderVoice(const std::vector<float>& growl, float degrees) {
  const velkor::Transform listener{{}, {1, 0, 0, 0}};
  Stereo ears = MixAt(growl, SourceAt(degrees, 5.0f), listener, 2.0f);
  std::vector<float> voice;
  for (const auto& word : Words(6, 8)) voice.insert(voice.end(), word.begin(), word.end());
  for (size_t i = 0; i < ears.left.size(); ++i) {
    const float v = 0.1f * voice[i % voice.size()];
    ears.left[i] += v;
    ears.right[i] += v;
  }
  return ears;
}

TEST(WaveformMatcher, FindsWhereARecordingBeganUnderALouderVoice) {
  std::vector<float> growl(30000, 0.0f);
  const std::vector<float> body = Growl(60000, 7);
  growl.insert(growl.end(), body.begin(), body.end());
  WaveformMatcher matcher;
  ASSERT_TRUE(matcher.Add(0, 1, body, 0.3f));
  ASSERT_TRUE(matcher.Add(0, 2, Growl(60000, 8), 0.3f));  // another growl, never played
  const Stereo ears = GrowlUnderVoice(growl, 30.0f);
  std::vector<WaveformHit> hits;
  matcher.Push(ears.left.data(), ears.left.size(), hits);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].index, 1);
  // The left ear hears it about 0.1 ms after it was played: within a
  // reduced sample or two.
  EXPECT_NEAR(hits[0].start_seconds, (30000.0 + SoundSpan(body).first) / kSampleRate, 2.5 * 4 / kSampleRate);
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
