#include "engine/core/mpsc_queue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <latch>
#include <thread>
#include <vector>

namespace velkor {
namespace {

// Distinct non-null fake pointers; the queue never dereferences them.
void* Token(uintptr_t value) { return reinterpret_cast<void*>(value + 1); }
uintptr_t Value(void* token) { return reinterpret_cast<uintptr_t>(token) - 1; }

TEST(MpscQueue, EmptyPopReturnsFalse) {
  MpscQueueBase queue(16);
  void* out = nullptr;
  EXPECT_FALSE(queue.Pop(&out));
  queue.Push(Token(7));
  ASSERT_TRUE(queue.Pop(&out));
  EXPECT_EQ(out, Token(7));
  EXPECT_FALSE(queue.Pop(&out));
  EXPECT_FALSE(queue.Pop(&out));
}

TEST(MpscQueue, SeventeenthPushLinksASegmentThatPopsFreeAgain) {
  MpscQueueBase queue(16);
  for (uintptr_t i = 0; i < 16; ++i) queue.Push(Token(i));
  EXPECT_EQ(queue.SegmentCount(), 1);
  queue.Push(Token(16));
  EXPECT_EQ(queue.SegmentCount(), 2);

  for (uintptr_t i = 0; i < 17; ++i) {
    void* out = nullptr;
    ASSERT_TRUE(queue.Pop(&out));
    EXPECT_EQ(Value(out), i);
  }
  EXPECT_EQ(queue.SegmentCount(), 1);
  void* out = nullptr;
  EXPECT_FALSE(queue.Pop(&out));
}

TEST(MpscQueue, TypedQueueKeepsOrderAcrossManySegments) {
  MpscQueue<int> queue(4);
  std::vector<int> values(50);
  for (int& v : values) queue.Push(&v);
  EXPECT_EQ(queue.SegmentCount(), 13);
  for (int& v : values) {
    int* out = nullptr;
    ASSERT_TRUE(queue.Pop(&out));
    EXPECT_EQ(out, &v);
  }
  EXPECT_LE(queue.SegmentCount(), 2);
}

TEST(MpscQueue, SteadyStreamDoesNotGrowSegments) {
  MpscQueueBase queue(16);
  uintptr_t next_push = 0, next_pop = 0;
  int most_segments = 0;
  // Keep up to five messages in flight, as a busy input queue would.
  for (int round = 0; round < 20000; ++round) {
    const int burst = 1 + round % 5;
    for (int i = 0; i < burst; ++i) queue.Push(Token(next_push++));
    for (int i = 0; i < burst; ++i) {
      void* out = nullptr;
      ASSERT_TRUE(queue.Pop(&out));
      ASSERT_EQ(Value(out), next_pop++);
    }
    most_segments = std::max(most_segments, queue.SegmentCount());
  }
  EXPECT_LE(most_segments, 2);
}

// A producer that linked a newer segment and moved the tail to it, but has not
// set its watermark yet, while another producer that claimed the slot before
// it stores there straight from the new tail: the consumer may take that
// slot, yet must keep the older segment, since a third producer may still
// hold it as its tail. Replayed step by step with the test pause in Push.
TEST(MpscQueue, UnsetWatermarkKeepsTheOlderSegment) {
  constexpr uint64_t kFirstOfSecondSegment = 4;
  MpscQueueBase queue(4);
  void* out = nullptr;
  for (uintptr_t i = 0; i < 4; ++i) queue.Push(Token(i));
  for (uintptr_t i = 0; i < 4; ++i) ASSERT_TRUE(queue.Pop(&out));

  struct Holds {
    std::latch claimed_first{1}, release_first{1}, tail_moved{1}, release_linker{1};
  } holds;
  queue.SetPushPauseForTest(
      [](void* context, PushStep step, uint64_t claim) {
        auto& h = *static_cast<Holds*>(context);
        if (step == PushStep::kClaimed && claim == kFirstOfSecondSegment) {
          h.claimed_first.count_down();
          h.release_first.wait();
        } else if (step == PushStep::kTailMoved && claim == kFirstOfSecondSegment + 1) {
          h.tail_moved.count_down();
          h.release_linker.wait();
        }
      },
      &holds);

  std::thread first([&queue] { queue.Push(Token(4)); });
  holds.claimed_first.wait();
  std::thread linker([&queue] { queue.Push(Token(5)); });
  holds.tail_moved.wait();
  holds.release_first.count_down();
  first.join();

  // Taking 4 trims while the newer segment's watermark is still unset: the
  // older segment must stay. (Pop is not called again while 5 is claimed but
  // unstored: it would keep retrying that slot until its store lands.)
  ASSERT_TRUE(queue.Pop(&out));
  EXPECT_EQ(Value(out), 4u);
  EXPECT_EQ(queue.SegmentCount(), 2);

  holds.release_linker.count_down();
  linker.join();
  queue.SetPushPauseForTest(nullptr, nullptr);
  ASSERT_TRUE(queue.Pop(&out));
  EXPECT_EQ(Value(out), 5u);
  EXPECT_EQ(queue.SegmentCount(), 1);
}

// Producers held between their claim and their store must not hold back a
// later producer's item: the consumer sets the unstored slots aside, takes
// the later one, and takes the held ones in claim order once their stores
// land (two log lines from different threads keep their order).
TEST(MpscQueue, SlotsStillBeingStoredComeAfterTheLaterOnesInClaimOrder) {
  MpscQueueBase queue(4);
  void* out = nullptr;
  queue.Push(Token(0));
  ASSERT_TRUE(queue.Pop(&out));

  struct Holds {
    std::latch claimed_1{1}, claimed_2{1}, release{1};
  } holds;
  queue.SetPushPauseForTest(
      [](void* context, PushStep step, uint64_t claim) {
        auto& h = *static_cast<Holds*>(context);
        if (step == PushStep::kClaimed && (claim == 1 || claim == 2)) {
          (claim == 1 ? h.claimed_1 : h.claimed_2).count_down();
          h.release.wait();
        }
      },
      &holds);
  std::thread held_first([&queue] { queue.Push(Token(1)); });
  holds.claimed_1.wait();
  std::thread held_second([&queue] { queue.Push(Token(2)); });
  holds.claimed_2.wait();
  queue.Push(Token(3));

  ASSERT_TRUE(queue.Pop(&out));
  EXPECT_EQ(Value(out), 3u);
  holds.release.count_down();
  held_first.join();
  held_second.join();
  queue.SetPushPauseForTest(nullptr, nullptr);
  for (uintptr_t claimed : {1u, 2u}) {
    ASSERT_TRUE(queue.Pop(&out));
    EXPECT_EQ(Value(out), claimed);
  }
  EXPECT_FALSE(queue.Pop(&out));

  // Straight on afterwards, across the segment's end.
  for (uintptr_t i = 4; i < 10; ++i) queue.Push(Token(i));
  for (uintptr_t i = 4; i < 10; ++i) {
    ASSERT_TRUE(queue.Pop(&out));
    EXPECT_EQ(Value(out), i);
  }
  EXPECT_FALSE(queue.Pop(&out));
  EXPECT_EQ(queue.SegmentCount(), 1);
}

// What the logger decides its sleep by: every push not taken yet counts, its
// pointer stored or not, and whether or not Pop has looked since.
TEST(MpscQueue, ClaimsLeftCountEveryPushNotTakenYet) {
  MpscQueueBase queue(16);
  void* out = nullptr;
  EXPECT_FALSE(queue.HasClaimsLeft());
  for (uintptr_t i = 0; i < 17; ++i) queue.Push(Token(i));
  EXPECT_TRUE(queue.HasClaimsLeft());
  for (uintptr_t i = 0; i < 17; ++i) ASSERT_TRUE(queue.Pop(&out));
  EXPECT_FALSE(queue.HasClaimsLeft());

  // A producer held between its claim and its store.
  struct Holds {
    std::latch claimed{1}, release{1};
  } holds;
  queue.SetPushPauseForTest(
      [](void* context, PushStep step, uint64_t) {
        auto& h = *static_cast<Holds*>(context);
        if (step == PushStep::kClaimed) {
          h.claimed.count_down();
          h.release.wait();
        }
      },
      &holds);
  std::thread held([&queue] { queue.Push(Token(17)); });
  holds.claimed.wait();
  EXPECT_TRUE(queue.HasClaimsLeft());
  holds.release.count_down();
  held.join();
  queue.SetPushPauseForTest(nullptr, nullptr);
  ASSERT_TRUE(queue.Pop(&out));
  EXPECT_EQ(Value(out), 17u);
  EXPECT_FALSE(queue.HasClaimsLeft());
}

// Producers push (producer, sequence) pairs while the consumer pops: every
// value arrives exactly once and each producer's values in its own order.
TEST(MpscQueue, ConcurrentProducersEachValueOnceInProducerOrder) {
  constexpr int kProducers = 2;
  const int per_producer = 1000000;  // full size under the sanitizers too
  MpscQueueBase queue(16);

  std::vector<std::thread> producers;
  for (int p = 0; p < kProducers; ++p) {
    producers.emplace_back([&queue, p, per_producer] {
      for (int i = 0; i < per_producer; ++i) {
        queue.Push(Token((static_cast<uintptr_t>(i) << 1) | static_cast<uintptr_t>(p)));
      }
    });
  }

  std::vector<int> next_expected(kProducers, 0);
  int received = 0;
  bool in_order = true;
  while (received < kProducers * per_producer) {
    void* out = nullptr;
    if (!queue.Pop(&out)) {
      std::this_thread::yield();
      continue;
    }
    const uintptr_t value = Value(out);
    const int producer = static_cast<int>(value & 1);
    const int sequence = static_cast<int>(value >> 1);
    if (sequence != next_expected[producer]) in_order = false;
    next_expected[producer] = sequence + 1;
    ++received;
  }
  for (auto& t : producers) t.join();

  EXPECT_TRUE(in_order);
  for (int p = 0; p < kProducers; ++p) EXPECT_EQ(next_expected[p], per_producer);
  void* out = nullptr;
  EXPECT_FALSE(queue.Pop(&out));
  // Everything behind the consumer has been freed.
  EXPECT_EQ(queue.SegmentCount(), 1);
}

}  // namespace
}  // namespace velkor
