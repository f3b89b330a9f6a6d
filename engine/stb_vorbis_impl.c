/* The one translation unit that compiles the stb_vorbis decoder (the Debian
   header carries the implementation), so every platform decodes the same way. */
#if defined(__GNUC__)
#pragma GCC diagnostic ignored "-Wunused-value"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#endif
#define STB_VORBIS_NO_STDIO
#include "stb_vorbis.h"
