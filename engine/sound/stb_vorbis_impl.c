/* The one translation unit that compiles the stb_vorbis decoder (the Debian
   header carries the implementation), so every platform decodes the same way. */
#if defined(__GNUC__)
#pragma GCC diagnostic ignored "-Wunused-value"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#endif
/* The decoder's asserts are off in every build, as in release builds, so a
   damaged file meets the same checks in a debug build as in the game. */
#ifndef NDEBUG
#define NDEBUG
#endif
#include <stdlib.h>

/* The decoder frees every comment slot of a rejected header, also those it
   never filled (an allocation for a huge comment length fails half way), so
   its allocations start zeroed: freeing a null pointer is harmless. */
static void* ZeroedAllocation(size_t size) { return calloc(1, size); }
#define malloc(size) ZeroedAllocation(size)

#define STB_VORBIS_NO_STDIO
#include "stb_vorbis.h"

#include "engine/sound/vorbis_seek.h"

/* stb_vorbis_seek asserts (compiled out) that the samples it skips lie within
   the frame it decoded; on some damaged files they do not. */
int SeekVorbisChecked(stb_vorbis* decoder, unsigned int sample_number) {
  if (!stb_vorbis_seek(decoder, sample_number)) return 0;
  if (decoder->channel_buffer_start > decoder->channel_buffer_end) {
    decoder->channel_buffer_start = decoder->channel_buffer_end;
    return 0;
  }
  return 1;
}
