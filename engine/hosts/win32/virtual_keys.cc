// Windows virtual-key codes to engine key codes.
#include "engine/hosts/win32/virtual_keys.h"

#include <array>

#include "engine/core/keys.h"

namespace velkor {

namespace {

// Indexed by virtual key (0 to 255); built once at compile time.
constexpr std::array<int32_t, 256> BuildVirtualKeyTable() {
  // The array is value-initialised because a constexpr function may not leave it unset before
  // C++20; the next loop replaces the zeros.
  std::array<int32_t, 256> table{};
  // This has to run before the assignments below, so that every slot they leave alone reads as
  // kKeyOther.
  for (int32_t& key : table) key = kKeyOther;
  table[37] = kKeyLeft;    // VK_LEFT
  table[39] = kKeyRight;   // VK_RIGHT
  table[38] = kKeyUp;      // VK_UP
  table[40] = kKeyDown;    // VK_DOWN
  table[8] = kKeyBackspace;
  table[9] = kKeyTab;
  table[13] = kKeyEnter;
  table[36] = kKeyHome;
  table[35] = kKeyEnd;
  table[33] = kKeyPageUp;    // VK_PRIOR
  table[34] = kKeyPageDown;  // VK_NEXT
  // Shift, Control and Alt each have a side-neutral code (16, 17, 18) and separate left and right
  // codes (160 to 165). All nine keep distinct engine keys, so the side is not lost here.
  table[16] = kKeyShift;
  table[160] = kKeyLeftShift;
  table[161] = kKeyRightShift;
  table[17] = kKeyControl;
  table[162] = kKeyLeftControl;
  table[163] = kKeyRightControl;
  table[18] = kKeyAlt;  // VK_MENU
  table[164] = kKeyLeftAlt;
  table[165] = kKeyRightAlt;
  table[27] = kKeyEscape;
  table[32] = kKeySpace;
  table[222] = kKeyApostrophe;  // VK_OEM_7
  table[188] = kKeyComma;       // VK_OEM_COMMA
  table[189] = kKeyMinus;       // VK_OEM_MINUS
  table[190] = kKeyPeriod;      // VK_OEM_PERIOD
  table[191] = kKeySlash;       // VK_OEM_2
  // The range loops need the engine's constants to be consecutive in the same order: 53, the key
  // 5, becomes kKey0 + 5.
  for (int32_t vk = 48; vk <= 57; ++vk) table[vk] = kKey0 + (vk - 48);
  table[186] = kKeySemicolon;  // VK_OEM_1
  table[19] = kKeyPause;
  table[187] = kKeyEquals;  // VK_OEM_PLUS
  table[144] = kKeyNumLock;
  table[145] = kKeyScrollLock;
  table[20] = kKeyCapsLock;  // VK_CAPITAL
  for (int32_t vk = 65; vk <= 90; ++vk) table[vk] = kKeyA + (vk - 65);
  table[219] = kKeyLeftBracket;   // VK_OEM_4
  table[220] = kKeyBackslash;     // VK_OEM_5
  table[221] = kKeyRightBracket;  // VK_OEM_6
  table[192] = kKeyGraveAccent;   // VK_OEM_3
  for (int32_t vk = 112; vk <= 123; ++vk) table[vk] = kKeyF1 + (vk - 112);
  // Numpad digits stay apart from the top-row digits: 101 becomes kKeyNumpad0 + 5, while 53 became
  // kKey0 + 5.
  for (int32_t vk = 96; vk <= 105; ++vk) table[vk] = kKeyNumpad0 + (vk - 96);
  table[111] = kKeyNumpadSlash;     // VK_DIVIDE
  table[106] = kKeyNumpadAsterisk;  // VK_MULTIPLY
  table[109] = kKeyNumpadMinus;     // VK_SUBTRACT
  table[107] = kKeyNumpadPlus;      // VK_ADD
  table[110] = kKeyNumpadPeriod;    // VK_DECIMAL
  table[44] = kKeyPrintScreen;      // VK_SNAPSHOT
  table[45] = kKeyInsert;
  table[46] = kKeyDelete;
  table[223] = kKeyOem8;
  return table;
}

constexpr std::array<int32_t, 256> kVirtualKeyTable = BuildVirtualKeyTable();

}  // namespace

int32_t VirtualKeyToEngineKey(uint32_t virtual_key) {
  // The parameter is unsigned, so one comparison covers both ends: 255 is looked up, 256 gives
  // kKeyOther, and a negative value converted by a caller arrives as a huge one and gives
  // kKeyOther too.
  return virtual_key < kVirtualKeyTable.size() ? kVirtualKeyTable[virtual_key] : kKeyOther;
}

}  // namespace velkor
