// Unbounded lock-free multi-producer single-consumer queue of pointers, built
// from linked segments that the consumer frees once no producer can reach them.
#pragma once

#include <cstdint>

namespace velkor {

// Untyped core: slots hold void*. See MpscQueue<T> for the typed face.
class MpscQueueBase {
 public:
  explicit MpscQueueBase(uint32_t segment_size);
  ~MpscQueueBase();
  MpscQueueBase(const MpscQueueBase&) = delete;
  MpscQueueBase& operator=(const MpscQueueBase&) = delete;

  // Any thread. `pointer` must not be null.
  void Push(void* pointer);
  // Consumer thread only. False when nothing can be taken right now.
  bool Pop(void** pointer);

  // For tests: segments currently linked (consumer thread only).
  int SegmentCount() const;

 private:
  struct Impl;
  Impl* impl_;
};

template <class T>
class MpscQueue {
 public:
  explicit MpscQueue(uint32_t segment_size = 16) : base_(segment_size) {}
  void Push(T* pointer) { base_.Push(pointer); }
  bool Pop(T** pointer) {
    void* p = nullptr;
    if (!base_.Pop(&p)) return false;
    *pointer = static_cast<T*>(p);
    return true;
  }
  int SegmentCount() const { return base_.SegmentCount(); }

 private:
  MpscQueueBase base_;
};

}  // namespace velkor
