// Windows virtual-key codes to engine key codes. Pure table, no windows.h.
#pragma once

#include <cstdint>

namespace velkor {

// Unlisted virtual keys give kKeyOther.
int32_t VirtualKeyToEngineKey(uint32_t virtual_key);

}  // namespace velkor
