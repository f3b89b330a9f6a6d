// Window input (keys, mouse, wheel) turned into engine events.
#include "engine/hosts/common/window_input.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/fatal.h"

namespace velkor {

namespace {

// Turns raw keys, characters and pointer positions into InputEvent records, keeping no state
// between calls. Mouse and wheel input share one path: the stored window size is checked, the
// pixel is normalised, and the event is filled in. Wheel points in screen pixels are first made
// relative to the client area and then join that path. The size check here and
// ShouldFollowWindowSize work as a pair, the latter keeping empty sizes from being stored.
void CheckStoredSize(int32_t width, int32_t height, const char* width_text,
                     const char* height_text) {
  if (width == 0) FatalError(width_text);
  if (height == 0) FatalError(height_text);
}

}  // namespace

// In an 800 x 600 window, px 799 gives x = 1. Row 599 gives y = 1/599 and row 0 gives 600/599, so
// y goes slightly above 1 and does not reach 0 inside the window. Points outside the window are
// not clamped.
NormalisedPoint NormaliseWindowPoint(int32_t px, int32_t py, int32_t width, int32_t height) {
  NormalisedPoint point;
  point.x = static_cast<float>(px) / static_cast<float>(width - 1);
  point.y = static_cast<float>(height - py) / static_cast<float>(height - 1);
  return point;
}

InputEvent MakeKeyEvent(int32_t key, bool down) {
  InputEvent event;
  event.type = kInputKey;
  event.key = key;
  event.key_state = down ? kKeyStateDown : kKeyStateUp;
  return event;
}

bool IsIgnoredCharacter(uint32_t unit) {
  return unit == 8 || unit == 10 || unit == 13 || unit == 27;
}

InputEvent MakeCharacterEvent(char16_t unit) {
  const char16_t text[2] = {unit, 0};
  const std::string utf8 = Utf16ToUtf8(text);
  InputEvent event;
  event.type = kInputKey;
  event.key = kKeyOther;
  event.key_state = kKeyStateDown;
  std::strncpy(event.text, utf8.c_str(), sizeof(event.text));
  // strncpy writes no terminator when the source fills the array, so the last byte is set by hand.
  event.text[sizeof(event.text) - 1] = 0;
  return event;
}

InputEvent MakeTextEvent(const char* utf8) {
  InputEvent event;
  event.type = kInputKey;
  event.key = kKeyOther;
  event.key_state = kKeyStateDown;
  size_t length = std::strlen(utf8);
  if (length > sizeof(event.text) - 1) {
    // Take 14 ASCII bytes followed by a three-byte character, 17 in all. The length is cut to 15,
    // utf8[15] is a continuation byte, so it drops to 14; utf8[14] is the lead byte and the loop
    // stops. The whole character is left out.
    length = sizeof(event.text) - 1;
    // Back up over continuation bytes so no sequence is cut in two.
    while (length > 0 && (static_cast<unsigned char>(utf8[length]) & 0xC0) == 0x80) --length;
  }
  std::memcpy(event.text, utf8, length);
  return event;
}

namespace {

// A type-1 event at the pointer; the stored size is checked first, width
// before height, with the handler's own texts.
InputEvent MakePointerEvent(int32_t key, int32_t key_state, int32_t px, int32_t py, int32_t width,
                            int32_t height, const char* width_text, const char* height_text) {
  CheckStoredSize(width, height, width_text, height_text);
  const NormalisedPoint point = NormaliseWindowPoint(px, py, width, height);
  InputEvent event;
  event.type = kInputMouse;
  event.key = key;
  event.key_state = key_state;
  event.x = point.x;
  event.y = point.y;
  return event;
}

}  // namespace

InputEvent MakeMouseEvent(int32_t key, int32_t px, int32_t py, bool down, int32_t width,
                          int32_t height) {
  return MakePointerEvent(key, down ? kKeyStateDown : kKeyStateUp, px, py, width, height,
                          "Could not obtain window width in OnMouse",
                          "Could not obtain window height in OnMouse");
}

InputEvent MakeMouseWheelEvent(int32_t px, int32_t py, int32_t wheel, int32_t width,
                               int32_t height) {
  // The wheel belongs to no button, so kKeyCount and kKeyStateNone fill those fields and the
  // amount travels in event.wheel.
  InputEvent event = MakePointerEvent(kKeyCount, kKeyStateNone, px, py, width, height,
                                      "Could not obtain window width in OnMouseWheel",
                                      "Could not obtain window height in OnMouseWheel");
  event.wheel = wheel;
  return event;
}

InputEvent MakeMouseWheelEventAtScreenPoint(int32_t screen_x, int32_t screen_y, int32_t origin_x,
                                            int32_t origin_y, int32_t wheel, int32_t width,
                                            int32_t height) {
  // Origins can be negative on a second monitor: screen x -1800 with origin -1920 gives 120. The
  // subtraction is done in 64 bits because two 32-bit values can differ by more than 32 bits hold;
  // 2147483647 - (-1) is then clamped back to 2147483647.
  const int64_t px = int64_t{screen_x} - origin_x;
  const int64_t py = int64_t{screen_y} - origin_y;
  auto clamp = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
  return MakeMouseWheelEvent(clamp(px), clamp(py), wheel, width, height);
}

bool ShouldFollowWindowSize(int32_t client_width, int32_t client_height, int32_t stored_width,
                            int32_t stored_height) {
  // With 1280 x 720 stored, a client area of 0 x 0 gives false although it differs, and 1280 x 800
  // gives true.
  if (client_width <= 0 || client_height <= 0) return false;
  return client_width != stored_width || client_height != stored_height;
}

}  // namespace velkor
