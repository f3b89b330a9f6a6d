// Input events from the window thread and the per-frame key table that the
// game queries. The table changes only in the frame update inside ShowFrame.
#pragma once

#include <cstdint>
#include <deque>

#include "engine/core/keys.h"
#include "engine/core/mpsc_queue.h"
#include "engine/core/record_pool.h"

namespace velkor {

enum InputEventType : int32_t { kInputKey = 0, kInputMouse = 1, kInputController = 2 };
enum KeyState : int32_t { kKeyStateNone = 0, kKeyStateDown = 1, kKeyStateUp = 2 };

// Copied whole between threads; producers zero every field they do not use.
struct InputEvent {
  int32_t type = 0;
  int32_t key_snapshot[kKeyCount] = {};
  int32_t key = 0;
  int32_t key_state = 0;
  char text[16] = {};
  float x = 0;  // 0 at the left client edge, 1 at the right
  float y = 0;  // about 0 at the bottom client edge, about 1 at the top
  int32_t backbuffer_x = 0;
  int32_t backbuffer_y = 0;
  int32_t wheel = 0;
  int32_t controller = 0;
  float controller_axes[4] = {};
  float controller_values[2] = {};
};

struct KeySlot {
  uint8_t down;
  uint8_t was_down;
  uint8_t downward;
  uint8_t upward;
};

struct ControllerState {
  float axes[4];
  float values[2];
};

struct MousePosition {
  int32_t x;
  int32_t y;
};

// The input queue and its pool of 16 records (main thread -> engine thread).
MpscQueue<InputEvent>& InputQueue();
RecordPool<InputEvent>& InputPool();
// Every producer's way in: a pooled (or new) record, filled, pushed.
void QueueInputEvent(const InputEvent& event);

bool IsKeyDown(uint32_t key);
bool IsKeyDownward(uint32_t key);
bool IsAnyKeyDownward();

// Window-normalised (x right, y up) to backbuffer pixels, undoing the letterbox.
MousePosition WindowToBackbuffer(float x, float y);
void InitMousePosition();
// Starts a new input frame and applies every queued event (engine thread).
void UpdateInputFrame();
// Ends the current frame's key edges: was-down = down, downward = upward = 0.
void ClearKeyEdges();
// Zeroes the whole key table (first CurrentEngine call).
void ResetKeyTable();

const KeySlot* KeyTable();
MousePosition MouseCurrent();
MousePosition MousePrevious();
MousePosition MouseDelta();
int32_t MouseWheelTotal();
// Multiplies both stored mouse positions (ResizeScreen).
void RescaleMousePositions(float factor_x, float factor_y);
const ControllerState& Controller(int index);
const std::deque<InputEvent>& FrameEvents();

}  // namespace velkor
