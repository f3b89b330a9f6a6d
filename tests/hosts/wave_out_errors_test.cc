// The waveOut device's fatal texts for a failed open, byte for byte.
#include <gtest/gtest.h>

#include "engine/hosts/win32/wave_out_errors.h"

namespace velkor {
namespace {

// Pins the whole message: the prefix as it is spelled here, then the code's own text with no space
// after the colon. Codes 1 and 33 lie outside the table, so their message ends at the colon.
TEST(WaveOutOpenFailureText, EveryCodeOfTheTableAndOneOutsideIt) {
  const struct {
    unsigned code;
    const char* text;
  } cases[] = {
      {2, "Specified device identifier is out of range."},
      {4, "Specified resource is already allocated."},
      {6, "No device driver is present."},
      {7, "Unable to allocate or lock memory."},
      {32, "Attempted to open with an unsupported waveform-audio format."},
      {35, "The device is synchronous but waveOutOpen was called without using the WAVE_ALLOWSYNC flag."},
      {1, ""},
      {33, ""},
  };
  // The code is printed on failure to tell which row broke.
  for (const auto& c : cases) {
    EXPECT_EQ(WaveOutOpenFailureText(c.code),
              std::string("Error in SoundMixerThreadFunction during waweOutOpen:") + c.text)
        << c.code;
  }
}

}  // namespace
}  // namespace velkor
