// Browser keyboard events onto engine key codes. Pure string work, no
// Emscripten header, so the unit tests compile it natively.
#pragma once

#include <cstdint>
#include <string_view>

namespace velkor {

// `key` and `code` are the DOM KeyboardEvent fields: `key` is what the layout
// types, `code` the physical key named by its US-layout place. A Latin letter
// is taken from `key`, as the SDL host takes it from the key code; everything
// else, and letters on other layouts, from `code`, as SDL falls back to the
// scan code. Unknown keys are kKeyOther.
int32_t WebKeyToEngineKey(std::string_view key, std::string_view code);

// Keys the browser keeps for itself (Alt, F10, anything with Alt held), as the
// SDL host leaves them to the system.
bool IsWebSystemKey(std::string_view code, bool alt_held);

// Whether `key` is the text of one typed character (one code point, not a
// control character): the character event that follows a key-down.
bool IsTypedCharacter(std::string_view key);

// Keys whose browser default (scrolling, activating a focused control) would
// fight the game; their default is prevented. Others, Tab and F5 among them,
// keep theirs.
bool IsWebKeyDefaultPrevented(std::string_view code);

}  // namespace velkor
