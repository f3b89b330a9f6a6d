// Engine time read from the host's tick counter.
#include "engine/core/clock.h"

#include "engine/host.h"

namespace velkor {

int64_t SteadyClockNanoseconds() {
  constexpr int64_t kNanosecondsPerSecond = 1000000000;
  const int64_t ticks = HostTickCount();
  const int64_t frequency = HostTickFrequency();
  // Whole seconds and the remainder apart, so the product cannot overflow.
  return (ticks / frequency) * kNanosecondsPerSecond +
         ((ticks % frequency) * kNanosecondsPerSecond) / frequency;
}

void InitTime(TimeState& state, int64_t now_ns) {
  state.time_base_ = now_ns;
  state.time_offset_ = 0;
  state.last_time_ = 0;
}

double GetTime(TimeState& state) {
  const int64_t now = SteadyClockNanoseconds();
  if (state.time_base_ < now) {
    const double elapsed = static_cast<double>(now - state.time_base_) * 1e-9;
    const double t = elapsed + state.time_offset_;
    if (t >= state.last_time_) {
      state.last_time_ = t;
      return t;
    }
    // The clock stepped back: hold still, then go on from here.
    state.time_offset_ = state.last_time_ - elapsed;
    return state.last_time_;
  }
  state.time_offset_ = state.last_time_;
  state.time_base_ = now;
  return state.last_time_;
}

}  // namespace velkor
