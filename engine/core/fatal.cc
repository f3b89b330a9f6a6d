// The fatal path: log the message, show it, end the process with a failure.
#include "engine/core/fatal.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/host.h"
#include "engine/core/log.h"

namespace velkor {

void FatalError(const char* message, const char* name) {
  if (!message) message = "";
  if (!name) name = "";
  const size_t length = std::strlen(message) + std::strlen(name) + 1;
  // Never freed: the process ends below.
  char* buffer = static_cast<char*>(std::calloc(length, 1));
  const char* text = kFatalWithoutMemoryText;
  if (buffer) {
    std::snprintf(buffer, length, "%s%s", message, name);
    text = buffer;
  }
  for (const std::string& line : EndLogCapture()) Log(line.c_str());
  Log(text);
  HostShowFatalMessage(text);
  StopLogger();
  HostExitProcess(1);
}

void FatalErrorWithSystemMessage(const char* message) {
  // First, before anything else can change the thread's error code.
  const std::string system_text = HostLastSystemErrorText();
  if (!message) message = "";
  const size_t length = std::strlen(message) + system_text.size() + 1;
  char* buffer = static_cast<char*>(std::calloc(length, 1));
  if (!buffer) FatalError("Not enough memory to report details on a fatal error!");
  std::snprintf(buffer, length, "%s%s%s%s", message, system_text.c_str(), "", "");
  FatalError(buffer);
}

void Check(bool condition, const char* message, const char* name) {
  if (!condition) FatalError(message, name);
}

}  // namespace velkor
