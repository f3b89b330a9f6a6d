// Window input turned into engine events: keys, characters, the mouse
// formula and the window-size follow-up.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/hosts/common/ansi_characters.h"
#include "engine/hosts/common/window_input.h"
#include "engine/hosts/common/window_size.h"
#include "engine/core/keys.h"
#include "support/test_host.h"

namespace velkor {
namespace {

bool AllZero(const InputEvent& event) {
  for (int32_t value : event.key_snapshot) {
    if (value != 0) return false;
  }
  return event.backbuffer_x == 0 && event.backbuffer_y == 0 && event.controller == 0 &&
         event.controller_axes[0] == 0 && event.controller_values[1] == 0;
}

TEST(WindowInput, MouseFormulaAtTheCorners) {
  const int32_t w = 1920, h = 1080;
  NormalisedPoint p = NormaliseWindowPoint(0, h - 1, w, h);  // left edge, bottom row
  EXPECT_FLOAT_EQ(p.x, 0.0f);
  EXPECT_FLOAT_EQ(p.y, 1.0f / (h - 1));
  p = NormaliseWindowPoint(w - 1, 0, w, h);  // right edge, top row
  EXPECT_FLOAT_EQ(p.x, 1.0f);
  EXPECT_FLOAT_EQ(p.y, static_cast<float>(h) / (h - 1));
}

TEST(WindowInput, PackedCoordinatesAreSigned) {
  // A wheel message far left of a second monitor: x = -5, y = 300.
  const int64_t lparam = (int64_t{300} << 16) | 0xFFFB;
  EXPECT_EQ(LowSigned16(lparam), -5);
  EXPECT_EQ(HighSigned16(lparam), 300);
  // WM_MOUSEWHEEL's wParam: one notch towards the user in the high word.
  EXPECT_EQ(HighSigned16(int64_t{0xFF880000}), -120);
  EXPECT_EQ(HighSigned16(int64_t{120} << 16), 120);
}

TEST(WindowInput, MouseEventsCarryTheirFields) {
  InputEvent move = MakeMouseEvent(kKeyCount, 0, 99, false, 200, 100);
  EXPECT_EQ(move.type, kInputMouse);
  EXPECT_EQ(move.key, kKeyCount);
  EXPECT_EQ(move.key_state, kKeyStateUp);
  EXPECT_FLOAT_EQ(move.x, 0.0f);
  EXPECT_FLOAT_EQ(move.y, 1.0f / 99);
  EXPECT_TRUE(AllZero(move));

  InputEvent press = MakeMouseEvent(kKeyMouseLeft, 199, 0, true, 200, 100);
  EXPECT_EQ(press.key, kKeyMouseLeft);
  EXPECT_EQ(press.key_state, kKeyStateDown);
  EXPECT_FLOAT_EQ(press.x, 1.0f);

  InputEvent wheel = MakeMouseWheelEvent(100, 50, -240, 200, 100);
  EXPECT_EQ(wheel.type, kInputMouse);
  EXPECT_EQ(wheel.key, kKeyCount);
  EXPECT_EQ(wheel.key_state, kKeyStateNone);
  EXPECT_EQ(wheel.wheel, -240);
  EXPECT_FLOAT_EQ(wheel.x, 100.0f / 199);
  EXPECT_FLOAT_EQ(wheel.y, 50.0f / 99);
}

// Win32 gives a wheel's point in screen pixels: it lands where the same point
// in client pixels would, wherever the client area lies on the screen.
TEST(WindowInput, WheelAtAScreenPointIsPlacedInTheClientArea) {
  const struct {
    int32_t screen_x, screen_y, origin_x, origin_y, client_x, client_y;
  } cases[] = {
      {100, 50, 0, 0, 100, 50},       // a window at the screen's corner
      {400, 250, 300, 200, 100, 50},  // a window moved in
      {300, 299, 300, 200, 0, 99},    // its bottom-left pixel
      {250, 150, 300, 200, -50, -50}, // outside it, above and left
      {-1700, 80, -1920, 0, 220, 80}, // on a monitor left of the main one
  };
  for (const auto& c : cases) {
    const InputEvent at_screen =
        MakeMouseWheelEventAtScreenPoint(c.screen_x, c.screen_y, c.origin_x, c.origin_y, 120, 200, 100);
    const InputEvent in_client = MakeMouseWheelEvent(c.client_x, c.client_y, 120, 200, 100);
    EXPECT_FLOAT_EQ(at_screen.x, in_client.x) << c.screen_x << "," << c.screen_y;
    EXPECT_FLOAT_EQ(at_screen.y, in_client.y) << c.screen_x << "," << c.screen_y;
    EXPECT_EQ(at_screen.wheel, 120);
  }
}

// An ANSI window's characters come a byte at a time; in a double-byte code
// page a lead byte waits for its trail, whatever the trail's own value.
TEST(WindowInput, AnsiCharacterBytesAreHandedOnWholeCharacters) {
  AnsiCharacterBytes bytes;
  char out[2] = {};
  // A single-byte code page: Ж in cp1251 is the one byte 0xC6.
  ASSERT_EQ(bytes.Take(0xC6, false, out), 1);
  EXPECT_EQ(static_cast<uint8_t>(out[0]), 0xC6);
  // A double-byte one: lead 0x82, then a trail that is itself a lead value.
  EXPECT_EQ(bytes.Take(0x82, true, out), 0);
  ASSERT_EQ(bytes.Take(0x81, true, out), 2);
  EXPECT_EQ(static_cast<uint8_t>(out[0]), 0x82);
  EXPECT_EQ(static_cast<uint8_t>(out[1]), 0x81);
  ASSERT_EQ(bytes.Take('a', false, out), 1);
  EXPECT_EQ(out[0], 'a');
}

TEST(WindowInputDeathTest, ZeroStoredSizeIsFatalWidthFirst) {
  const struct {
    int32_t width, height;
    bool wheel;
    const char* text;
  } cases[] = {
      {0, 0, false, "Could not obtain window width in OnMouse"},
      {0, 100, false, "Could not obtain window width in OnMouse"},
      {200, 0, false, "Could not obtain window height in OnMouse"},
      {0, 0, true, "Could not obtain window width in OnMouseWheel"},
      {200, 0, true, "Could not obtain window height in OnMouseWheel"},
  };
  test::ClearFatalMessages();
  for (const auto& c : cases) {
    EXPECT_EXIT(
        {
          if (c.wheel) {
            MakeMouseWheelEvent(1, 1, 120, c.width, c.height);
          } else {
            MakeMouseEvent(kKeyCount, 1, 1, false, c.width, c.height);
          }
        },
        testing::ExitedWithCode(1), c.text);
  }
}

TEST(WindowInput, KeyEvents) {
  InputEvent down = MakeKeyEvent(kKeyA, true);
  EXPECT_EQ(down.type, kInputKey);
  EXPECT_EQ(down.key, kKeyA);
  EXPECT_EQ(down.key_state, kKeyStateDown);
  EXPECT_EQ(down.text[0], 0);
  EXPECT_TRUE(AllZero(down));
  EXPECT_EQ(MakeKeyEvent(kKeyA, false).key_state, kKeyStateUp);
}

TEST(WindowInput, CharacterEvents) {
  // Enter, Escape, Backspace and line feed come with their key event only;
  // Tab gives both.
  for (uint32_t unit : {8u, 10u, 13u, 27u}) EXPECT_TRUE(IsIgnoredCharacter(unit)) << unit;
  for (uint32_t unit : {9u, 32u, 65u, 0x416u}) EXPECT_FALSE(IsIgnoredCharacter(unit)) << unit;

  const struct {
    char16_t unit;
    const char* utf8;
  } cases[] = {
      {u'a', "a"},
      {u'\t', "\t"},
      {u'\u0416', "\xD0\x96"},      // Ж
      {u'\u20AC', "\xE2\x82\xAC"},  // €
      {0xD83D, ""},                 // a lone surrogate is dropped
  };
  for (const auto& c : cases) {
    const InputEvent event = MakeCharacterEvent(c.unit);
    EXPECT_EQ(event.type, kInputKey);
    EXPECT_EQ(event.key, kKeyOther);
    EXPECT_EQ(event.key_state, kKeyStateDown);
    EXPECT_STREQ(event.text, c.utf8) << static_cast<int>(c.unit);
    EXPECT_TRUE(AllZero(event));
  }
}

TEST(WindowInput, TextEventsKeepWholeSequences) {
  EXPECT_STREQ(MakeTextEvent("\xD0\x96").text, "\xD0\x96");
  // Eight two-byte letters are 16 bytes: only seven fit before the NUL.
  std::string long_text;
  for (int i = 0; i < 8; ++i) long_text += "\xD0\x96";
  const InputEvent event = MakeTextEvent(long_text.c_str());
  EXPECT_EQ(std::strlen(event.text), 14u);
  EXPECT_EQ(event.text[15], 0);
  EXPECT_STREQ(MakeTextEvent("0123456789abcdefgh").text, "0123456789abcde");
}

TEST(WindowInput, WindowSizeFollowUp) {
  const struct {
    int32_t client_width, client_height, stored_width, stored_height;
    bool follow;
  } cases[] = {
      {1920, 1080, 1920, 1080, false},
      {1904, 1001, 1920, 1080, true},
      {1920, 1000, 1920, 1080, true},
      {800, 1080, 1920, 1080, true},
      // A minimised window has an empty client area: keep the last real size,
      // or the next mouse message would find a zero size.
      {0, 0, 1920, 1080, false},
      {0, 500, 1920, 1080, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ShouldFollowWindowSize(c.client_width, c.client_height, c.stored_width,
                                     c.stored_height),
              c.follow)
        << c.client_width << " x " << c.client_height;
  }
}

// The follow-up fits the surface first and stores the size after it, and
// leaves both alone when nothing changed or the window is minimised.
TEST(WindowSize, FollowFitsTheSurfaceThenStoresTheSize) {
  StoreWindowSize(1920, 1080);
  int fits = 0;
  int32_t stored_during_fit = 0;
  auto fit = [&] {
    ++fits;
    stored_during_fit = StoredWindowWidth();
  };
  EXPECT_TRUE(FollowWindowSize(1280, 720, fit));
  EXPECT_EQ(fits, 1);
  EXPECT_EQ(stored_during_fit, 1920);
  EXPECT_EQ(StoredWindowWidth(), 1280);
  EXPECT_EQ(StoredWindowHeight(), 720);
  EXPECT_FALSE(FollowWindowSize(1280, 720, fit));
  EXPECT_FALSE(FollowWindowSize(0, 500, fit));
  EXPECT_EQ(fits, 1);
  EXPECT_EQ(StoredWindowWidth(), 1280);
  EXPECT_EQ(StoredWindowHeight(), 720);
}

}  // namespace
}  // namespace velkor
