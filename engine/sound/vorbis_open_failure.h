// Plain words for why the decoder could not open an Ogg Vorbis file, for the
// messages that name the file: its code alone means nothing to a reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace velkor {

// "the file is empty", "the file is not Ogg Vorbis", "the file is damaged",
// ..., followed by " (decoder error N)" when the decoder gave a code.
std::string VorbisOpenFailureReason(const uint8_t* bytes, size_t size, int decoder_error);

}  // namespace velkor
