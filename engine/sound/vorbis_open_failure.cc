// Plain words for why an Ogg Vorbis file could not be opened.
#include "engine/sound/vorbis_open_failure.h"

#include <climits>
#include <cstring>

#define STB_VORBIS_HEADER_ONLY
#define STB_VORBIS_NO_STDIO
#include <stb_vorbis.h>

namespace velkor {
namespace {

// An Ogg Vorbis file starts with an Ogg page whose first packet is the
// Vorbis identification header: type 1, then "vorbis".
bool StartsLikeOggVorbis(const uint8_t* bytes, size_t size) {
  constexpr size_t kSegmentCountAt = 26;
  if (size <= kSegmentCountAt || std::memcmp(bytes, "OggS", 4) != 0) return false;
  const size_t packet = kSegmentCountAt + 1 + bytes[kSegmentCountAt];
  return size >= packet + 7 && bytes[packet] == 1 && std::memcmp(bytes + packet + 1, "vorbis", 6) == 0;
}

}  // namespace

std::string VorbisOpenFailureReason(const uint8_t* bytes, size_t size, int decoder_error) {
  std::string reason;
  if (size == 0) {
    reason = "the file is empty";
  } else if (size > size_t(INT_MAX)) {
    reason = "the file is too large to decode";
  } else if (!StartsLikeOggVorbis(bytes, size)) {
    reason = "the file is not Ogg Vorbis";
  } else if (decoder_error == VORBIS_outofmem) {
    reason = "there is not enough memory to decode the file";
  } else if (decoder_error == VORBIS_feature_not_supported || decoder_error == VORBIS_too_many_channels) {
    reason = "the file uses a Vorbis feature the decoder does not support";
  } else {
    reason = "the file is damaged";
  }
  if (decoder_error != 0) reason += " (decoder error " + std::to_string(decoder_error) + ")";
  return reason;
}

}  // namespace velkor
