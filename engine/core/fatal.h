// The single way of giving up: log the message, show it in the "Velkor Engine"
// message box, stop the logger and exit with code 1.
#pragma once

namespace velkor {

// The text shown when even the message cannot be put together. Kept as it is,
// misspelling included: logs and tools match on it.
inline constexpr char kFatalWithoutMemoryText[] = "Not enough memroy to report a fatal error!";

// message and name run together without a separator; name may be null.
[[noreturn]] void FatalError(const char* message, const char* name = nullptr);
// Appends the system's text for the calling thread's last error.
[[noreturn]] void FatalErrorWithSystemMessage(const char* message);
// FatalError(message, name) when condition is false.
void Check(bool condition, const char* message, const char* name = nullptr);

}  // namespace velkor
