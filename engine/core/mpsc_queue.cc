// The lock-free multi-producer single-consumer queue of pointers, in segments.
#include "engine/core/mpsc_queue.h"

#include <atomic>
#include <cstddef>
#include <new>
#include <utility>
#include <vector>

#if defined(__x86_64__) || defined(_M_X64) || defined(__i386__) || defined(_M_IX86)
#include <immintrin.h>
#endif

namespace velkor {
namespace {

// Tells the core that this is a spin-wait: it lets the other hyperthread run
// and leaves the cache lines alone for a moment.
inline void CpuRelax() {
#if defined(__x86_64__) || defined(_M_X64) || defined(__i386__) || defined(_M_IX86)
  _mm_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

// How long the consumer waits on an empty slot before it reads the claim
// counter, and between its reads of the counter while a set-aside slot keeps
// Pop waiting. Every claim writes the counter's cache line: a consumer on
// another core that read it at each empty look would take that line from the
// producers again and again and stall their claims. A producer that has just
// claimed the slot is usually storing into it right then, so the wait most
// often ends with the slot filled and the counter left alone.
constexpr int kEmptySlotPauses = 16;

void WaitBeforeLookingAgain() {
  for (int i = 0; i < kEmptySlotPauses; ++i) CpuRelax();
}

// Retired segments kept for reuse: enough for two producers' bursts of a few
// hundred pushes, which fewer spares left to malloc and a cross-thread free.
constexpr int kSpareSegments = 64;

// A segment is one allocation: this header, on a cache line of its own, followed
// by its slots. Producers link and mark the header while the consumer reads
// the first slots; sharing a line, each would take it from the other.
struct alignas(64) QueueSegment {
  std::atomic<QueueSegment*> older_;
  std::atomic<QueueSegment*> newer_{nullptr};
  uint64_t base_;
  // The claim counter when producers could first reach this segment; 0 until
  // set. Every claim below it may have seen the previous tail.
  std::atomic<uint64_t> watermark_{0};

  QueueSegment(QueueSegment* older, uint64_t base) : older_(older), base_(base) {}

  std::atomic<void*>* Slots() { return reinterpret_cast<std::atomic<void*>*>(this + 1); }

  static QueueSegment* Create(QueueSegment* older, uint64_t base, uint32_t size) {
    void* memory = ::operator new(sizeof(QueueSegment) + size * sizeof(std::atomic<void*>),
                                  std::align_val_t{alignof(QueueSegment)});
    auto* segment = new (memory) QueueSegment(older, base);
    std::atomic<void*>* slots = segment->Slots();
    for (uint32_t i = 0; i < size; ++i) new (&slots[i]) std::atomic<void*>(nullptr);
    return segment;
  }

  static void Destroy(QueueSegment* segment) {
    segment->~QueueSegment();
    ::operator delete(segment, std::align_val_t{alignof(QueueSegment)});
  }

  // A trimmed segment made new again, as Create would make it.
  void Renew(QueueSegment* older, uint64_t base, uint32_t size) {
    older_.store(older, std::memory_order_relaxed);
    newer_.store(nullptr, std::memory_order_relaxed);
    base_ = base;
    watermark_.store(0, std::memory_order_relaxed);
    std::atomic<void*>* slots = Slots();
    for (uint32_t i = 0; i < size; ++i) slots[i].store(nullptr, std::memory_order_relaxed);
  }
};

static_assert(sizeof(QueueSegment) % alignof(std::atomic<void*>) == 0);

struct DeferredSlot {
  uint32_t offset_;
  QueueSegment* segment_;
};

// FIFO of deferred slots that keeps its storage between uses.
class DeferredList {
 public:
  bool Empty() const { return head_ == entries_.size(); }
  const DeferredSlot& Front() const { return entries_[head_]; }
  void PopFront() {
    if (++head_ == entries_.size()) Clear();
  }
  void PushBack(DeferredSlot slot) { entries_.push_back(slot); }
  void Clear() {
    entries_.clear();
    head_ = 0;
  }
  void Swap(DeferredList& other) {
    entries_.swap(other.entries_);
    std::swap(head_, other.head_);
  }

 private:
  std::vector<DeferredSlot> entries_;
  size_t head_ = 0;
};

}  // namespace

struct MpscQueueBase::Impl {
  explicit Impl(uint32_t segment_size) : segment_size_(segment_size) {
    QueueSegment* first = QueueSegment::Create(nullptr, 0, segment_size);
    tail_.store(first);
    current_ = first;
    current_end_ = segment_size;
    trim_cursor_ = first;
  }

  ~Impl() {
    for (std::atomic<QueueSegment*>& spare : spares_) {
      if (QueueSegment* segment = spare.load()) QueueSegment::Destroy(segment);
    }
    QueueSegment* segment = trim_cursor_;
    while (QueueSegment* older = segment->older_.load(std::memory_order_relaxed)) segment = older;
    while (segment) {
      QueueSegment* newer = segment->newer_.load(std::memory_order_relaxed);
      QueueSegment::Destroy(segment);
      segment = newer;
    }
  }

  // The common cases, kept small so that they stay cheap to call: a claim
  // inside the tail segment, and a stored slot at the read index with nothing
  // set aside. Everything else is in the out-of-line halves.
  void Push(void* pointer) {
    // Sequentially consistent: HasClaimsLeft's promise rests on it.
    const uint64_t k = claim_counter_.fetch_add(1, std::memory_order_seq_cst);
    QueueSegment* s = tail_.load();
    const uint64_t offset = k - s->base_;  // wraps round when k < base
    if (offset < segment_size_ && !pause_) [[likely]] {
      s->Slots()[offset].store(pointer, std::memory_order_release);
      return;
    }
    PushSlow(pointer, k);
  }
  bool Pop(void** pointer) {
    // Nothing deferred and the slot at the read index stored: take it without
    // touching the claim counter, whose cache line every push writes.
    if (retry_.Empty() && pending_.Empty() && read_index_ < current_end_) [[likely]] {
      std::atomic<void*>& slot = current_->Slots()[segment_size_ - (current_end_ - read_index_)];
      void* value = slot.load(std::memory_order_acquire);
      if (!value) {
        WaitBeforeLookingAgain();
        value = slot.load(std::memory_order_acquire);
      }
      if (value) {
        if (claim_snapshot_ == read_index_) ++claim_snapshot_;
        ++read_index_;
        // Trim can free nothing before the read index reaches this.
        if (read_index_ >= trim_resume_index_) Trim();
        *pointer = value;
        return true;
      }
    }
    return PopSlow(pointer);
  }
  [[gnu::noinline]] void PushSlow(void* pointer, uint64_t k);
  [[gnu::noinline]] bool PopSlow(void** pointer);
  void Trim();
  // A segment for a producer: a spare if there is one, else a new one.
  QueueSegment* NewSegment(QueueSegment* older, uint64_t base) {
    for (std::atomic<QueueSegment*>& spare : spares_) {
      if (spare.load(std::memory_order_relaxed) == nullptr) continue;
      if (QueueSegment* segment = spare.exchange(nullptr, std::memory_order_acquire)) {
        segment->Renew(older, base, segment_size_);
        return segment;
      }
    }
    return QueueSegment::Create(older, base, segment_size_);
  }
  // A segment no producer can reach any more becomes a spare, or is freed
  // when the shelf is full.
  void Retire(QueueSegment* segment) {
    for (std::atomic<QueueSegment*>& spare : spares_) {
      QueueSegment* empty = nullptr;
      if (spare.load(std::memory_order_relaxed) == nullptr &&
          spare.compare_exchange_strong(empty, segment, std::memory_order_release, std::memory_order_relaxed)) {
        return;
      }
    }
    QueueSegment::Destroy(segment);
  }
  uint64_t SlotIndex(const DeferredSlot& slot) const { return slot.segment_->base_ + slot.offset_; }

  const uint32_t segment_size_;
  PushPause pause_ = nullptr;  // tests only
  void* pause_context_ = nullptr;

  // Producer side, each on its own cache line.
  alignas(64) std::atomic<uint64_t> claim_counter_{0};
  alignas(64) std::atomic<QueueSegment*> tail_{nullptr};
  // The consumer hands trimmed segments back here; steady traffic through a
  // queue then allocates nothing. Segments are small, and producers a few
  // segments ahead of the consumer still find one here.
  alignas(64) std::atomic<QueueSegment*> spares_[kSpareSegments] = {};

  // Consumer side.
  alignas(64) uint64_t read_index_ = 0;
  uint64_t claim_snapshot_ = 0;
  QueueSegment* current_ = nullptr;
  uint64_t current_end_ = 0;  // current_'s base + N, kept here: its header shares a line with slots
  QueueSegment* trim_cursor_ = nullptr;
  uint64_t trim_resume_index_ = 0;
  DeferredList retry_;
  DeferredList pending_;
};

// Push after its claim k, when the tail segment does not hold slot k or a
// test holds producers. Any tail read after the claim will do.
void MpscQueueBase::Impl::PushSlow(void* pointer, uint64_t k) {
  if (pause_) pause_(pause_context_, PushStep::kClaimed, k);
  QueueSegment* s = tail_.load();
  QueueSegment* spare = nullptr;
  if (k < s->base_) {
    while (k < s->base_) s = s->older_.load(std::memory_order_acquire);
  } else {
    while (k >= s->base_ + segment_size_) {
      QueueSegment* t = s->newer_.load(std::memory_order_acquire);
      if (!t) {
        QueueSegment* fresh = spare;
        spare = nullptr;
        if (fresh) {
          fresh->older_.store(s, std::memory_order_relaxed);
          fresh->base_ = s->base_ + segment_size_;
        } else {
          fresh = NewSegment(s, s->base_ + segment_size_);
        }
        QueueSegment* expected = nullptr;
        if (s->newer_.compare_exchange_strong(expected, fresh)) {
          t = fresh;
        } else {
          t = expected;
          spare = fresh;
        }
      }
      QueueSegment* expected_tail = s;
      tail_.compare_exchange_strong(expected_tail, t);
      if (pause_) [[unlikely]] pause_(pause_context_, PushStep::kTailMoved, k);
      if (t->watermark_.load() == 0) {
        uint64_t mark = claim_counter_.load();
        uint64_t seen = 0;
        // Keep the smaller value if another producer set it in between.
        while (!t->watermark_.compare_exchange_weak(seen, mark)) {
          if (seen != 0 && seen <= mark) break;
        }
      }
      s = t;
    }
  }
  if (spare) Retire(spare);
  s->Slots()[k - s->base_].store(pointer, std::memory_order_release);
}

// Pop when the fast path cannot take the slot at the read index: set-aside
// slots, the claim counter, the next segment.
bool MpscQueueBase::Impl::PopSlow(void** pointer) {
  // While a set-aside slot keeps this call waiting, each new look at the
  // claim counter comes after a pause, for the same reason as in Pop.
  bool counter_read = false;
  for (;;) {
    // Slots that were still being stored when the scan passed them.
    while (!retry_.Empty()) {
      DeferredSlot slot = retry_.Front();
      retry_.PopFront();
      void* value = slot.segment_->Slots()[slot.offset_].load(std::memory_order_acquire);
      if (value) {
        if (pending_.Empty()) Trim();
        *pointer = value;
        return true;
      }
      pending_.PushBack(slot);
    }

    for (;;) {
      if (read_index_ == claim_snapshot_) {
        if (counter_read) WaitBeforeLookingAgain();
        counter_read = true;
        claim_snapshot_ = claim_counter_.load();
        if (!pending_.Empty()) break;
        if (claim_snapshot_ == read_index_) return false;
      }
      if (read_index_ == current_end_) {
        QueueSegment* newer = current_->newer_.load(std::memory_order_acquire);
        if (!newer) {
          if (!pending_.Empty()) break;
          return false;
        }
        current_ = newer;
        current_end_ += segment_size_;
      }
      const uint32_t offset = segment_size_ - static_cast<uint32_t>(current_end_ - read_index_);
      void* value = current_->Slots()[offset].load(std::memory_order_acquire);
      ++read_index_;
      if (value) {
        if (pending_.Empty()) Trim();
        *pointer = value;
        return true;
      }
      pending_.PushBack({offset, current_});
    }
    retry_.Swap(pending_);
  }
}

void MpscQueueBase::Impl::Trim() {
  uint64_t n = read_index_;
  if (!retry_.Empty() && SlotIndex(retry_.Front()) < n) n = SlotIndex(retry_.Front());
  // Nothing can be freed before n reaches the index that stopped the last
  // trim; skip the walk until then (it runs after every pop).
  if (n < trim_resume_index_) return;
  trim_resume_index_ = 0;
  QueueSegment* c = trim_cursor_;
  for (;;) {
    if (QueueSegment* o = c->older_.load(std::memory_order_relaxed)) {
      const uint64_t watermark = c->watermark_.load();
      // An unset watermark means a producer may still be linking c in, and
      // others may still hold o as their tail.
      if (watermark == 0) return;
      if (n < watermark) {
        trim_resume_index_ = watermark;
        return;
      }
      c->older_.store(o->older_.load(std::memory_order_relaxed), std::memory_order_relaxed);
      Retire(o);
      if (c->older_.load(std::memory_order_relaxed)) return;
    }
    if (c == current_) {
      // The cursor can only move on once the consumer has left c.
      trim_resume_index_ = c->base_ + segment_size_;
      return;
    }
    QueueSegment* newer = c->newer_.load(std::memory_order_acquire);
    if (!newer) return;
    c = newer;
    trim_cursor_ = c;
  }
}

MpscQueueBase::MpscQueueBase(uint32_t segment_size) : impl_(new Impl(segment_size)) {}

MpscQueueBase::~MpscQueueBase() { delete impl_; }

void MpscQueueBase::Push(void* pointer) { impl_->Push(pointer); }

bool MpscQueueBase::Pop(void** pointer) { return impl_->Pop(pointer); }

bool MpscQueueBase::HasClaimsLeft() const {
  return impl_->claim_counter_.load() != impl_->read_index_ || !impl_->retry_.Empty() || !impl_->pending_.Empty();
}

void MpscQueueBase::SetPushPauseForTest(PushPause pause, void* context) {
  impl_->pause_ = pause;
  impl_->pause_context_ = context;
}

int MpscQueueBase::SegmentCount() const {
  const QueueSegment* segment = impl_->trim_cursor_;
  while (const QueueSegment* older = segment->older_.load(std::memory_order_relaxed)) segment = older;
  int count = 0;
  for (; segment; segment = segment->newer_.load(std::memory_order_acquire)) ++count;
  return count;
}

}  // namespace velkor
