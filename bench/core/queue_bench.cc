// MpscQueue against a mutex-guarded std::deque of pointers, the usual peer:
// the same pushes and pops with the same semantics (unbounded, push never
// fails, pop returns false when empty). Every iteration each producer pushes
// kBatch pointers and the consumer pops all of them, spinning on an empty
// queue as the mixer and logger never do (they pop until empty, then wait).
// Threads are pinned, so that the figure does not depend on where the
// scheduler puts them: 1 producer + 1 consumer on separate CPUs, and 2
// producers + 1 consumer with the consumer alone on the first CPU and the
// producers spread over the others (on a 2-CPU machine they share the
// second). Real time per item; compare each pair's items per second. The
// burst benchmarks run both sides on one thread, with no contention.
#include <benchmark/benchmark.h>
#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/mpsc_queue.h"

namespace {

constexpr int kBatch = 256;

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

// The CPUs the process may use, read once before any benchmark runs: the
// consumer runs on the main thread and pins it, and the threads that Google
// Benchmark starts for a later run inherit that one-CPU mask, so reading the
// mask in each thread would put every later run on the consumer's CPU.
const cpu_set_t g_process_cpus = [] {
  cpu_set_t allowed;
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) CPU_ZERO(&allowed);
  return allowed;
}();

// Thread 0 (the consumer) on the first of the process's CPUs, producer p on
// the (p + 1)-th, wrapping round to the second when there are too few.
void PinThread(int thread_index) {
  std::vector<int> cpus;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (CPU_ISSET(cpu, &g_process_cpus)) cpus.push_back(cpu);
  }
  if (cpus.size() < 2) return;
  const size_t slot = thread_index == 0 ? 0 : 1 + static_cast<size_t>(thread_index - 1) % (cpus.size() - 1);
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(cpus[slot], &one);
  pthread_setaffinity_np(pthread_self(), sizeof one, &one);
}

// The main thread gets the process's CPUs back after a run, for the
// benchmarks that follow.
void UnpinThread() { pthread_setaffinity_np(pthread_self(), sizeof g_process_cpus, &g_process_cpus); }

// Google Benchmark times each thread on its own and reports the mean of their
// real times. A producer that finishes its pushes while the consumer is still
// taking them would then pull the mean down and make items look faster than
// they arrive (with a queue that lets the producer run far ahead, up to twice
// as fast with one producer). So a producer ends its last iteration only once
// the consumer has taken every item: every thread times the same span, from
// the first push to the last pop.
template <class Queue>
void PushPop(benchmark::State& state, Queue& queue) {
  // One flag per queue type; the runs of a benchmark follow one another.
  static std::atomic<bool> all_taken;
  const int producers = state.threads() - 1;
  PinThread(state.thread_index());
  const bool consumer = state.thread_index() == 0;
  // Read by the producers only after the barrier at the loop's start.
  if (consumer) all_taken.store(false);
  int64_t iteration = 0;
  for (auto _ : state) {
    const bool last = ++iteration == state.max_iterations;
    if (consumer) {
      for (int received = 0; received < kBatch * producers;) {
        void* out;
        if (queue.Pop(&out)) {
          benchmark::DoNotOptimize(out);
          ++received;
        }
      }
      if (last) all_taken.store(true, std::memory_order_release);
    } else {
      for (int i = 0; i < kBatch; ++i) queue.Push(Token(i));
      // Yield: on two CPUs the producers share one.
      if (last) {
        while (!all_taken.load(std::memory_order_acquire)) std::this_thread::yield();
      }
    }
  }
  if (consumer) {
    state.SetItemsProcessed(state.iterations() * kBatch * producers);
    UnpinThread();
  }
}

// One thread pushes a burst and then drains it, as the engine fills the
// mixer's queue during a frame and the mixer empties it every 5 ms: the queue
// without contention.
// glibc's locks skip the bus lock in a process that has never started a
// thread; the engine always runs several, so one is started and joined first.
template <class Queue>
void BurstThenDrain(benchmark::State& state, Queue& queue) {
  static std::once_flag started;
  std::call_once(started, [] { std::thread([] {}).join(); });
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i) queue.Push(Token(i));
    void* out = nullptr;
    for (int i = 0; i < kBatch; ++i) {
      queue.Pop(&out);
      benchmark::DoNotOptimize(out);
    }
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}

// The engine's queues as they are built (default segment size).
velkor::MpscQueueBase g_mpsc_queue;
LockedDeque g_locked_deque;

void BM_Queue_Mpsc(benchmark::State& state) { PushPop(state, g_mpsc_queue); }
void BM_Queue_MutexDeque(benchmark::State& state) { PushPop(state, g_locked_deque); }

velkor::MpscQueueBase g_burst_mpsc_queue;
LockedDeque g_burst_locked_deque;

void BM_QueueBurst_Mpsc(benchmark::State& state) { BurstThenDrain(state, g_burst_mpsc_queue); }
void BM_QueueBurst_MutexDeque(benchmark::State& state) { BurstThenDrain(state, g_burst_locked_deque); }

BENCHMARK(BM_QueueBurst_Mpsc);
BENCHMARK(BM_QueueBurst_MutexDeque);

// Threads(2): 1 producer + 1 consumer; Threads(3): 2 producers + 1 consumer.
BENCHMARK(BM_Queue_Mpsc)->Threads(2)->Threads(3)->UseRealTime();
BENCHMARK(BM_Queue_MutexDeque)->Threads(2)->Threads(3)->UseRealTime();

}  // namespace
