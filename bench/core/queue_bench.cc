// MpscQueue against a mutex-guarded deque: two producers and one consumer
// moving pointers, the input and log queues' pattern.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <deque>
#include <mutex>

#include "engine/mpsc_queue.h"

namespace {

constexpr int kBatch = 256;
constexpr int kProducers = 2;

void* Token(int i) { return reinterpret_cast<void*>(static_cast<uintptr_t>(i) + 1); }

class LockedDeque {
 public:
  void Push(void* pointer) {
    std::lock_guard<std::mutex> lock(mutex_);
    items_.push_back(pointer);
  }
  bool Pop(void** pointer) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (items_.empty()) return false;
    *pointer = items_.front();
    items_.pop_front();
    return true;
  }

 private:
  std::mutex mutex_;
  std::deque<void*> items_;
};

// Thread 0 consumes, the others produce; every iteration each producer pushes
// kBatch pointers and the consumer pops all of them.
template <class Queue>
void PushPop(benchmark::State& state, Queue& queue) {
  const bool consumer = state.thread_index() == 0;
  for (auto _ : state) {
    if (consumer) {
      for (int received = 0; received < kBatch * kProducers;) {
        void* out;
        if (queue.Pop(&out)) {
          benchmark::DoNotOptimize(out);
          ++received;
        }
      }
    } else {
      for (int i = 0; i < kBatch; ++i) queue.Push(Token(i));
    }
  }
  if (consumer) state.SetItemsProcessed(state.iterations() * kBatch * kProducers);
}

velkor::MpscQueueBase g_mpsc_queue(16);
LockedDeque g_locked_deque;

void BM_MpscQueue_2Producers(benchmark::State& state) { PushPop(state, g_mpsc_queue); }
void BM_MutexDeque_2Producers(benchmark::State& state) { PushPop(state, g_locked_deque); }

BENCHMARK(BM_MpscQueue_2Producers)->Threads(kProducers + 1)->UseRealTime();
BENCHMARK(BM_MutexDeque_2Producers)->Threads(kProducers + 1)->UseRealTime();

}  // namespace
