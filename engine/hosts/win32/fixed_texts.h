// Texts of the Win32 host that read like typos but are its fixed output:
// logs, window tools and scripts match on them, so they stay as they are.
#pragma once

namespace velkor {

// The inner window's class name, as window tools see it.
inline constexpr char kInnerWindowClassName[] = "VelkorEngineInnterWindowClass";
// The start-up failure when the process cannot be made DPI aware.
inline constexpr char kDpiAwareFailureText[] = "Error from SetProessDPIAware! Code: WIN06.";

}  // namespace velkor
