#include "fuzz/support/fuzz_host.h"

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/host.h"
#include "engine/sound/null_audio_device.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELKOR_FUZZ_LSAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define VELKOR_FUZZ_LSAN 1
#endif
#if defined(VELKOR_FUZZ_LSAN)
#include <sanitizer/allocator_interface.h>
#endif

namespace velkor {
namespace {

// The fatal path allocates its text and never frees it, as the process would
// end right after. Here the run goes on, so the host frees it once the text
// has been shown; otherwise every rejected input would look like a leak and
// cost libFuzzer a full leak scan.
thread_local const char* g_fatal_text = nullptr;

}  // namespace

int64_t HostTickCount() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
int64_t HostTickFrequency() { return 1000000000; }
void HostSleep(double) {}

void HostShowFatalMessage(const char* text) {
#if defined(VELKOR_FUZZ_LSAN)
  // Only a heap block is freed: the out-of-memory texts are constants.
  if (text && __sanitizer_get_ownership(text)) g_fatal_text = text;
#else
  (void)text;
#endif
}

void HostExitProcess(int code) {
  std::free(const_cast<char*>(g_fatal_text));
  g_fatal_text = nullptr;
  throw fuzz::FuzzExit{code};
}
std::string HostLastSystemErrorText() { return {}; }

void* HostGetGlCoreFunction(const char*) { return nullptr; }
void* HostGetGlExtensionFunction(const char*) { return nullptr; }
void HostSetVSync() {}
bool HostSwapBuffers() { return true; }
bool HostPollWindowSize(int32_t*, int32_t*) { return false; }

std::unique_ptr<AudioDevice> HostCreateAudioDevice() { return std::make_unique<NullAudioDevice>(); }

}  // namespace velkor
