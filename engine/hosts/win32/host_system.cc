// Clock, sleeping and the fatal path's platform half on Windows.
#include <windows.h>

#include <string>

#include "engine/host.h"
#include "engine/hosts/win32/main_window.h"
#include "engine/hosts/win32/wine_present.h"

namespace velkor {

int64_t HostTickCount() {
  LARGE_INTEGER count;
  QueryPerformanceCounter(&count);
  return count.QuadPart;
}

int64_t HostTickFrequency() {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return frequency.QuadPart;
}

void HostSleep(double seconds) {
  if (!(seconds > 0)) return;
  const int64_t frequency = HostTickFrequency();
  const int64_t deadline = HostTickCount() + static_cast<int64_t>(seconds * frequency);
  // Sleep's granularity is coarse: sleep while more than two milliseconds
  // remain, then give the rest of each slice away until the deadline.
  for (;;) {
    const int64_t left = deadline - HostTickCount();
    if (left <= 0) return;
    const int64_t left_ms = left * 1000 / frequency;
    Sleep(left_ms > 2 ? static_cast<DWORD>(left_ms - 2) : 0);
  }
}

void HostShowFatalMessage(const char* text) {
  g_fatal_error_shown.store(true);
  MessageBoxA(nullptr, text, "Velkor Engine", MB_ICONERROR);
}

void HostExitProcess(int code) {
  // The fatal path has stopped the logger already.
  if (RunningUnderWine()) BeforeProcessEndsUnderWine();
  ExitProcess(static_cast<UINT>(code));
}

std::string HostLastSystemErrorText() {
  const DWORD code = GetLastError();
  char* buffer = nullptr;
  const DWORD length = FormatMessageA(
      FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ALLOCATE_BUFFER,
      nullptr, code, 0x400, reinterpret_cast<char*>(&buffer), 0, nullptr);
  std::string text;
  if (length != 0 && buffer != nullptr) text.assign(buffer, length);
  if (buffer != nullptr) LocalFree(buffer);
  return text;
}

}  // namespace velkor
