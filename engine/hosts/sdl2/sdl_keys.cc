// SDL keys to engine key codes.
#include "engine/hosts/sdl2/sdl_keys.h"

#include "engine/core/keys.h"

namespace velkor {

namespace {

// Turns an SDL key event's two identifiers into one engine key code, and separately tells whether
// the key counts as a system key. Translation takes two steps: this table looks up the
// layout-dependent key code, and a smaller table keyed by physical position is tried when it
// answers kKeyOther. No state is kept, so the result depends on the arguments alone. Both tables
// do offset arithmetic on runs of keys, so those engine codes must stay consecutive and in SDL's
// order.
int32_t KeycodeToEngineKey(SDL_Keycode key) {
  if (key >= SDLK_a && key <= SDLK_z) return kKeyA + (key - SDLK_a);
  if (key >= SDLK_0 && key <= SDLK_9) return kKey0 + (key - SDLK_0);
  if (key >= SDLK_F1 && key <= SDLK_F12) return kKeyF1 + (key - SDLK_F1);
  if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return kKeyNumpad1 + (key - SDLK_KP_1);
  switch (key) {
    case SDLK_LEFT: return kKeyLeft;
    case SDLK_RIGHT: return kKeyRight;
    case SDLK_UP: return kKeyUp;
    case SDLK_DOWN: return kKeyDown;
    case SDLK_BACKSPACE: return kKeyBackspace;
    case SDLK_TAB: return kKeyTab;
    case SDLK_RETURN: return kKeyEnter;
    case SDLK_KP_ENTER: return kKeyEnter;  // VK_RETURN on Windows too
    case SDLK_HOME: return kKeyHome;
    case SDLK_END: return kKeyEnd;
    case SDLK_PAGEUP: return kKeyPageUp;
    case SDLK_PAGEDOWN: return kKeyPageDown;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return kKeyShift;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return kKeyControl;
    case SDLK_LALT:
    case SDLK_RALT: return kKeyAlt;
    case SDLK_ESCAPE: return kKeyEscape;
    case SDLK_SPACE: return kKeySpace;
    case SDLK_QUOTE: return kKeyApostrophe;
    case SDLK_COMMA: return kKeyComma;
    case SDLK_MINUS: return kKeyMinus;
    case SDLK_PERIOD: return kKeyPeriod;
    case SDLK_SLASH: return kKeySlash;
    case SDLK_SEMICOLON: return kKeySemicolon;
    case SDLK_PAUSE: return kKeyPause;
    case SDLK_EQUALS: return kKeyEquals;
    case SDLK_NUMLOCKCLEAR: return kKeyNumLock;
    case SDLK_SCROLLLOCK: return kKeyScrollLock;
    case SDLK_CAPSLOCK: return kKeyCapsLock;
    case SDLK_LEFTBRACKET: return kKeyLeftBracket;
    case SDLK_BACKSLASH: return kKeyBackslash;
    case SDLK_RIGHTBRACKET: return kKeyRightBracket;
    case SDLK_BACKQUOTE: return kKeyGraveAccent;
    case SDLK_KP_0: return kKeyNumpad0;
    case SDLK_KP_DIVIDE: return kKeyNumpadSlash;
    case SDLK_KP_MULTIPLY: return kKeyNumpadAsterisk;
    case SDLK_KP_MINUS: return kKeyNumpadMinus;
    case SDLK_KP_PLUS: return kKeyNumpadPlus;
    case SDLK_KP_PERIOD: return kKeyNumpadPeriod;
    case SDLK_PRINTSCREEN: return kKeyPrintScreen;
    case SDLK_INSERT: return kKeyInsert;
    case SDLK_DELETE: return kKeyDelete;
    // Doubles as the "not found" answer that sends the caller on to the scancode, so a key listed
    // above never gets that second lookup.
    default: return kKeyOther;
  }
}

// Letter, digit and punctuation positions by their US-layout meaning.
int32_t ScancodeToEngineKey(SDL_Scancode scancode) {
  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) {
    return kKeyA + (scancode - SDL_SCANCODE_A);
  }
  // SDL puts the 0 scancode after 9, unlike its key codes, so the run starts at 1 and 0 has its
  // own case below. On a French layout the unshifted 1 key has the key code of '&', which the
  // first table lacks; its scancode gives kKey1 + 0.
  if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) {
    return kKey1 + (scancode - SDL_SCANCODE_1);
  }
  switch (scancode) {
    case SDL_SCANCODE_0: return kKey0;
    case SDL_SCANCODE_APOSTROPHE: return kKeyApostrophe;
    case SDL_SCANCODE_COMMA: return kKeyComma;
    case SDL_SCANCODE_MINUS: return kKeyMinus;
    case SDL_SCANCODE_PERIOD: return kKeyPeriod;
    case SDL_SCANCODE_SLASH: return kKeySlash;
    case SDL_SCANCODE_SEMICOLON: return kKeySemicolon;
    case SDL_SCANCODE_EQUALS: return kKeyEquals;
    case SDL_SCANCODE_LEFTBRACKET: return kKeyLeftBracket;
    case SDL_SCANCODE_BACKSLASH: return kKeyBackslash;
    case SDL_SCANCODE_RIGHTBRACKET: return kKeyRightBracket;
    case SDL_SCANCODE_GRAVE: return kKeyGraveAccent;
    default: return kKeyOther;
  }
}

}  // namespace

// The key code wins when both tables know the key: on a French layout, the key at the US Q
// position reports SDLK_a and gives kKeyA, not kKeyQ.
int32_t SdlKeyToEngineKey(SDL_Keycode key, SDL_Scancode scancode) {
  const int32_t by_key = KeycodeToEngineKey(key);
  return by_key != kKeyOther ? by_key : ScancodeToEngineKey(scancode);
}

// Alt is tested by key as well as by modifier because the modifier bits may already be clear when
// Alt itself is released. Either Alt bit is enough.
bool IsSdlSystemKey(SDL_Keycode key, uint16_t modifiers) {
  return key == SDLK_LALT || key == SDLK_RALT || key == SDLK_F10 || (modifiers & KMOD_ALT) != 0;
}

}  // namespace velkor
