// The web host's keys: the same engine key as the Windows host for the same
// physical key, whatever the layout, and which keys the page keeps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/hosts/web/web_keys.h"
#include "engine/hosts/win32/virtual_keys.h"
#include "engine/core/keys.h"

namespace velkor {
namespace {

// One physical key as both hosts see it. No engine key is stored: the Windows mapping of
// virtual_key serves as the expected value for the web mapping of key and code.
struct WebRow {
  uint32_t virtual_key;  // the Windows key on the same physical key (US layout)
  std::string key;       // KeyboardEvent.key on a US layout
  std::string code;      // KeyboardEvent.code
};

// Some rows share a virtual key on purpose: Enter and NumpadEnter are both 13, and the left and
// right Shift, Control and Alt are 16, 17 and 18. Both web codes of such a pair must therefore
// give the same engine key.
TEST(WebKeyTable, SameEngineKeyAsWindowsForTheSameKey) {
  // The key text alone does not identify a row: "/" appears with Slash for 191 and with
  // NumpadDivide for 111.
  std::vector<WebRow> rows = {
      {37, "ArrowLeft", "ArrowLeft"},   {39, "ArrowRight", "ArrowRight"}, {38, "ArrowUp", "ArrowUp"},
      {40, "ArrowDown", "ArrowDown"},   {8, "Backspace", "Backspace"},    {9, "Tab", "Tab"},
      {13, "Enter", "Enter"},           {13, "Enter", "NumpadEnter"},     {36, "Home", "Home"},
      {35, "End", "End"},               {33, "PageUp", "PageUp"},         {34, "PageDown", "PageDown"},
      {16, "Shift", "ShiftLeft"},       {16, "Shift", "ShiftRight"},      {17, "Control", "ControlLeft"},
      {17, "Control", "ControlRight"},  {18, "Alt", "AltLeft"},           {18, "Alt", "AltRight"},
      {27, "Escape", "Escape"},         {32, " ", "Space"},               {222, "'", "Quote"},
      {188, ",", "Comma"},              {189, "-", "Minus"},              {190, ".", "Period"},
      {191, "/", "Slash"},              {186, ";", "Semicolon"},          {19, "Pause", "Pause"},
      {187, "=", "Equal"},              {144, "NumLock", "NumLock"},      {145, "ScrollLock", "ScrollLock"},
      {20, "CapsLock", "CapsLock"},     {219, "[", "BracketLeft"},        {220, "\\", "Backslash"},
      {221, "]", "BracketRight"},       {192, "`", "Backquote"},          {111, "/", "NumpadDivide"},
      {106, "*", "NumpadMultiply"},     {109, "-", "NumpadSubtract"},     {107, "+", "NumpadAdd"},
      {110, ".", "NumpadDecimal"},      {44, "PrintScreen", "PrintScreen"}, {45, "Insert", "Insert"},
      {46, "Delete", "Delete"},
  };
  // Both digit runs are contiguous, so i = 7 gives 55 with "Digit7" and 103 with "Numpad7", each
  // typing "7".
  for (int i = 0; i < 10; ++i) {
    const std::string digit(1, static_cast<char>('0' + i));
    rows.push_back({static_cast<uint32_t>(48 + i), digit, "Digit" + digit});
    rows.push_back({static_cast<uint32_t>(96 + i), digit, "Numpad" + digit});
  }
  // Letters are tried in both cases because Shift changes the key text but not the virtual key: i
  // = 2 pairs 67 and "KeyC" with "c", then with "C".
  for (int i = 0; i < 26; ++i) {
    const std::string upper(1, static_cast<char>('A' + i)), lower(1, static_cast<char>('a' + i));
    rows.push_back({static_cast<uint32_t>(65 + i), lower, "Key" + upper});
    rows.push_back({static_cast<uint32_t>(65 + i), upper, "Key" + upper});  // with Shift
  }
  // Starts at 1 because there is no F0: F1 is 112 and F12 is 123.
  for (int i = 1; i <= 12; ++i) {
    const std::string name = "F" + std::to_string(i);
    rows.push_back({static_cast<uint32_t>(111 + i), name, name});
  }
  for (const WebRow& row : rows) {
    EXPECT_EQ(WebKeyToEngineKey(row.key, row.code), VirtualKeyToEngineKey(row.virtual_key))
        << "key \"" << row.key << "\" code " << row.code;
  }
}

// The expected keys show the order of decision: a Latin letter in the key text comes first, then
// the position named by the code, then kKeyOther. So "x" with the malformed code "Keya" is still
// kKeyX, while "Unidentified" with the same code has nothing left to go by.
TEST(WebKeyTable, LayoutsAndUnknownKeys) {
  const struct {
    const char* key;
    const char* code;
    int32_t engine_key;
  } cases[] = {
      // Russian layout: the typed letter is Cyrillic, the position decides.
      {"ф", "KeyA", kKeyA},
      {"ц", "KeyW", kKeyW},
      {"Ы", "KeyS", kKeyS},
      {"ж", "Semicolon", kKeySemicolon},
      // AZERTY: the typed Latin letter wins, as Windows' virtual keys follow the layout.
      {"a", "KeyQ", kKeyA},
      {"z", "KeyW", kKeyZ},
      {"&", "Digit1", kKey1},
      // Shifted digits and punctuation keep their key.
      {"!", "Digit1", kKey1},
      {":", "Semicolon", kKeySemicolon},
      // Keys the table does not list, and malformed codes.
      {"F13", "F13", kKeyOther},
      {"F0", "F0", kKeyOther},
      {"F01", "F01", kKeyOther},
      {"Meta", "MetaLeft", kKeyOther},
      {"ContextMenu", "ContextMenu", kKeyOther},
      {"Unidentified", "", kKeyOther},
      {"", "", kKeyOther},
      {"€", "", kKeyOther},
      {"x", "Keya", kKeyX},
      {"Unidentified", "Keya", kKeyOther},
      {"Unidentified", "KeyAB", kKeyOther},
      {"Unidentified", "Digit", kKeyOther},
      {"Unidentified", "Numpad10", kKeyOther},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WebKeyToEngineKey(c.key, c.code), c.engine_key) << "key \"" << c.key << "\" code " << c.code;
  }
}

// Either Alt key and F10 count with the flag off; with it on, ordinary keys such as KeyA and Enter
// count too.
TEST(WebKeyTable, SystemKeysAreThoseWindowsDrops) {
  EXPECT_TRUE(IsWebSystemKey("AltLeft", false));
  EXPECT_TRUE(IsWebSystemKey("AltRight", false));
  EXPECT_TRUE(IsWebSystemKey("F10", false));
  EXPECT_TRUE(IsWebSystemKey("KeyA", true));
  EXPECT_TRUE(IsWebSystemKey("Enter", true));
  EXPECT_FALSE(IsWebSystemKey("KeyA", false));
  // F4 shows that F10 is not matched merely for being a function key.
  EXPECT_FALSE(IsWebSystemKey("F4", false));
}

// Length in bytes does not decide: a four-byte emoji is typed, "ab" is not. Control characters are
// refused although they are single code points, and so is broken UTF-8: a lead byte with no trail,
// a trail byte alone, and a lead followed by "(".
TEST(WebKeyTable, TypedCharactersAreOneCodePoint) {
  const struct {
    const char* key;
    bool typed;
  } cases[] = {
      {"a", true},      {" ", true},         {"Ж", true},    {"€", true},    {"\xF0\x9F\x98\x80", true},
      {"Enter", false}, {"ArrowUp", false},  {"", false},    {"ab", false},  {"\x1B", false},
      {"\x7F", false},  {"\t", false},       {"\xC3", false}, {"\x80", false}, {"\xC3\x28", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsTypedCharacter(c.key), c.typed) << "key \"" << c.key << "\"";
}

TEST(WebKeyTable, OnlyKeysThatScrollOrActivateLoseTheirDefault) {
  for (const char* code : {"ArrowLeft", "ArrowRight", "ArrowUp", "ArrowDown", "Space", "Enter", "NumpadEnter",
                           "Backspace"}) {
    EXPECT_TRUE(IsWebKeyDefaultPrevented(code)) << code;
  }
  // Browsers give several of these a use of their own, such as moving the focus with Tab or
  // reloading with F5, so the page must let them through.
  for (const char* code : {"Tab", "F5", "F11", "KeyW", "Escape", "ControlLeft"}) {
    EXPECT_FALSE(IsWebKeyDefaultPrevented(code)) << code;
  }
}

}  // namespace
}  // namespace velkor
