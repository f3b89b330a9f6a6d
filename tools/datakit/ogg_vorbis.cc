/*
 * Passes both channels of a stereo signal to the engine's Vorbis encoder.
 */
#include "tools/datakit/ogg_vorbis.h"

#include <algorithm>

#include "engine/formats/ogg_vorbis_encoder.h"

namespace nevrin::data {

Bytes EncodeOggVorbis(const StereoSignal& signal, float quality, int serial) {
  // Cuts to the shorter channel, so neither is read past its end.
  const size_t frames = std::min(signal.left.size(), signal.right.size());
  return velkor::EncodeOggVorbis({signal.left.data(), signal.right.data()}, frames,
                                 {2, kSampleRate, quality, serial, "nevrin data tools"});
}

}  // namespace nevrin::data
