// The waveOutOpen result codes and their texts.
#include "engine/hosts/win32/wave_out_errors.h"

namespace velkor {

namespace {

const char* WaveOutOpenErrorText(unsigned result) {
  switch (result) {
    case 2: return "Specified device identifier is out of range.";   // MMSYSERR_BADDEVICEID
    case 4: return "Specified resource is already allocated.";       // MMSYSERR_ALLOCATED
    case 6: return "No device driver is present.";                   // MMSYSERR_NODRIVER
    case 7: return "Unable to allocate or lock memory.";             // MMSYSERR_NOMEM
    case 32: return "Attempted to open with an unsupported waveform-audio format.";  // WAVERR_BADFORMAT
    case 35:  // WAVERR_SYNC
      return "The device is synchronous but waveOutOpen was called without using the WAVE_ALLOWSYNC flag.";
    default: return "";
  }
}

}  // namespace

std::string WaveOutOpenFailureText(unsigned result) {
  // "waweOutOpen" as it always read: logs and tools match on it.
  return std::string("Error in SoundMixerThreadFunction during waweOutOpen:") + WaveOutOpenErrorText(result);
}

}  // namespace velkor
