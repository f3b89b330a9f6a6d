/*
 * Drives the input layer one frame at a time and checks what a game would read afterwards. Events
 * are queued, then UpdateInputFrame applies them in order to the key table, the mouse and the
 * controllers, and lists them for that frame. This state outlives a test, so the fixture resets it
 * before each one. The last two tests need no frame: they cover the UTF-16 to UTF-8 conversion and
 * the stored program arguments.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/present/screen.h"
#include "engine/gl/gl_null.h"
#include "engine/gl/gl_state.h"
#include "engine/core/input.h"
#include "support/test_host.h"

namespace velkor {
namespace {

InputEvent KeyEvent(int32_t key, int32_t state) {
  InputEvent event;
  event.type = kInputKey;
  event.key = key;
  event.key_state = state;
  return event;
}

// x and y are fractions of the window, with y counted from the bottom. A key of kKeyCount stands
// for no button, as in a plain move or a wheel turn.
InputEvent MouseEvent(int32_t key, int32_t state, float x, float y, int32_t wheel = 0) {
  InputEvent event;
  event.type = kInputMouse;
  event.key = key;
  event.key_state = state;
  event.x = x;
  event.y = y;
  event.wheel = wheel;
  return event;
}

// The list names the buttons held, not those that changed. Each controller has 32 slots, so button
// 5 of controller 1 lands at kKeyControllerButton + 37.
InputEvent ControllerEvent(int32_t controller, std::initializer_list<int> buttons_down) {
  InputEvent event;
  event.type = kInputController;
  event.controller = controller;
  event.controller_axes[0] = 0.5f;
  event.controller_values[1] = -1.f;
  for (int button : buttons_down) event.key_snapshot[kKeyControllerButton + 32 * controller + button] = 1;
  return event;
}

class Input : public ::testing::Test {
 protected:
  void SetUp() override {
    test::ResetTestHost();
    UseNullGl();
    ResetGlCaches();
    engine_ = CurrentEngine();
    InitEngine(engine_, 1920, 1080);
    ResetKeyTable();
    UpdateInputFrame();  // drains whatever an earlier test left
    // Comes after the drain, since a leftover mouse event could move the pointer. The mouse tests
    // count on starting at the centre, 960, 540.
    InitMousePosition();
  }

  // One whole frame: edges seen after it come from these events alone, and an empty list makes a
  // quiet frame.
  void Frame(std::initializer_list<InputEvent> events) {
    for (const InputEvent& event : events) QueueInputEvent(event);
    UpdateInputFrame();
  }

  Engine* engine_ = nullptr;
};

TEST_F(Input, QuietFrameHasNoEdges) {
  Frame({KeyEvent(kKeyA, kKeyStateDown), MouseEvent(kKeyCount, kKeyStateUp, 0.25f, 0.5f, 120)});
  Frame({});
  for (int key = 0; key < kKeyCount; ++key) {
    EXPECT_EQ(KeyTable()[key].downward, 0) << key;
    EXPECT_EQ(KeyTable()[key].upward, 0) << key;
  }
  EXPECT_TRUE(IsKeyDown(kKeyA));
  // The held key has no edge in this frame, but was_down records that it was already down.
  EXPECT_EQ(KeyTable()[kKeyA].was_down, 1);
  // The pointer did move in the frame before, from 960 to 480. The delta covers one frame only, so
  // it is zero again.
  EXPECT_EQ(MouseDelta().x, 0);
  EXPECT_EQ(MouseDelta().y, 0);
  EXPECT_EQ(MouseWheelTotal(), 0);
  EXPECT_TRUE(FrameEvents().empty());
}

TEST_F(Input, KeyEdgesLastOneFrame) {
  Frame({KeyEvent(kKeySpace, kKeyStateDown)});
  EXPECT_TRUE(IsKeyDown(kKeySpace));
  EXPECT_TRUE(IsKeyDownward(kKeySpace));
  Frame({});
  EXPECT_TRUE(IsKeyDown(kKeySpace));
  EXPECT_FALSE(IsKeyDownward(kKeySpace));
  Frame({KeyEvent(kKeySpace, kKeyStateDown)});  // auto-repeat
  // Each down event sets downward, even when the key is already down. Code that wants only the
  // first press must look at was_down too.
  EXPECT_TRUE(IsKeyDownward(kKeySpace));
  Frame({KeyEvent(kKeySpace, kKeyStateUp)});
  EXPECT_FALSE(IsKeyDown(kKeySpace));
  EXPECT_FALSE(IsKeyDownward(kKeySpace));
  EXPECT_EQ(KeyTable()[kKeySpace].upward, 1);
  Frame({KeyEvent(kKeyB, kKeyStateUp)});  // a release sets upward even for a key that was up
  EXPECT_EQ(KeyTable()[kKeyB].upward, 1);
}

// A tap shorter than a frame ends with the key up, so IsKeyDown alone would miss it; both edges
// stay set for the frame.
TEST_F(Input, DownAndUpWithinOneFrame) {
  Frame({KeyEvent(kKeyA, kKeyStateDown), KeyEvent(kKeyA, kKeyStateUp)});
  EXPECT_FALSE(IsKeyDown(kKeyA));
  EXPECT_TRUE(IsKeyDownward(kKeyA));
  EXPECT_EQ(KeyTable()[kKeyA].upward, 1);
  // Each listed event carries the table as it was right after it.
  ASSERT_EQ(FrameEvents().size(), 2u);
  EXPECT_EQ(FrameEvents()[0].key_snapshot[kKeyA], 1);
  EXPECT_EQ(FrameEvents()[1].key_snapshot[kKeyA], 0);
}

// Controller 3's button 31 is slot 3 * 32 + 31 = 127, the last of the controller slots, so the
// search has to reach that far.
TEST_F(Input, AnyKeyIgnoresMouseButtonsOnly) {
  struct Case {
    InputEvent event;
    bool any;
  };
  const Case cases[] = {
      {MouseEvent(kKeyMouseLeft, kKeyStateDown, 0.5f, 0.5f), false},
      {MouseEvent(kKeyMouseMiddle, kKeyStateDown, 0.5f, 0.5f), false},
      {KeyEvent(kKeyOther, kKeyStateDown), true},  // a typed character
      {KeyEvent(kKeyEscape, kKeyStateDown), true},
      {KeyEvent(0, kKeyStateDown), true},
      {ControllerEvent(3, {31}), true},
  };
  for (const Case& c : cases) {
    ResetKeyTable();
    Frame({c.event});
    EXPECT_EQ(IsAnyKeyDownward(), c.any) << c.event.type << " " << c.event.key;
  }
}

TEST_F(Input, CodesOutsideTheTable) {
  Frame({KeyEvent(kKeyCount - 1, kKeyStateDown)});
  EXPECT_TRUE(IsKeyDown(kKeyCount - 1));
  EXPECT_FALSE(IsKeyDown(388));
  EXPECT_FALSE(IsKeyDownward(388));
  // As a signed 32-bit number this code would be negative, so it must be turned down before it can
  // index in front of the table.
  EXPECT_FALSE(IsKeyDownward(4000000000u));
  // A producer's bad code is listed but not applied (it would land outside the table).
  Frame({KeyEvent(5000, kKeyStateDown), KeyEvent(-1, kKeyStateDown),
         MouseEvent(-7, kKeyStateDown, 0.5f, 0.5f)});
  EXPECT_EQ(FrameEvents().size(), 3u);
  EXPECT_FALSE(IsAnyKeyDownward());
}

// A controller event carries levels, so edges come from comparing them with the table: a button
// that stays held gives none, unlike a repeated key event.
TEST_F(Input, ControllerLevelsMakeEdgesOnlyOnChange) {
  Frame({ControllerEvent(1, {0, 5})});
  const int base = kKeyControllerButton + 32;
  EXPECT_TRUE(IsKeyDownward(base + 0));
  EXPECT_TRUE(IsKeyDown(base + 5));
  EXPECT_EQ(Controller(1).axes[0], 0.5f);
  EXPECT_EQ(Controller(1).values[1], -1.f);
  Frame({ControllerEvent(1, {0})});  // 0 held: no new edge; 5 released
  EXPECT_TRUE(IsKeyDown(base + 0));
  EXPECT_FALSE(IsKeyDownward(base + 0));
  EXPECT_FALSE(IsKeyDown(base + 5));
  EXPECT_EQ(KeyTable()[base + 5].upward, 1);
  // Index 4 is not applied, but still snapshotted and listed.
  Frame({ControllerEvent(4, {})});
  ASSERT_EQ(FrameEvents().size(), 1u);
  // The snapshot is of the whole table, so it shows controller 1's held button although the event
  // names controller 4.
  EXPECT_EQ(FrameEvents()[0].key_snapshot[base + 0], 1);
  EXPECT_TRUE(IsKeyDown(base + 0));
}

// In a 2000 x 1000 window the 16:9 picture is about 1778 wide, with bars of about 111 at each
// side. x = 0.02 is pixel 40, inside the left bar, so it clamps to 0. In a 1600 x 1200 window the
// picture is 900 high between bars of 150, so y = 0.05, 60 pixels up, clamps to 0 as well.
TEST_F(Input, WindowToBackbufferUndoesTheLetterbox) {
  struct Case {
    int32_t window_width, window_height;
    float x, y;
    int32_t bx, by;
  };
  const Case cases[] = {
      {1920, 1080, 0.5f, 0.5f, 960, 540},   // 16:9 centre
      {1280, 720, 0.f, 0.f, 0, 0},
      {1280, 720, 1.f, 1.f, 1920, 1080},    // one past the last pixel
      {2000, 1000, 0.02f, 0.5f, 0, 540},    // over the left bar
      {2000, 1000, 0.99f, 0.5f, 1920, 540}, // over the right bar
      {2000, 1000, 0.5f, 0.25f, 960, 270},
      {1600, 1200, 0.5f, 0.05f, 960, 0},    // over the bottom bar
      {1600, 1200, 0.25f, 0.5f, 480, 540},
  };
  for (const Case& c : cases) {
    // Only the window changes size here; the backbuffer stays 1920 x 1080.
    engine_->window_width_ = c.window_width;
    engine_->window_height_ = c.window_height;
    const MousePosition position = WindowToBackbuffer(c.x, c.y);
    EXPECT_EQ(position.x, c.bx) << c.window_width << "x" << c.window_height << " " << c.x << "," << c.y;
    EXPECT_EQ(position.y, c.by) << c.window_width << "x" << c.window_height << " " << c.x << "," << c.y;
  }
}

TEST_F(Input, MouseEventsMoveThePointerAndSumTheWheel) {
  EXPECT_EQ(MouseCurrent().x, 960);
  EXPECT_EQ(MouseCurrent().y, 540);
  Frame({MouseEvent(kKeyCount, kKeyStateUp, 0.25f, 0.5f), MouseEvent(kKeyCount, kKeyStateNone, 0.25f, 0.75f, 120),
         MouseEvent(kKeyMouseRight, kKeyStateDown, 0.75f, 0.75f, -240)});
  EXPECT_EQ(MouseCurrent().x, 1440);
  EXPECT_EQ(MouseCurrent().y, 810);
  // Previous means the last frame's position, not the last event's: 960, although the first event
  // of this frame went through 480. The delta is therefore 1440 - 960 = 480.
  EXPECT_EQ(MousePrevious().x, 960);
  EXPECT_EQ(MouseDelta().x, 480);
  EXPECT_EQ(MouseDelta().y, 270);
  // The wheel is summed over the frame, whichever mouse event carries it: 120 - 240 = -120.
  EXPECT_EQ(MouseWheelTotal(), -120);
  EXPECT_TRUE(IsKeyDown(kKeyMouseRight));
  ASSERT_EQ(FrameEvents().size(), 3u);
  // Each listed event keeps the backbuffer position of its own moment: 0.25 * 1920 = 480.
  EXPECT_EQ(FrameEvents()[0].backbuffer_x, 480);
  EXPECT_EQ(FrameEvents()[1].backbuffer_y, 810);
  EXPECT_EQ(FrameEvents()[2].key_snapshot[kKeyMouseRight], 1);
}

// Twenty events are more than the pool holds, yet none is lost. Taking sixteen records afterwards
// shows that the pool was filled up again.
TEST_F(Input, RecordsGoBackToThePoolOfSixteen) {
  std::vector<InputEvent> events(20, KeyEvent(kKeyZ, kKeyStateDown));
  for (const InputEvent& event : events) QueueInputEvent(event);
  UpdateInputFrame();
  EXPECT_EQ(FrameEvents().size(), 20u);
  std::vector<InputEvent*> taken;
  for (int i = 0; i < 16; ++i) {
    taken.push_back(InputPool().Take());
    EXPECT_NE(taken.back(), nullptr) << i;
  }
  EXPECT_EQ(InputPool().Take(), nullptr);  // the four beyond were freed
  // The pool is shared with later tests, so everything taken goes back.
  for (InputEvent* record : taken) InputPool().GiveBack(record);
}

TEST_F(Input, ClearKeyEdges) {
  Frame({KeyEvent(kKeyW, kKeyStateDown), KeyEvent(kKeyS, kKeyStateUp)});
  ClearKeyEdges();
  EXPECT_TRUE(IsKeyDown(kKeyW));
  EXPECT_FALSE(IsKeyDownward(kKeyW));
  EXPECT_FALSE(IsAnyKeyDownward());
  EXPECT_EQ(KeyTable()[kKeyS].upward, 0);
  // W went down only in this frame, but after the clear it counts as held from before.
  EXPECT_EQ(KeyTable()[kKeyW].was_down, 1);
}

TEST_F(Input, ResizeScreenRescalesThePointerOnlyOnAChange) {
  // Sets the size first, so that the second call with the same numbers is no change.
  ResizeScreen(1920, 1080);
  Frame({MouseEvent(kKeyCount, kKeyStateUp, 0.25f, 0.75f)});  // current 480, 810; previous 960, 540
  ResizeScreen(1920, 1080);
  EXPECT_EQ(MouseCurrent().x, 480);
  EXPECT_EQ(MouseCurrent().y, 810);
  EXPECT_EQ(CurrentScreen()->backbuffer_.Pixels()[0], Rgba{});  // new, black and transparent
  ResizeScreen(960, 270);
  // The width halves and the height shrinks to a quarter, so 480 becomes 240. The previous
  // position is scaled as well, which keeps the delta in the new backbuffer's pixels.
  EXPECT_EQ(MouseCurrent().x, 240);
  EXPECT_EQ(MouseCurrent().y, 202);  // 810 / 4, truncated
  EXPECT_EQ(MousePrevious().x, 480);
  EXPECT_EQ(MousePrevious().y, 135);
}

// ---- Text conversion ----------------------------------------------------------

TEST(Utf16ToUtf8, Cases) {
  struct Case {
    std::u16string input;
    std::string output;
  };
  // The rows cover sequences of one to four bytes. In the swapped rows 0x1604 is read as U+0416,
  // and 0xFEFF reads as 0xFFFE, which is what marks the second swap.
  const Case cases[] = {
      {u"", ""},
      {u"game.exe", "game.exe"},
      {u"\u00e9\u0416\u20ac", "\xC3\xA9\xD0\x96\xE2\x82\xAC"},
      {u"\U0001F600", "\xF0\x9F\x98\x80"},                               // surrogate pair: one 4-byte sequence
      {std::u16string{u'a', char16_t(0xD83D), u'b'}, "ab"},              // lone high surrogate dropped
      {std::u16string{u'a', char16_t(0xDE00), u'b'}, "ab"},              // lone low surrogate dropped
      {std::u16string{char16_t(0xD83D)}, ""},                            // high surrogate at the end
      {std::u16string{char16_t(0xD83D), char16_t(0xD83D), char16_t(0xDE00)}, "\xF0\x9F\x98\x80"},
      {std::u16string{u'\uFEFF', u'a'}, "\xEF\xBB\xBF" "a"},             // BOM in our order: a character
      // Swapped BOM: U+FEFF, then the rest is read big-endian ('a' arrives as 0x6100).
      {std::u16string{char16_t(0xFFFE), char16_t(0x6100), char16_t(0x1604)}, "\xEF\xBB\xBF" "a\xD0\x96"},
      // A second swapped mark flips back.
      {std::u16string{char16_t(0xFFFE), char16_t(0x6100), char16_t(0xFEFF), u'b'},
       "\xEF\xBB\xBF" "a\xEF\xBB\xBF" "b"},
  };
  for (const Case& c : cases) {
    // The input is passed as a pointer without a length, so the conversion ends at the terminating
    // NUL.
    EXPECT_EQ(Utf16ToUtf8(c.input.c_str()), c.output) << ::testing::PrintToString(c.output);
  }
}

TEST(SetArguments, StoresUtf8AndPointers) {
  Engine* engine = CurrentEngine();
  const char16_t* one[] = {u"C:\\Games\\nevrin.exe"};
  SetArguments(engine, 1, one);
  ASSERT_EQ(engine->arguments_.size(), 1u);
  EXPECT_EQ(engine->arguments_[0], "C:\\Games\\nevrin.exe");
  const char16_t* three[] = {u"a", u"\u0434\u0430", u"\U0001F600"};
  SetArguments(engine, 3, three);
  // Three, not four: the second call replaces the arguments of the first.
  ASSERT_EQ(engine->argument_pointers_.size(), 3u);
  EXPECT_STREQ(engine->argument_pointers_[1], "\xD0\xB4\xD0\xB0");
  EXPECT_STREQ(engine->argument_pointers_[2], "\xF0\x9F\x98\x80");
}

}  // namespace
}  // namespace velkor
