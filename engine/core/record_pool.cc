// The bounded ring of recycled records.
#include "engine/core/record_pool.h"

#include <atomic>
#include <memory>

namespace velkor {

// Keeps returned records in a ring of slots and hands them out in the same order. GiveBack stamps
// each record it stores with the next sequence number, and Take draws a ticket naming the one
// stamp it may collect, so two takers never compete for a record. The counters tie both sides
// together: records_given_back_ admits takers, and records_taken_ tells GiveBack whether there is
// room.
struct RecordPoolBase::Impl {
  struct Slot {
    std::atomic<void*> record_{nullptr};
    std::atomic<uint64_t> sequence_{0};
  };

  explicit Impl(uint32_t capacity) : capacity_(capacity), slots_(new Slot[capacity]) {}

  const uint32_t capacity_;
  std::unique_ptr<Slot[]> slots_;

  // Taking side: any thread.
  alignas(64) std::atomic<uint32_t> read_position_{0};
  std::atomic<uint64_t> take_tickets_{0};
  std::atomic<uint64_t> take_reservations_{0};
  std::atomic<uint64_t> records_taken_{0};

  // Giving-back side: one thread at a time.
  alignas(64) uint32_t write_position_ = 0;
  uint64_t give_back_sequence_ = 0;
  std::atomic<uint64_t> records_given_back_{0};
};

RecordPoolBase::RecordPoolBase(uint32_t capacity) : impl_(new Impl(capacity)) {}

RecordPoolBase::~RecordPoolBase() { delete impl_; }

uint32_t RecordPoolBase::Capacity() const { return impl_->capacity_; }

void* RecordPoolBase::Take() {
  Impl& pool = *impl_;
  // A reservation is a promise that a record given back is waiting for us.
  if (pool.take_reservations_.fetch_add(1) + 1 > pool.records_given_back_.load()) {
    pool.take_reservations_.fetch_sub(1);
    return nullptr;
  }
  // Ticket t takes the record given back with sequence t + 1.
  const uint64_t wanted = pool.take_tickets_.fetch_add(1) + 1;
  uint32_t position = pool.read_position_.load();
  for (;;) {
    Impl::Slot& slot = pool.slots_[position];
    const uint32_t next = position + 1 == pool.capacity_ ? 0 : position + 1;
    uint32_t expected = position;
    // A shared hint for where scans start; if another thread has moved it already, the exchange
    // fails and this walk goes on regardless.
    pool.read_position_.compare_exchange_strong(expected, next);
    if (slot.sequence_.load() == wanted) {
      void* record = slot.record_.load();
      slot.record_.store(nullptr);
      // Raised only after the slot is emptied, so when the counts show room GiveBack is sure to
      // meet an empty slot.
      pool.records_taken_.fetch_add(1);
      return record;
    }
    position = next;
  }
}

bool RecordPoolBase::GiveBack(void* record) {
  Impl& pool = *impl_;
  if (pool.records_given_back_.load() - pool.records_taken_.load() >= pool.capacity_) return false;
  for (;;) {
    Impl::Slot& slot = pool.slots_[pool.write_position_];
    void* expected = nullptr;
    const bool installed = slot.record_.compare_exchange_strong(expected, record);
    if (installed) slot.sequence_.store(++pool.give_back_sequence_);
    if (++pool.write_position_ == pool.capacity_) pool.write_position_ = 0;
    if (installed) break;
  }
  // Raised last, with record and stamp in place, so a Take admitted by this count finds its stamp
  // in the ring.
  pool.records_given_back_.fetch_add(1);
  return true;
}

}  // namespace velkor
