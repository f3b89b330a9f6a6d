// SDL keys to engine key codes, matching what the Windows host produces for
// the same key, so the game cannot tell the hosts apart.
#pragma once

#include <SDL_keyboard.h>

#include <cstdint>

namespace velkor {

// The key code decides where it names a key of the engine table; otherwise
// the scancode decides by its US-layout meaning. So WASD work on a Russian
// layout as they do on Windows, whose letter keys keep their Latin virtual
// keys there. Either modifier side gives the generic modifier (kKeyShift,
// kKeyControl, kKeyAlt), as Windows' key messages do. Everything else is
// kKeyOther.
int32_t SdlKeyToEngineKey(SDL_Keycode key, SDL_Scancode scancode);

// Keys the Windows host sees as system keys and drops: Alt itself, any key
// while Alt is held, and F10.
bool IsSdlSystemKey(SDL_Keycode key, uint16_t modifiers);

}  // namespace velkor
