// Following a growl through both ears and fitting the ears' model to it: the
// engine's own mixer places the growl, a louder voice plays over it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "player/growl_tracker.h"
#include "player/positional_reference.h"
#include "player/source_fix.h"
#include "player/synthetic_sounds.h"
#include "player/template_matcher.h"

namespace earplay {
namespace {

constexpr double kPi = 3.14159265358979;

struct Heard {
  GrowlTracker tracker;
  int growls_followed = 0;
  bool alive = false;
  SourceFix fix;
  GrowlEstimate estimate;
};

// Growl 0 and at once growl 1, `degrees` to the left and `distance` away,
// under a voice heard alike in both ears.
Heard Hear(double degrees, double distance, float voice_level) {
  const std::vector<std::vector<float>> growls = {Growl(50000, 21), Growl(40000, 22), Growl(45000, 23)};
  std::vector<float> played(20000, 0.0f);
  for (int g : {0, 1}) played.insert(played.end(), growls[g].begin(), growls[g].end());
  played.resize(played.size() + 30000, 0.0f);
  const double t = degrees * kPi / 180;
  const velkor::Vec3 source{static_cast<float>(distance * std::sin(t)), 0.0f, static_cast<float>(distance * std::cos(t))};
  Stereo ears = MixAt(played, source, velkor::Transform{{}, {1, 0, 0, 0}}, 2.0f);
  std::vector<float> voice;
  for (const auto& word : Words(6, 12)) voice.insert(voice.end(), word.begin(), word.end());
  for (size_t i = 0; i < ears.left.size(); ++i) {
    ears.left[i] += voice_level * voice[i % voice.size()];
    ears.right[i] += voice_level * voice[i % voice.size()];
  }
  Heard heard{GrowlTracker(growls), 0, false, {}, {}};
  bool found = false;
  for (size_t at = 0; at < ears.left.size(); at += 735) {
    const size_t count = std::min<size_t>(735, ears.left.size() - at);
    heard.tracker.Push(ears.left.data() + at, ears.right.data() + at, count, false);
    // The opening search reports a growl about a second after it began,
    // a few frames off.
    if (!found && at > 20000 + 44100) {
      heard.tracker.Found(0, 20000 + static_cast<int64_t>(SoundSpan(growls[0]).first) + 17);
      found = true;
    }
  }
  if (heard.tracker.Tracks().empty()) return heard;
  const GrowlTrack& track = heard.tracker.Tracks().front();
  heard.growls_followed = track.growls;
  heard.alive = track.alive;
  const GrowlEstimate e = GrowlTracker::Estimate(track, 0, heard.tracker.StreamEnd(), false);
  heard.fix = FixSource(e, 2.0);
  heard.estimate = e;
  return heard;
}

TEST(GrowlTracker, FollowsOneGrowlIntoTheNextAndPlacesItsSource) {
  struct Case {
    double degrees, distance, tolerance;
  };
  // Ahead both ears hear it unfiltered, and the ratio of their levels with
  // the voice (the same in both ears) cancelled is sharp; off to
  // the side and behind, delay and filter tell where to turn to measure
  // again.
  const Case cases[] = {{0, 5, 0.2},   {0.8, 5, 0.2},    {-2.0, 12, 0.3}, {12, 3, 0.3},   {-25, 6, 0.5},
                        {60, 5, 20.0}, {-100, 4, 20.0}, {150, 5, 8.0},   {-170, 8, 8.0}, {179, 5, 8.0}};
  for (const Case& c : cases) {
    const Heard heard = Hear(c.degrees, c.distance, 0.2f);
    EXPECT_FALSE(heard.tracker.Tracks().empty()) << c.degrees;
    if (std::getenv("PLAYER_JOURNAL")) std::printf("%6.1f %5.1f -> %7.2f %6.2f cost %.2f\n", c.degrees, c.distance, heard.fix.degrees, heard.fix.distance, heard.fix.cost);
    // Far off, or behind and 8 units away, the voice drowns the growl's
    // first stretch too much to be sure of the next one.
    if (c.distance <= 6) {
      EXPECT_EQ(heard.growls_followed, 2) << c.degrees;
    }
    EXPECT_FALSE(heard.alive) << c.degrees;  // silence after the second growl
    EXPECT_NEAR(std::remainder(heard.fix.degrees - c.degrees, 360.0), 0.0, c.tolerance) << c.degrees;
    EXPECT_NEAR(heard.fix.distance, c.distance, 0.15 * c.distance) << c.degrees;
  }
}

TEST(SourceFix, LooksFromTwoHeadingsTellBehindFromAhead) {
  // A source 160 degrees to the left of yaw 0: heard from yaw 0 and from
  // yaw 40 (then 120 degrees to the left). The delay grows between the two
  // looks; from ahead (at 20 degrees) it would have shrunk.
  const Heard first = Hear(160, 5, 0.2f);
  const Heard second = Hear(120, 5, 0.2f);
  const SourceFix fix = FixSourceFromLooks({Look{0.0, first.estimate}, Look{40.0, second.estimate}}, 2.0);
  EXPECT_NEAR(std::remainder(fix.degrees - 160.0, 360.0), 0.0, 10.0);
}

// When delay and levels disagree the player turns by the levels alone: ahead,
// their ratio gives the bearing, sharply near the middle and roughly towards
// an ear's side, where it hardly changes; without a positive level in each
// ear there is none.
TEST(SourceFix, LevelsAloneGiveTheBearingAhead) {
  struct Case {
    double degrees, tolerance;
  };
  for (const Case c : {Case{0.0, 1.0}, Case{12.0, 1.0}, Case{-25.0, 2.0}, Case{45.0, 15.0}, Case{-45.0, 15.0}}) {
    const Heard heard = Hear(c.degrees, 3.0, 0.2f);
    double bearing = 1000;
    ASSERT_TRUE(AheadBearingFromLevels(heard.estimate, 3.0, &bearing)) << c.degrees;
    EXPECT_NEAR(bearing, c.degrees, c.tolerance) << c.degrees;
  }
  GrowlEstimate silent_ear;
  silent_ear.level = {0.3, 0.0};
  double bearing = 1000;
  EXPECT_FALSE(AheadBearingFromLevels(silent_ear, 3.0, &bearing));
  EXPECT_EQ(bearing, 1000);
}

TEST(SourceFix, ShotWidthShrinksWithDistance) {
  EXPECT_NEAR(HitHalfWidthDegrees(5.0), 2.866, 0.01);
  EXPECT_NEAR(HitHalfWidthDegrees(0.5), 30.0, 0.01);
  EXPECT_EQ(HitHalfWidthDegrees(0.2), 180.0);
}

}  // namespace
}  // namespace earplay
