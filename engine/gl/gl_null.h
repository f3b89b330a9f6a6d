// A GL that draws nothing and never fails: every entry point of the table
// behaves like a healthy driver (names count up from 1, shaders compile,
// programs link with one active uniform at location 0, framebuffers are
// complete, glGetError reports nothing). Lets the real engine run without a
// GPU: the headless host and benchmarks.
#pragma once

namespace velkor {

// The null implementation of one entry point by its GL name; null for a name
// outside the table. Shaped like the host's lookups.
void* NullGlFunction(const char* name);
// Fills the whole table with the null implementation.
void UseNullGl();

}  // namespace velkor
