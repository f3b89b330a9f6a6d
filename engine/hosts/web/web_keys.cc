// Browser key names to engine key codes.
#include "engine/hosts/web/web_keys.h"

#include "engine/core/keys.h"
#include "engine/formats/utf8.h"

namespace velkor {

namespace {

struct NamedKey {
  std::string_view code;
  int32_t key;
};

// DOM `code` names: the same physical keys as the Windows virtual-key and SDL
// tables.
constexpr NamedKey kNamedKeys[] = {
    {"ArrowLeft", kKeyLeft},         {"ArrowRight", kKeyRight},
    {"ArrowUp", kKeyUp},             {"ArrowDown", kKeyDown},
    {"Backspace", kKeyBackspace},    {"Tab", kKeyTab},
    {"Enter", kKeyEnter},            {"NumpadEnter", kKeyEnter},
    {"Home", kKeyHome},              {"End", kKeyEnd},
    {"PageUp", kKeyPageUp},          {"PageDown", kKeyPageDown},
    {"ShiftLeft", kKeyShift},        {"ShiftRight", kKeyShift},
    {"ControlLeft", kKeyControl},    {"ControlRight", kKeyControl},
    {"AltLeft", kKeyAlt},            {"AltRight", kKeyAlt},
    {"Escape", kKeyEscape},          {"Space", kKeySpace},
    {"Quote", kKeyApostrophe},       {"Comma", kKeyComma},
    {"Minus", kKeyMinus},            {"Period", kKeyPeriod},
    {"Slash", kKeySlash},            {"Semicolon", kKeySemicolon},
    {"Pause", kKeyPause},            {"Equal", kKeyEquals},
    {"NumLock", kKeyNumLock},        {"ScrollLock", kKeyScrollLock},
    {"CapsLock", kKeyCapsLock},      {"BracketLeft", kKeyLeftBracket},
    {"Backslash", kKeyBackslash},    {"BracketRight", kKeyRightBracket},
    {"Backquote", kKeyGraveAccent},  {"NumpadDivide", kKeyNumpadSlash},
    {"NumpadMultiply", kKeyNumpadAsterisk}, {"NumpadSubtract", kKeyNumpadMinus},
    {"NumpadAdd", kKeyNumpadPlus},   {"NumpadDecimal", kKeyNumpadPeriod},
    {"PrintScreen", kKeyPrintScreen}, {"Insert", kKeyInsert},
    {"Delete", kKeyDelete},
};

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Needs an ASCII letter and consecutive engine codes from kKeyA. Setting bit 0x20 folds upper case
// to lower: 'Q' (0x51) becomes 'q' (0x71), giving kKeyA + 16.
int32_t LetterKey(char c) { return kKeyA + ((c | 0x20) - 'a'); }

// "KeyA", "Digit7", "F11", "Numpad3": a prefix and a number or letter.
int32_t CodeWithSuffix(std::string_view code) {
  // Reached when the key typed no ASCII letter, as on a Cyrillic layout; the physical position
  // then names the letter.
  if (code.size() == 4 && code.substr(0, 3) == "Key" && IsAsciiLetter(code[3]) && code[3] <= 'Z') {
    return LetterKey(code[3]);
  }
  if (code.size() == 6 && code.substr(0, 5) == "Digit" && code[5] >= '0' && code[5] <= '9') {
    return kKey0 + (code[5] - '0');
  }
  if (code.size() == 7 && code.substr(0, 6) == "Numpad" && code[6] >= '0' && code[6] <= '9') {
    return kKeyNumpad0 + (code[6] - '0');
  }
  if ((code.size() == 2 || code.size() == 3) && code[0] == 'F') {
    int number = 0;
    for (char c : code.substr(1)) {
      // "Fn" has the right length and first letter too, and leaves here at its 'n'.
      if (c < '0' || c > '9') return kKeyOther;
      number = number * 10 + (c - '0');
    }
    // The first-digit test refuses "F01", which would otherwise count as 1. "F11" gives kKeyF1 +
    // 10, while "F13" falls through to kKeyOther.
    if (code[1] != '0' && number >= 1 && number <= 12) return kKeyF1 + (number - 1);
  }
  return kKeyOther;
}

}  // namespace

// Letters follow the layout and other keys their position: on a French keyboard the key with code
// "KeyQ" types "a" and gives the A key, while "Digit1" gives kKey0 + 1 whatever it types.
int32_t WebKeyToEngineKey(std::string_view key, std::string_view code) {
  if (key.size() == 1 && IsAsciiLetter(key[0])) return LetterKey(key[0]);
  for (const NamedKey& named : kNamedKeys) {
    if (named.code == code) return named.key;
  }
  return CodeWithSuffix(code);
}

// The Alt codes are named besides alt_held because the browser reports altKey as false when the
// last Alt key is released.
bool IsWebSystemKey(std::string_view code, bool alt_held) {
  return alt_held || code == "AltLeft" || code == "AltRight" || code == "F10";
}

bool IsTypedCharacter(std::string_view key) {
  if (key.empty()) return false;
  const auto lead = static_cast<unsigned char>(key[0]);
  const auto length = static_cast<size_t>(Utf8SequenceLength(lead));
  // The DOM gives either the typed character or a name such as "Enter", so exactly one UTF-8
  // sequence is accepted. "F1" fails: its lead byte announces one byte, but there are two.
  if (length == 0 || key.size() != length) return false;
  for (size_t i = 1; i < length; ++i) {
    if (!IsUtf8Continuation(static_cast<unsigned char>(key[i]))) return false;
  }
  // Among single bytes, control codes and DEL (0x7F) are refused; a longer sequence such as the
  // two-byte "é" passes.
  return length > 1 || (lead >= 0x20 && lead != 0x7F);
}

// OnKey returns EM_TRUE for these, which keeps the arrows and Space from scrolling the page. Keys
// not listed, Tab among them, keep their browser action even though the engine gets their events.
bool IsWebKeyDefaultPrevented(std::string_view code) {
  return code == "ArrowLeft" || code == "ArrowRight" || code == "ArrowUp" || code == "ArrowDown" ||
         code == "Space" || code == "Enter" || code == "NumpadEnter" || code == "Backspace";
}

}  // namespace velkor
