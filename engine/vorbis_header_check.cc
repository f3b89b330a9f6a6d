/*
 * Walks the Ogg pages from the start, joins the segments of the second packet of the first stream
 * met, and checks the lengths in that packet against the bytes it really holds. Pages of other
 * streams are stepped over. A malformed or cut-off page ends the walk with false. The answer is
 * given as soon as the packet is complete, so later pages are not looked at.
 */
#include "engine/vorbis_header_check.h"

#include <cstring>
#include <vector>

namespace velkor {
namespace {

constexpr size_t kPageHeaderSize = 27;
constexpr size_t kCommentPacket = 1;  // the identification header comes first

uint32_t ReadU32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

bool CommentPacketFits(const std::vector<uint8_t>& packet) {
  // Type 3, "vorbis", vendor length and vendor, comment count, then each
  // comment as a length and its bytes.
  if (packet.size() < 7 || packet[0] != 3 || std::memcmp(packet.data() + 1, "vorbis", 6) != 0) return false;
  size_t at = 7;
  auto take_length = [&](uint64_t* length) {
    if (packet.size() - at < 4) return false;
    *length = ReadU32(packet.data() + at);
    at += 4;
    return true;
  };
  uint64_t vendor = 0;
  // Compared with what is left instead of being added to `at`, so a huge length cannot wrap round
  // and `at` stays within the packet.
  if (!take_length(&vendor) || vendor > packet.size() - at) return false;
  at += size_t(vendor);
  uint64_t count = 0;
  // Each comment needs at least its 4-byte length, so 12 bytes left allow a count of 3 at most.
  if (!take_length(&count) || count > (packet.size() - at) / 4) return false;
  for (uint64_t i = 0; i < count; ++i) {
    uint64_t length = 0;
    if (!take_length(&length) || length > packet.size() - at) return false;
    at += size_t(length);
  }
  return true;
}

}  // namespace

bool VorbisCommentHeaderFits(const uint8_t* bytes, size_t size) {
  if (!bytes) return false;
  std::vector<uint8_t> packet;
  size_t packets_done = 0;
  bool have_serial = false;
  uint32_t serial = 0;
  size_t at = 0;
  while (size - at >= kPageHeaderSize) {
    const uint8_t* page = bytes + at;
    if (std::memcmp(page, "OggS", 4) != 0 || page[4] != 0) return false;
    const size_t segments = page[26];
    if (size - at - kPageHeaderSize < segments) return false;
    const uint8_t* table = page + kPageHeaderSize;
    size_t body = 0;
    for (size_t s = 0; s < segments; ++s) body += table[s];
    const size_t body_at = at + kPageHeaderSize + segments;
    if (size - body_at < body) return false;
    const uint32_t page_serial = ReadU32(page + 14);
    if (!have_serial) serial = page_serial, have_serial = true;
    if (page_serial == serial) {
      const uint8_t* data = bytes + body_at;
      // A 600-byte packet has segments of 255, 255 and 90 bytes; one of 510 ends with an empty
      // segment. A packet may run on into the stream's next page, so `packet` is kept across
      // pages.
      for (size_t s = 0; s < segments; ++s) {
        if (packets_done == kCommentPacket) packet.insert(packet.end(), data, data + table[s]);
        data += table[s];
        // A segment shorter than 255 bytes ends its packet.
        if (table[s] < 255) {
          if (packets_done == kCommentPacket) return CommentPacketFits(packet);
          ++packets_done;
        }
      }
    }
    at = body_at + body;
  }
  return false;
}

}  // namespace velkor
