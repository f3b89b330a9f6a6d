// The Windows virtual-key table, row by row, and the SDL mapping that must
// give the same engine key for the same physical key.
#include <SDL_keyboard.h>
#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "engine/hosts/sdl2/sdl_keys.h"
#include "engine/hosts/win32/virtual_keys.h"
#include "engine/core/keys.h"

namespace velkor {
namespace {

// An expected pair: the Windows code goes in unsigned, the engine key comes out signed, so the
// rows built from loop counters below need a cast inside their braces.
struct KeyRow {
  uint32_t virtual_key;
  int32_t key;
};

// Every row of the engine's key table that a virtual key produces.
std::vector<KeyRow> WindowsRows() {
  // Codes without a regular offset are written out here; the loops below append the regular runs.
  // Shift, Control and Alt each have three rows, one generic and one per side (16, 160 and 161 for
  // Shift), and each row expects its own engine key.
  std::vector<KeyRow> rows = {
      {37, kKeyLeft},       {39, kKeyRight},         {38, kKeyUp},           {40, kKeyDown},
      {8, kKeyBackspace},   {9, kKeyTab},            {13, kKeyEnter},        {36, kKeyHome},
      {35, kKeyEnd},        {33, kKeyPageUp},        {34, kKeyPageDown},     {16, kKeyShift},
      {160, kKeyLeftShift}, {161, kKeyRightShift},   {17, kKeyControl},      {162, kKeyLeftControl},
      {163, kKeyRightControl}, {18, kKeyAlt},        {164, kKeyLeftAlt},     {165, kKeyRightAlt},
      {27, kKeyEscape},     {32, kKeySpace},         {222, kKeyApostrophe},  {188, kKeyComma},
      {189, kKeyMinus},     {190, kKeyPeriod},       {191, kKeySlash},       {186, kKeySemicolon},
      {19, kKeyPause},      {187, kKeyEquals},       {144, kKeyNumLock},     {145, kKeyScrollLock},
      {20, kKeyCapsLock},   {219, kKeyLeftBracket},  {220, kKeyBackslash},   {221, kKeyRightBracket},
      {192, kKeyGraveAccent}, {111, kKeyNumpadSlash}, {106, kKeyNumpadAsterisk},
      {109, kKeyNumpadMinus}, {107, kKeyNumpadPlus}, {110, kKeyNumpadPeriod}, {44, kKeyPrintScreen},
      {45, kKeyInsert},     {46, kKeyDelete},        {223, kKeyOem8},
  };
  // Digits and letters keep their number: 48 stays 48 and 65 stays 65.
  for (uint32_t vk = 48; vk <= 57; ++vk) rows.push_back({vk, static_cast<int32_t>(vk)});
  for (uint32_t vk = 65; vk <= 90; ++vk) rows.push_back({vk, static_cast<int32_t>(vk)});
  // Function keys move down by 15, so 112 (F1) becomes 97 and 123 (F12) becomes 108.
  for (uint32_t vk = 112; vk <= 123; ++vk) rows.push_back({vk, static_cast<int32_t>(vk - 15)});
  // Numpad digits move up by 13, so 96 becomes 109 and 105 becomes 118, directly after the
  // function keys and without overlapping them.
  for (uint32_t vk = 96; vk <= 105; ++vk) rows.push_back({vk, static_cast<int32_t>(vk + 13)});
  return rows;
}

// Works in two passes: the listed rows must give their exact key, then the codes below 300 that no
// row claimed must give kKeyOther. A new mapping therefore needs a row in WindowsRows, or the
// second pass fails.
TEST(VirtualKeyTable, EveryListedRowAndOtherwiseOther) {
  const std::vector<KeyRow> rows = WindowsRows();
  std::set<uint32_t> listed;
  for (const KeyRow& row : rows) {
    EXPECT_EQ(VirtualKeyToEngineKey(row.virtual_key), row.key) << "virtual key " << row.virtual_key;
    listed.insert(row.virtual_key);
  }
  // A set ignores a repeated insert, so one duplicate row leaves it one smaller than the list. The
  // assertion then ends the test before the sweep.
  ASSERT_EQ(listed.size(), rows.size()) << "a virtual key is listed twice";
  // Virtual-key codes fit in a byte, so going on to 299 also tries values past 255.
  for (uint32_t vk = 0; vk < 300; ++vk) {
    if (listed.count(vk) == 0) {
      EXPECT_EQ(VirtualKeyToEngineKey(vk), kKeyOther) << "virtual key " << vk;
    }
  }
  // The sweep reaches 108 too, but this line still holds if someone adds a row for it above.
  EXPECT_EQ(VirtualKeyToEngineKey(108), kKeyOther);  // VK_SEPARATOR
  // The largest unsigned value would be -1 if taken as signed, so this covers both ends of a range
  // check.
  EXPECT_EQ(VirtualKeyToEngineKey(0xFFFFFFFFu), kKeyOther);
}

// Holds no expected engine key: that is looked up from virtual_key when the rows are compared. The
// key code follows the keyboard layout, while the scancode names the physical position.
struct SdlRow {
  uint32_t virtual_key;  // the Windows key on the same physical key (US layout)
  SDL_Keycode keycode;
  SDL_Scancode scancode;
};

// The SDL host gives what the Windows host gives for the same key. Windows'
// key messages carry the generic modifiers only (VK_SHIFT, not VK_LSHIFT).
TEST(SdlKeyTable, SameEngineKeyAsWindowsForTheSameKey) {
  // A virtual key may repeat here, unlike in WindowsRows: both Enter keys map to 13 and both Shift
  // keys to 16.
  std::vector<SdlRow> rows = {
      {37, SDLK_LEFT, SDL_SCANCODE_LEFT},         {39, SDLK_RIGHT, SDL_SCANCODE_RIGHT},
      {38, SDLK_UP, SDL_SCANCODE_UP},             {40, SDLK_DOWN, SDL_SCANCODE_DOWN},
      {8, SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE}, {9, SDLK_TAB, SDL_SCANCODE_TAB},
      {13, SDLK_RETURN, SDL_SCANCODE_RETURN},     {13, SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER},
      {36, SDLK_HOME, SDL_SCANCODE_HOME},         {35, SDLK_END, SDL_SCANCODE_END},
      {33, SDLK_PAGEUP, SDL_SCANCODE_PAGEUP},     {34, SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN},
      {16, SDLK_LSHIFT, SDL_SCANCODE_LSHIFT},     {16, SDLK_RSHIFT, SDL_SCANCODE_RSHIFT},
      {17, SDLK_LCTRL, SDL_SCANCODE_LCTRL},       {17, SDLK_RCTRL, SDL_SCANCODE_RCTRL},
      {18, SDLK_LALT, SDL_SCANCODE_LALT},         {18, SDLK_RALT, SDL_SCANCODE_RALT},
      {27, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE},     {32, SDLK_SPACE, SDL_SCANCODE_SPACE},
      {222, SDLK_QUOTE, SDL_SCANCODE_APOSTROPHE}, {188, SDLK_COMMA, SDL_SCANCODE_COMMA},
      {189, SDLK_MINUS, SDL_SCANCODE_MINUS},      {190, SDLK_PERIOD, SDL_SCANCODE_PERIOD},
      {191, SDLK_SLASH, SDL_SCANCODE_SLASH},      {186, SDLK_SEMICOLON, SDL_SCANCODE_SEMICOLON},
      {19, SDLK_PAUSE, SDL_SCANCODE_PAUSE},       {187, SDLK_EQUALS, SDL_SCANCODE_EQUALS},
      {144, SDLK_NUMLOCKCLEAR, SDL_SCANCODE_NUMLOCKCLEAR},
      {145, SDLK_SCROLLLOCK, SDL_SCANCODE_SCROLLLOCK},
      {20, SDLK_CAPSLOCK, SDL_SCANCODE_CAPSLOCK}, {219, SDLK_LEFTBRACKET, SDL_SCANCODE_LEFTBRACKET},
      {220, SDLK_BACKSLASH, SDL_SCANCODE_BACKSLASH},
      {221, SDLK_RIGHTBRACKET, SDL_SCANCODE_RIGHTBRACKET},
      {192, SDLK_BACKQUOTE, SDL_SCANCODE_GRAVE},  {111, SDLK_KP_DIVIDE, SDL_SCANCODE_KP_DIVIDE},
      {106, SDLK_KP_MULTIPLY, SDL_SCANCODE_KP_MULTIPLY},
      {109, SDLK_KP_MINUS, SDL_SCANCODE_KP_MINUS}, {107, SDLK_KP_PLUS, SDL_SCANCODE_KP_PLUS},
      {110, SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD},
      {44, SDLK_PRINTSCREEN, SDL_SCANCODE_PRINTSCREEN},
      {45, SDLK_INSERT, SDL_SCANCODE_INSERT},     {46, SDLK_DELETE, SDL_SCANCODE_DELETE},
      {96, SDLK_KP_0, SDL_SCANCODE_KP_0},
      {48, SDLK_0, SDL_SCANCODE_0},
  };
  // SDL numbers its scancodes from 1 to 9 and then 0, while Windows puts 0 first. The two zeros
  // are therefore listed by hand above, and this loop pairs 49 to 57 and 97 to 105 with the digits
  // 1 to 9.
  for (int i = 0; i < 9; ++i) {
    rows.push_back({static_cast<uint32_t>(49 + i), SDLK_1 + i,
                    static_cast<SDL_Scancode>(SDL_SCANCODE_1 + i)});
    rows.push_back({static_cast<uint32_t>(97 + i), SDLK_KP_1 + i,
                    static_cast<SDL_Scancode>(SDL_SCANCODE_KP_1 + i)});
  }
  // SDL letter key codes are lower-case characters and virtual keys are upper-case ones, so i = 25
  // pairs 90 with the key code 122.
  for (int i = 0; i < 26; ++i) {
    rows.push_back({static_cast<uint32_t>(65 + i), SDLK_a + i,
                    static_cast<SDL_Scancode>(SDL_SCANCODE_A + i)});
  }
  // Stops at F12 because SDL's scancodes for F13 onwards do not follow on from F12.
  for (int i = 0; i < 12; ++i) {
    rows.push_back({static_cast<uint32_t>(112 + i), SDLK_F1 + i,
                    static_cast<SDL_Scancode>(SDL_SCANCODE_F1 + i)});
  }
  // VirtualKeyTable checks the Windows side against fixed keys, so agreement here ties the SDL
  // side to those same keys.
  for (const SdlRow& row : rows) {
    EXPECT_EQ(SdlKeyToEngineKey(row.keycode, row.scancode), VirtualKeyToEngineKey(row.virtual_key))
        << "SDL key " << SDL_GetKeyName(row.keycode);
  }
}

// Here key code and scancode disagree or are both unlisted, so the expected keys are written out.
// A key code the table knows takes precedence, and the position serves as the fallback.
TEST(SdlKeyTable, LayoutsAndUnknownKeys) {
  const struct {
    SDL_Keycode keycode;
    SDL_Scancode scancode;
    int32_t key;
  } cases[] = {
      // Russian layout: the key code is Cyrillic, the position decides.
      {0x444 /* ф */, SDL_SCANCODE_A, kKeyA},
      {0x446 /* ц */, SDL_SCANCODE_W, kKeyW},
      {0x44B /* ы */, SDL_SCANCODE_S, kKeyS},
      {0x432 /* в */, SDL_SCANCODE_D, kKeyD},
      {0x436 /* ж */, SDL_SCANCODE_SEMICOLON, kKeySemicolon},
      // AZERTY: the key code wins, as Windows' virtual keys follow the layout.
      {SDLK_a, SDL_SCANCODE_Q, kKeyA},
      {SDLK_z, SDL_SCANCODE_W, kKeyZ},
      // Keys the table does not list.
      {SDLK_F13, SDL_SCANCODE_F13, kKeyOther},
      {SDLK_MENU, SDL_SCANCODE_MENU, kKeyOther},
      {SDLK_LGUI, SDL_SCANCODE_LGUI, kKeyOther},
      {SDLK_UNKNOWN, SDL_SCANCODE_UNKNOWN, kKeyOther},
      {0x20AC /* € */, SDL_SCANCODE_UNKNOWN, kKeyOther},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SdlKeyToEngineKey(c.keycode, c.scancode), c.key) << "key code " << c.keycode;
  }
}

// Windows reports Alt, F10 and keys pressed with Alt held as system key messages, apart from
// ordinary key presses.
TEST(SdlKeyTable, SystemKeysAreThoseWindowsDrops) {
  // No modifier is set in these three calls, so Alt and F10 must be recognised by key code alone.
  EXPECT_TRUE(IsSdlSystemKey(SDLK_LALT, KMOD_NONE));
  EXPECT_TRUE(IsSdlSystemKey(SDLK_RALT, KMOD_NONE));
  EXPECT_TRUE(IsSdlSystemKey(SDLK_F10, KMOD_NONE));
  // Either Alt turns another key into a system key.
  EXPECT_TRUE(IsSdlSystemKey(SDLK_a, KMOD_LALT));
  EXPECT_TRUE(IsSdlSystemKey(SDLK_F4, KMOD_RALT));
  EXPECT_FALSE(IsSdlSystemKey(SDLK_a, KMOD_NONE));
  // Shift and Control do not count, even together.
  EXPECT_FALSE(IsSdlSystemKey(SDLK_a, KMOD_LSHIFT | KMOD_LCTRL));
  // Unlike F10, F4 is a system key only while Alt is held.
  EXPECT_FALSE(IsSdlSystemKey(SDLK_F4, KMOD_NONE));
}

}  // namespace
}  // namespace velkor
