// Engine time: seconds since initialisation that never run backwards.
#pragma once

#include <cstdint>

namespace velkor {

struct TimeState {
  int64_t time_base_ = 0;   // steady-clock reading, nanoseconds
  double time_offset_ = 0;  // seconds
  double last_time_ = 0;    // largest value returned so far
};

// The host's counter in nanoseconds, split so that it cannot overflow.
int64_t SteadyClockNanoseconds();
// Starts the time base at the reading `now_ns`.
void InitTime(TimeState& state, int64_t now_ns);
double GetTime(TimeState& state);

// The engine's clock (CurrentEngine()->time_); engine thread only.
double GetTime();

}  // namespace velkor
