// Reads an Ogg Vorbis file's codebooks the way the decoder reads them, to
// refuse before the decoder builds any table a setup header that the decoder
// would refuse after building them. A codebook may claim 16 million entries
// in a few bytes: the decoder then reads zeros past the packet's end, builds
// tables of that size and only then fails (a second for one 4.8 kB file).
// Its refusals on that road also leak what it had set aside for the
// codebook, which no caller can free.
#pragma once

#include <cstddef>
#include <cstdint>

namespace velkor {

// The error code the decoder's open would end with (VORBIS_invalid_setup,
// or VORBIS_feature_not_supported when the bits ran out in the last codebook
// and the zeros that follow name floor type 0), found from the headers'
// pages and the codebooks alone; 0 when these do not settle it, and the
// decoder is to be asked. A file refused here is one the decoder refuses
// with that code, unless it first runs out of memory on a claimed size.
int VorbisSetupRejection(const uint8_t* bytes, size_t size);

}  // namespace velkor
