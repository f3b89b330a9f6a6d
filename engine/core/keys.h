// Engine key codes: the 388 slots of the key table. Every host maps its
// platform's keys onto these, so the game cannot tell the hosts apart.
#pragma once

#include <cstdint>

namespace velkor {

enum KeyCode : int32_t {
  kKeyOther = 1,
  kKeyLeft = 4,
  kKeyRight = 5,
  kKeyUp = 6,
  kKeyDown = 7,
  kKeyBackspace = 8,
  kKeyTab = 9,
  kKeyEnter = 13,
  kKeyHome = 14,
  kKeyEnd = 15,
  kKeyPageUp = 16,
  kKeyPageDown = 17,
  kKeyShift = 18,
  kKeyLeftShift = 19,
  kKeyRightShift = 20,
  kKeyControl = 21,
  kKeyLeftControl = 22,
  kKeyRightControl = 23,
  kKeyAlt = 24,
  kKeyLeftAlt = 25,
  kKeyRightAlt = 26,
  kKeyEscape = 27,
  kKeySpace = 32,
  kKeyApostrophe = 39,
  kKeyComma = 44,
  kKeyMinus = 45,
  kKeyPeriod = 46,
  kKeySlash = 47,
  kKey0 = 48, kKey1, kKey2, kKey3, kKey4, kKey5, kKey6, kKey7, kKey8, kKey9,
  kKeySemicolon = 59,
  kKeyPause = 60,
  kKeyEquals = 61,
  kKeyNumLock = 62,
  kKeyScrollLock = 63,
  kKeyCapsLock = 64,
  kKeyA = 65, kKeyB, kKeyC, kKeyD, kKeyE, kKeyF, kKeyG, kKeyH, kKeyI, kKeyJ,
  kKeyK, kKeyL, kKeyM, kKeyN, kKeyO, kKeyP, kKeyQ, kKeyR, kKeyS, kKeyT,
  kKeyU, kKeyV, kKeyW, kKeyX, kKeyY, kKeyZ,
  kKeyLeftBracket = 91,
  kKeyBackslash = 92,
  kKeyRightBracket = 93,
  kKeyGraveAccent = 96,
  kKeyF1 = 97, kKeyF2, kKeyF3, kKeyF4, kKeyF5, kKeyF6, kKeyF7, kKeyF8,
  kKeyF9, kKeyF10, kKeyF11, kKeyF12,
  kKeyNumpad0 = 109, kKeyNumpad1, kKeyNumpad2, kKeyNumpad3, kKeyNumpad4,
  kKeyNumpad5, kKeyNumpad6, kKeyNumpad7, kKeyNumpad8, kKeyNumpad9,
  kKeyNumpadSlash = 119,
  kKeyNumpadAsterisk = 120,
  kKeyNumpadMinus = 121,
  kKeyNumpadPlus = 122,
  kKeyNumpadPeriod = 123,
  kKeyPrintScreen = 125,
  kKeyInsert = 126,
  kKeyDelete = 127,
  kKeyOem8 = 245,
  kKeyMouseLeft = 257,
  kKeyMouseRight = 258,
  kKeyMouseMiddle = 259,
  kKeyControllerButton = 260,  // + 32 x controller + button
  kKeyCount = 388,             // no key: mouse moves and wheel events
};

}  // namespace velkor
