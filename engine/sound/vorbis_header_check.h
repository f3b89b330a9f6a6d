// Looks at an Ogg Vorbis file before the decoder trusts what it claims.
// The decoder takes the comment count and lengths on trust: a count it cannot
// allocate makes it free slots it never had and crash. A file whose comment
// header does not fit in its packet is refused here instead. The stream's
// length comes from its last page alone; the packets bound what it can hold.
#pragma once

#include <cstddef>
#include <cstdint>

namespace velkor {

// True when the first logical stream's second packet (the comment header)
// is complete in `bytes` and its vendor string and every comment lie inside
// it; false for anything else, including a file that is not Ogg.
bool VorbisCommentHeaderFits(const uint8_t* bytes, size_t size);

// At most how many packets a decoder that reads the pages one after another
// from the start can take from `bytes`, whatever their stream: every packet
// ended in a page's segment table, and one more left unfinished at the end.
// Each packet gives at most one long block of frames.
uint64_t OggPacketCountBound(const uint8_t* bytes, size_t size);

// Whether some "OggS" in `bytes` starts a page header whose granule position
// has its low 32 bits all set (no packet ends on that page). The decoder's
// seek steps over such pages one after another, and when one reaches past
// the end of the data it re-reads the last header it had, that same page,
// for ever: a file with one cannot be streamed, since streaming seeks.
bool HasPageEndingNoPacket(const uint8_t* bytes, size_t size);

}  // namespace velkor
