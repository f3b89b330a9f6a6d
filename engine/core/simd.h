// Whether this compiler targets SSE2, the one test every vector kernel uses
// (x86-64 always has it; 32-bit x86 and WebAssembly only when asked for).
#pragma once

#if defined(__SSE2__) || defined(_M_X64)
#define VELKOR_HAS_SSE2 1
#else
#define VELKOR_HAS_SSE2 0
#endif
