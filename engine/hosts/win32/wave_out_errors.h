// The waveOut device's words for an open that failed. Pure, no windows.h, so
// unit tests compile it directly.
#pragma once

#include <string>

namespace velkor {

// "Error in SoundMixerThreadFunction during waweOutOpen:" followed, with no
// space, by the text of the MMSYSERR_* / WAVERR_* `result` (nothing for a
// code outside the table).
std::string WaveOutOpenFailureText(unsigned result);

}  // namespace velkor
