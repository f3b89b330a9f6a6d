// Control of the test host: the host seam as unit tests see it.
//
// Defaults: the real steady clock, no GL entry points, swaps succeed, the
// window never changes size, a null audio device, an empty system error text.
// A fatal message box records its text and prints it to stderr, so death tests
// can match it: EXPECT_EXIT(..., testing::ExitedWithCode(1), "text").
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/host.h"

namespace velkor::test {

// ---- Fatal message box ------------------------------------------------------
std::vector<std::string> FatalMessages();
void ClearFatalMessages();

// ---- Clock ------------------------------------------------------------------
// Manual mode: the tick counter moves only when a test sets or advances it (or
// HostSleep is called, which advances it by the time asked for).
void UseManualClock(int64_t ticks = 0, int64_t frequency = 10000000);
void UseRealClock();
bool IsManualClock();
void SetTicks(int64_t ticks);
void AdvanceTicks(int64_t delta);
// Advances the manual clock by `seconds` (may be negative).
void AdvanceSeconds(double seconds);
// Total seconds HostSleep was asked for since the last reset.
double SleptSeconds();

// ---- System error text ------------------------------------------------------
void SetLastSystemErrorText(std::string text);

// ---- OpenGL -----------------------------------------------------------------
using GlLookup = std::function<void*(const char* name)>;
// Plugs lookups for HostGetGlCoreFunction / HostGetGlExtensionFunction; an
// empty function returns null again.
void SetGlLookup(GlLookup core_fn, GlLookup extension_fn);

void SetSwapResult(bool result);
int SwapCount();
int VSyncCount();
// The next HostPollWindowSize reports this size once.
void SetPendingWindowSize(int32_t width, int32_t height);
int PollWindowSizeCount();

// ---- Audio ------------------------------------------------------------------
// The mixer thread plays into the engine's NullAudioDevice unless a test
// sets a factory of its own.
using AudioDeviceFactory = std::function<std::unique_ptr<AudioDevice>()>;
// An empty factory restores the null device.
void SetAudioDeviceFactory(AudioDeviceFactory factory);

// Puts every setting above back to its default.
void ResetTestHost();

// ---- Files ------------------------------------------------------------------
// A fresh directory under the system's temporary directory, removed with its
// contents on destruction. With enter true it is also made the current
// directory for its lifetime (the logger writes log.txt there).
class TempDirectory {
 public:
  explicit TempDirectory(bool enter = true);
  ~TempDirectory();
  TempDirectory(const TempDirectory&) = delete;
  TempDirectory& operator=(const TempDirectory&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // path() / name as a string.
  std::string File(const std::string& name) const;

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
  bool entered_ = false;
};

// The whole contents of a file ("" when it cannot be read), without the
// engine's ReadFile so that tests of it stay independent.
std::string ReadWholeFile(const std::filesystem::path& path);
void WriteWholeFile(const std::filesystem::path& path, const std::string& contents);

}  // namespace velkor::test
