// Unbounded lock-free multi-producer single-consumer queue of pointers, built
// from linked segments that the consumer retires once no producer can reach
// them; a few retired ones are kept for the producers that need one.
#pragma once

#include <cstdint>

namespace velkor {

// Slots per segment of the engine's queues (the tests also try other sizes).
// A segment is linked once per this many pushes; retired segments are reused,
// so only a growing backlog allocates.
inline constexpr uint32_t kQueueSegmentSlots = 16;

// Points inside Push where a test can hold a producer, to replay an
// interleaving that threads meet only by chance: right after the claim, and
// after a producer that needed a newer segment moved the tail to it but
// before it set that segment's watermark.
enum class PushStep { kClaimed, kTailMoved };
using PushPause = void (*)(void* context, PushStep step, uint64_t claim);

// Untyped core: slots hold void*. See MpscQueue<T> for the typed face.
class MpscQueueBase {
 public:
  explicit MpscQueueBase(uint32_t segment_size = kQueueSegmentSlots);
  ~MpscQueueBase();
  MpscQueueBase(const MpscQueueBase&) = delete;
  MpscQueueBase& operator=(const MpscQueueBase&) = delete;

  // Any thread. `pointer` must not be null.
  void Push(void* pointer);
  // Consumer thread only. False when nothing can be taken right now. An
  // empty slot at the read index is looked at again after a short pause
  // before Pop reads the producers' claim counter, so a false costs a few
  // hundred nanoseconds (0.35-0.7 us on the machine the benchmarks ran on).
  bool Pop(void** pointer);
  // Consumer thread only: whether a push has claimed a slot that Pop has not
  // taken yet, its pointer stored or not. The claim is a sequentially
  // consistent read-modify-write and this reads it sequentially
  // consistently, so a consumer that sets a flag (seq_cst) before asking and
  // a producer that reads the flag (seq_cst) after its push cannot both miss
  // each other: a consumer's sleep needs no further fence.
  bool HasClaimsLeft() const;

  // For tests: segments currently linked (consumer thread only).
  int SegmentCount() const;
  // For tests: `pause` is called at each PushStep (null: never). Set it while
  // no push runs.
  void SetPushPauseForTest(PushPause pause, void* context);

 private:
  struct Impl;
  Impl* impl_;
};

template <class T>
class MpscQueue {
 public:
  explicit MpscQueue(uint32_t segment_size = kQueueSegmentSlots) : base_(segment_size) {}
  void Push(T* pointer) { base_.Push(pointer); }
  bool Pop(T** pointer) {
    void* p = nullptr;
    if (!base_.Pop(&p)) return false;
    *pointer = static_cast<T*>(p);
    return true;
  }
  bool HasClaimsLeft() const { return base_.HasClaimsLeft(); }
  int SegmentCount() const { return base_.SegmentCount(); }

 private:
  MpscQueueBase base_;
};

}  // namespace velkor
