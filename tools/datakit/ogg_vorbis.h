// Ogg Vorbis encoding through libvorbisenc (variable bit rate).
#pragma once

#include "tools/datakit/byte_writer.h"
#include "tools/datakit/signal.h"

namespace nevrin::data {

// Stereo at 44100 Hz; quality -0.1 .. 1.0. The stream serial is fixed so the
// same signal always gives the same bytes. Empty on an encoder failure.
Bytes EncodeOggVorbis(const StereoSignal& signal, float quality, int serial);

}  // namespace nevrin::data
