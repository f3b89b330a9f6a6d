/*
 * Checks the engine clock and the random generator against hand-computed values and a reference
 * Mersenne Twister. The clock tests replace the system counter with one that moves only when a
 * test says so, which makes exact times possible. The random tests rebuild the expected draws with
 * std::mt19937_64, so they pin the choice of generator, the bits kept and the order of draws;
 * changing one of these changes the sequence a seed gives.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>

#include "engine/core/clock.h"
#include "engine/core/random.h"
#include "support/test_host.h"

namespace velkor {
namespace {

class ManualClock : public testing::Test {
 protected:
  // At 10 MHz one tick is 100 ns.
  void SetUp() override { test::UseManualClock(0, 10000000); }
  void TearDown() override { test::ResetTestHost(); }
};

using SteadyClock = ManualClock;
using GameTime = ManualClock;

TEST_F(SteadyClock, SplitsSecondsSoLargeCountsDoNotOverflow) {
  struct Case {
    int64_t ticks, frequency, nanoseconds;
  };
  // Whole seconds and the remainder convert separately: 15000000 ticks at 10 MHz are 1 s plus
  // 5000000 ticks, which give 500000000 ns. Fractions round down, as 2 ticks at 3 Hz show.
  const Case cases[] = {
      {0, 10000000, 0},
      {1, 10000000, 100},
      {15000000, 10000000, 1500000000},
      {3, 3, 1000000000},
      {2, 3, 666666666},
      {1000000000, 1000000000, 1000000000},
      // A machine up for 100 years on a 10 MHz counter: ticks × 1e9 would overflow.
      {31557600000000000, 10000000, 3155760000000000000},
      {std::numeric_limits<int64_t>::max(), 1000000000, std::numeric_limits<int64_t>::max()},
  };
  for (const Case& c : cases) {
    test::UseManualClock(c.ticks, c.frequency);
    EXPECT_EQ(SteadyClockNanoseconds(), c.nanoseconds) << c.ticks << " / " << c.frequency;
  }
}

TEST_F(GameTime, StartsNearZeroAndNeverDecreases) {
  test::SetTicks(123456789);
  TimeState state;
  InitTime(state, SteadyClockNanoseconds());
  EXPECT_EQ(GetTime(state), 0.0);
  double last = 0;
  for (int i = 0; i < 100; ++i) {
    // Every third step stands still, so equal readings are allowed; 66 of the 100 steps advance,
    // 81444 ticks or 8.1444 ms in all.
    test::AdvanceTicks(i % 3 == 0 ? 0 : 1234);
    const double now = GetTime(state);
    EXPECT_GE(now, last);
    last = now;
  }
  EXPECT_NEAR(last, 66 * 1234 / 1e7, 1e-9);
}

TEST_F(GameTime, ClockSteppingBackFreezesTimeThenContinues) {
  test::SetTicks(100 * 10000000LL);
  TimeState state;
  InitTime(state, SteadyClockNanoseconds());
  test::AdvanceSeconds(3);
  const double before = GetTime(state);
  EXPECT_NEAR(before, 3.0, 1e-9);

  // The raw clock goes from 3 s to 2 s and then 2.5 s, while game time reads 3.0, 3.0 and 3.5: it
  // counts on from the lower reading instead of waiting for the clock to catch up.
  test::AdvanceSeconds(-1);
  EXPECT_EQ(GetTime(state), before);
  test::AdvanceSeconds(0.5);
  EXPECT_NEAR(GetTime(state), before + 0.5, 1e-9);

  // Back to before the time base itself: frozen, then on from there.
  test::AdvanceSeconds(-10);
  const double frozen = GetTime(state);
  EXPECT_NEAR(frozen, before + 0.5, 1e-9);
  test::AdvanceSeconds(0.25);
  EXPECT_NEAR(GetTime(state), frozen + 0.25, 1e-9);
}

// Which generator serves a range, and how many of its bits each draw keeps.
TEST(Random, GeneratorChosenByRangeWidth) {
  struct Case {
    int64_t min, max;
    int generator;  // seed offset: G8 0, G16 1, G32 2, G64 3
    uint64_t mask;
  };
  // The pairs sit on both sides of each switch: 15 values use 8 bits and 16 values use 16, widths
  // 4095 and 4096 part 16 from 32 bits, and 16777215 and 16777216 part 32 from 64.
  const Case cases[] = {
      {0, 1, 0, 0xFF},
      {0, 14, 0, 0xFF},
      {0, 15, 1, 0xFFFF},
      {-2000, 2000, 1, 0xFFFF},
      {0, 4094, 1, 0xFFFF},
      {0, 4095, 2, 0xFFFFFFFF},
      {0, 16777214, 2, 0xFFFFFFFF},
      {0, 16777215, 3, ~0ULL},
      {5, 1000000000005, 3, ~0ULL},
  };
  constexpr int64_t kSeed = 987654321987;
  for (const Case& c : cases) {
    RandomState state;
    SeedRandom(state, kSeed);
    std::mt19937_64 reference(static_cast<uint64_t>(kSeed) + c.generator);
    const uint64_t range = static_cast<uint64_t>(c.max - c.min) + 1;
    for (int draw = 0; draw < 20; ++draw) {
      const int64_t expected = c.min + static_cast<int64_t>((reference() & c.mask) % range);
      ASSERT_EQ(GetRandom(state, c.min, c.max), expected) << c.min << ".." << c.max << " draw " << draw;
    }
  }
}

TEST(Random, EdgeRanges) {
  RandomState state;
  SeedRandom(state, 42);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(GetRandom(state, 0, 0), 0);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(GetRandom(state, -7, -7), -7);
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  // The whole int64 range is a valid request, as is a range hugging either end.
  std::mt19937_64 reference(42 + 3);
  // A width of 2^64 wraps to 0 in uint64, so there is nothing to reduce by and the raw draw is
  // added to kMin. It must be the first draw of G64, so the one-value ranges above may not consume
  // any of its output.
  EXPECT_EQ(GetRandom(state, kMin, kMax), static_cast<int64_t>(static_cast<uint64_t>(kMin) + reference()));
  for (int i = 0; i < 100; ++i) EXPECT_GE(GetRandom(state, kMax - 1, kMax), kMax - 1);
  for (int i = 0; i < 100; ++i) EXPECT_LE(GetRandom(state, kMin, kMin + 1), kMin + 1);
}

TEST(Random, DefaultStateAndDifferentSeeds) {
  // Before seeding every generator holds the default seed 5489.
  RandomState fresh;
  std::mt19937_64 reference(5489);
  EXPECT_EQ(GetRandom(fresh, 0, 1), static_cast<int64_t>((reference() & 0xFF) % 2));

  RandomState a, b;
  SeedRandom(a, 1000);
  SeedRandom(b, 2000);
  int same = 0;
  // Among 1000001 values a chance match is rare, so four or more in 32 draws would point to
  // related sequences.
  for (int i = 0; i < 32; ++i) same += GetRandom(a, 0, 1000000) == GetRandom(b, 0, 1000000);
  EXPECT_LT(same, 4);
}

TEST(RandomDeathTest, MaxBelowMinIsFatal) {
  RandomState state;
  EXPECT_EXIT(GetRandom(state, 0, -1), testing::ExitedWithCode(1),
              testing::HasSubstr("Velkor Engine: GetRandom min should be <= max\n"));
}

}  // namespace
}  // namespace velkor
