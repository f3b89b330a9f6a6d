#include "engine/core/record_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "engine/core/mpsc_queue.h"
#include "stress.h"

namespace velkor {
namespace {

TEST(RecordPool, StartsEmptyAndKeepsAtMostCapacity) {
  RecordPoolBase pool(16);
  EXPECT_EQ(pool.Take(), nullptr);
  std::vector<int> records(17);
  for (int i = 0; i < 16; ++i) EXPECT_TRUE(pool.GiveBack(&records[i]));
  EXPECT_FALSE(pool.GiveBack(&records[16]));  // full: the caller frees it
  for (int i = 0; i < 16; ++i) EXPECT_EQ(pool.Take(), &records[i]);
  EXPECT_EQ(pool.Take(), nullptr);
}

TEST(RecordPool, RecordsComeBackInGiveBackOrderAcrossTheRing) {
  RecordPoolBase pool(4);
  std::vector<int> records(40);
  size_t given = 0, taken = 0;
  // One record stays in the pool while three at a time go round, so the read
  // and write positions wrap at different places.
  ASSERT_TRUE(pool.GiveBack(&records[given++]));
  for (int round = 0; round < 10; ++round) {
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(pool.GiveBack(&records[given++ % records.size()]));
    for (int i = 0; i < 3; ++i) {
      ASSERT_EQ(pool.Take(), &records[taken++ % records.size()]) << "round " << round;
    }
  }
  while (void* record = pool.Take()) EXPECT_EQ(record, &records[taken++ % records.size()]);
  EXPECT_EQ(given, taken);
}

struct Record {
  std::atomic<bool> in_use{false};
  static std::atomic<int> live;
  Record() { ++live; }
  ~Record() { --live; }
};
std::atomic<int> Record::live{0};

// The way the input and sound pools are used: several threads take records
// (allocating when the pool is empty) and queue them; one consumer gives them
// back. No record may be handed to two takers at once, and none may be lost.
TEST(RecordPool, ConcurrentTakersWithOneGiver) {
  constexpr int kTakers = 3;
  const int per_taker = test::StressCount(200000);
  RecordPool<Record> pool(16);
  MpscQueue<Record> queue;
  std::atomic<bool> double_take{false};

  std::vector<std::thread> takers;
  for (int t = 0; t < kTakers; ++t) {
    takers.emplace_back([&] {
      for (int i = 0; i < per_taker; ++i) {
        Record* record = pool.Take();
        if (!record) record = new Record;
        if (record->in_use.exchange(true)) double_take = true;
        queue.Push(record);
      }
    });
  }

  for (int received = 0; received < kTakers * per_taker;) {
    Record* record = nullptr;
    if (!queue.Pop(&record)) {
      std::this_thread::yield();
      continue;
    }
    record->in_use = false;
    pool.GiveBack(record);
    ++received;
  }
  for (auto& t : takers) t.join();

  EXPECT_FALSE(double_take);
  int pooled = 0;
  while (Record* record = pool.Take()) {
    ++pooled;
    delete record;
  }
  EXPECT_LE(pooled, 16);
  EXPECT_EQ(Record::live, 0);  // every record was pooled or freed, none twice
}

}  // namespace
}  // namespace velkor
