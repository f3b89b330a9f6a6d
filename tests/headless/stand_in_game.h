// The stand-in game that the headless host's tests run.
#pragma once

namespace velkor::test {

// Virtual seconds the stand-in game sleeps before presenting each frame.
extern double g_stand_in_frame_seconds;

}  // namespace velkor::test
