// A look at an Ogg Vorbis file's comment header before the decoder opens it.
// The decoder takes the comment count and lengths on trust: a count it cannot
// allocate makes it free slots it never had and crash. A file whose comment
// header does not fit in its packet is refused here instead.
#pragma once

#include <cstddef>
#include <cstdint>

namespace velkor {

// True when the first logical stream's second packet (the comment header)
// is complete in `bytes` and its vendor string and every comment lie inside
// it; false for anything else, including a file that is not Ogg.
bool VorbisCommentHeaderFits(const uint8_t* bytes, size_t size);

}  // namespace velkor
