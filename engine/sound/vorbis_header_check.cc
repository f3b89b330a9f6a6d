// Checking an Ogg Vorbis file's pages before the decoder trusts them.
#include "engine/sound/vorbis_header_check.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/formats/little_endian.h"

namespace velkor {
namespace {

constexpr size_t kPageHeaderSize = 27;
constexpr size_t kCommentPacket = 1;  // the identification header comes first

struct OggPage {
  uint32_t serial;
  const uint8_t* table;  // lacing values
  size_t segments;       // how many of them the bytes hold
  const uint8_t* body;
  bool whole;  // the whole table and body lie inside the bytes
};

bool CommentPacketFits(const std::vector<uint8_t>& packet) {
  // Type 3, "vorbis", vendor length and vendor, comment count, then each
  // comment as a length and its bytes.
  if (packet.size() < 7 || packet[0] != 3 || std::memcmp(packet.data() + 1, "vorbis", 6) != 0) return false;
  size_t at = 7;
  auto take_length = [&](uint64_t* length) {
    if (packet.size() - at < 4) return false;
    *length = ReadLe32(packet.data() + at);
    at += 4;
    return true;
  };
  uint64_t vendor = 0;
  if (!take_length(&vendor) || vendor > packet.size() - at) return false;
  at += size_t(vendor);
  uint64_t count = 0;
  if (!take_length(&count) || count > (packet.size() - at) / 4) return false;
  for (uint64_t i = 0; i < count; ++i) {
    uint64_t length = 0;
    if (!take_length(&length) || length > packet.size() - at) return false;
    at += size_t(length);
  }
  return true;
}

// Visits the pages laid end to end from the start of `bytes`, each with its
// segment table (as much of it as the bytes hold) and its body; stops at the
// first place that does not start a page, or when `visit` returns false.
template <typename Visit>
void WalkOggPages(const uint8_t* bytes, size_t size, Visit visit) {
  size_t at = 0;
  while (size - at >= kPageHeaderSize) {
    const uint8_t* page = bytes + at;
    if (std::memcmp(page, "OggS", 4) != 0 || page[4] != 0) return;
    const size_t table_at = at + kPageHeaderSize;
    const size_t segments = std::min<size_t>(page[26], size - table_at);
    const uint8_t* table = bytes + table_at;
    size_t body = 0;
    for (size_t s = 0; s < segments; ++s) body += table[s];
    const bool table_whole = segments == page[26];
    const size_t body_at = table_at + segments;
    const bool whole = table_whole && size - body_at >= body;
    if (!visit(OggPage{ReadLe32(page + 14), table, segments, bytes + body_at, whole}) || !whole) return;
    at = body_at + body;
  }
}

}  // namespace

bool VorbisCommentHeaderFits(const uint8_t* bytes, size_t size) {
  if (!bytes) return false;
  std::vector<uint8_t> packet;
  size_t packets_done = 0;
  bool have_serial = false;
  uint32_t serial = 0;
  bool fits = false;
  WalkOggPages(bytes, size, [&](const OggPage& page) {
    if (!page.whole) return false;
    if (!have_serial) serial = page.serial, have_serial = true;
    if (page.serial != serial) return true;
    const uint8_t* data = page.body;
    for (size_t s = 0; s < page.segments; ++s) {
      if (packets_done == kCommentPacket) packet.insert(packet.end(), data, data + page.table[s]);
      data += page.table[s];
      // A segment shorter than 255 bytes ends its packet.
      if (page.table[s] < 255) {
        if (packets_done == kCommentPacket) {
          fits = CommentPacketFits(packet);
          return false;
        }
        ++packets_done;
      }
    }
    return true;
  });
  return fits;
}

bool HasPageEndingNoPacket(const uint8_t* bytes, size_t size) {
  if (!bytes) return false;
  // A capture pattern with the granule position's low half after it.
  for (size_t at = 0; at + 10 <= size; ++at) {
    const void* found = std::memchr(bytes + at, 'O', size - 9 - at);
    if (!found) return false;
    at = size_t(static_cast<const uint8_t*>(found) - bytes);
    if (std::memcmp(bytes + at, "OggS", 4) == 0 && ReadLe32(bytes + at + 6) == 0xFFFFFFFFu) return true;
  }
  return false;
}

uint64_t OggPacketCountBound(const uint8_t* bytes, size_t size) {
  if (!bytes) return 0;
  uint64_t ended = 0;
  WalkOggPages(bytes, size, [&](const OggPage& page) {
    for (size_t s = 0; s < page.segments; ++s) ended += page.table[s] < 255;
    return true;
  });
  return ended + 1;
}

}  // namespace velkor
