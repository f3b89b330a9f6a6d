// Bounded ring of recycled records: any thread takes, one thread gives back.
// Records come back out in the order they were given back.
#pragma once

#include <cstdint>

namespace velkor {

class RecordPoolBase {
 public:
  explicit RecordPoolBase(uint32_t capacity);
  ~RecordPoolBase();
  RecordPoolBase(const RecordPoolBase&) = delete;
  RecordPoolBase& operator=(const RecordPoolBase&) = delete;

  // Any thread; null when the pool holds no record.
  void* Take();
  // One thread at a time. False when the pool already holds `capacity`
  // records: the caller frees the record then.
  bool GiveBack(void* record);
  uint32_t Capacity() const;

 private:
  struct Impl;
  Impl* impl_;
};

template <class T>
class RecordPool {
 public:
  explicit RecordPool(uint32_t capacity) : base_(capacity) {}
  T* Take() { return static_cast<T*>(base_.Take()); }
  // A full pool frees the record instead.
  void GiveBack(T* record) {
    if (!base_.GiveBack(record)) delete record;
  }
  uint32_t Capacity() const { return base_.Capacity(); }

 private:
  RecordPoolBase base_;
};

}  // namespace velkor
