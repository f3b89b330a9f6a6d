/* The one translation unit that compiles the stb_vorbis decoder (the Debian
   header carries the implementation), so every platform decodes the same way. */
#if defined(__GNUC__)
#pragma GCC diagnostic ignored "-Wunused-value"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#endif
#include <stdlib.h>

/* The decoder frees every comment slot of a rejected header, also those it
   never filled (an allocation for a huge comment length fails half way), so
   its allocations start zeroed: freeing a null pointer is harmless. */
static void* ZeroedAllocation(size_t size) { return calloc(1, size); }
#define malloc(size) ZeroedAllocation(size)

#define STB_VORBIS_NO_STDIO
#include "stb_vorbis.h"
