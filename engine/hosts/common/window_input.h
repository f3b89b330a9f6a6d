// Window input turned into engine events, shared by the windowed hosts. Pure
// arithmetic and records: no OS header, so unit tests compile it directly.
#pragma once

#include <cstdint>

#include "engine/core/input.h"

namespace velkor {

// A pointer position in window-normalised form: x is 0 at the left client
// edge and 1 at the right; y points up, 1 / (H - 1) on the bottom row and
// H / (H - 1) on the top one.
struct NormalisedPoint {
  float x = 0;
  float y = 0;
};
NormalisedPoint NormaliseWindowPoint(int32_t px, int32_t py, int32_t width, int32_t height);

// The signed low and high 16 bits of a packed message parameter.
inline int32_t LowSigned16(int64_t packed) { return static_cast<int16_t>(packed & 0xFFFF); }
inline int32_t HighSigned16(int64_t packed) { return static_cast<int16_t>((packed >> 16) & 0xFFFF); }

// Type-0 key event: `key` with state down (1) or up (2).
InputEvent MakeKeyEvent(int32_t key, bool down);

// Characters that only ever arrive with their own key event (backspace, line
// feed, carriage return, escape) give no character event.
bool IsIgnoredCharacter(uint32_t unit);
// Type-0 character event (kKeyOther, down) carrying the UTF-8 of one UTF-16
// unit; a lone surrogate gives empty text.
InputEvent MakeCharacterEvent(char16_t unit);
// The same for text the platform already gives as UTF-8: at most 15 bytes are
// kept, never cutting a sequence in two.
InputEvent MakeTextEvent(const char* utf8);

// Type-1 mouse event at client pixel (px, py), y downward, in a window whose
// stored size is width x height. A stored size of 0 is fatal, with the
// handler's name (OnMouse or OnMouseWheel) in the message.
InputEvent MakeMouseEvent(int32_t key, int32_t px, int32_t py, bool down, int32_t width,
                          int32_t height);
InputEvent MakeMouseWheelEvent(int32_t px, int32_t py, int32_t wheel, int32_t width,
                               int32_t height);
// A wheel message that gives its point in screen pixels (Win32): the client
// area's top-left corner lies at (origin_x, origin_y) on the screen.
InputEvent MakeMouseWheelEventAtScreenPoint(int32_t screen_x, int32_t screen_y, int32_t origin_x,
                                            int32_t origin_y, int32_t wheel, int32_t width,
                                            int32_t height);

// The window-size follow-up after a swap: whether the client area measured
// now should replace the stored size. An empty area (a minimised window) is
// skipped: storing it would make the next mouse message fatal.
bool ShouldFollowWindowSize(int32_t client_width, int32_t client_height, int32_t stored_width,
                            int32_t stored_height);

}  // namespace velkor
