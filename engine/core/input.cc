// The input queue from the window thread and the per-frame key table.
#include "engine/core/input.h"

#include <cstring>

#include "engine/core/engine.h"

namespace velkor {

namespace {

// Carries input events from producer threads to the game in per-frame steps. Producers copy each
// event into a record and push it on the queue. UpdateInputFrame then drains the queue, folding
// each event into the key table, mouse position, wheel total and controller states that the query
// functions read. Only the queue and its pool sit between threads; the other globals have no lock,
// so they belong to the thread that runs the frame update.
constexpr int kControllerCount = 4;
constexpr int kControllerButtons = 32;
constexpr uint32_t kInputPoolRecords = 16;

// Whatever changes a slot's down byte must also write g_down_levels, or the event snapshots will
// disagree with IsKeyDown.
KeySlot g_key_table[kKeyCount];
// The down bytes again, in the snapshot's layout: each event's snapshot is
// then one copy instead of a loop over the table.
int32_t g_down_levels[kKeyCount];
MousePosition g_mouse_current = {};
MousePosition g_mouse_previous = {};
MousePosition g_mouse_delta = {};
int32_t g_wheel_total = 0;
ControllerState g_controllers[kControllerCount] = {};
std::deque<InputEvent> g_frame_events;

bool IsValidKey(int32_t key) { return key >= 0 && key < kKeyCount; }

// The caller checks the range. Edges add up within a frame: a press and release between two
// updates leave downward = 1, upward = 1 and down = 0, so a quick tap is still seen.
void SetKeyLevel(int32_t key, bool down) {
  KeySlot& slot = g_key_table[key];
  if (down) {
    slot.downward = 1;
    slot.down = 1;
  } else {
    slot.upward = 1;
    slot.down = 0;
  }
  g_down_levels[key] = slot.down;
}

void ApplyControllerEvent(const InputEvent& event) {
  if (event.controller < 0 || event.controller >= kControllerCount) return;
  ControllerState& state = g_controllers[event.controller];
  std::memcpy(state.axes, event.controller_axes, sizeof(state.axes));
  std::memcpy(state.values, event.controller_values, sizeof(state.values));
  // Controller events carry button levels: only a change makes an edge.
  const int first = kKeyControllerButton + kControllerButtons * event.controller;
  // Controller 2 owns slots 324 to 355; controller 3 ends at 387, the last slot of the table.
  for (int s = first; s < first + kControllerButtons; ++s) {
    KeySlot& slot = g_key_table[s];
    // Here the snapshot is input from the producer, so it must be read before UpdateInputFrame
    // overwrites it.
    const bool now_down = event.key_snapshot[s] == 1;
    slot.downward = slot.downward || (!slot.down && now_down);
    slot.upward = slot.upward || (slot.down && !now_down);
    slot.down = now_down;
    g_down_levels[s] = slot.down;
  }
}

void ApplyEvent(InputEvent& event) {
  switch (event.type) {
    case kInputKey:
      // Hosts map to codes below kKeyCount; anything else would write
      // outside the table, so it is not applied.
      if (IsValidKey(event.key)) SetKeyLevel(event.key, event.key_state == kKeyStateDown);
      break;
    case kInputMouse: {
      const MousePosition position = WindowToBackbuffer(event.x, event.y);
      event.backbuffer_x = position.x;
      event.backbuffer_y = position.y;
      g_mouse_current = position;
      g_wheel_total += event.wheel;
      // A button event also carries a position, which is applied first; kKeyCount marks a plain
      // move or wheel event.
      if (event.key != kKeyCount && IsValidKey(event.key)) {
        SetKeyLevel(event.key, event.key_state == kKeyStateDown);
      }
      break;
    }
    case kInputController:
      ApplyControllerEvent(event);
      break;
    default:
      break;
  }
}

float ClampUnit(float value) {
  if (!(value >= 0.f)) return 0.f;  // NaN as well
  return value > 1.f ? 1.f : value;
}

}  // namespace

MpscQueue<InputEvent>& InputQueue() {
  // Never destroyed: the process may end while the window thread still pushes.
  static auto* queue = new MpscQueue<InputEvent>();
  return *queue;
}

RecordPool<InputEvent>& InputPool() {
  static auto* pool = new RecordPool<InputEvent>(kInputPoolRecords);
  return *pool;
}

void QueueInputEvent(const InputEvent& event) {
  InputEvent* record = InputPool().Take();
  // With no pooled record to take, the event goes on the heap rather than being lost.
  if (record == nullptr) record = new InputEvent;
  *record = event;
  InputQueue().Push(record);
}

// The key is unsigned, so a negative code converts to a huge value and fails this one comparison.
bool IsKeyDown(uint32_t key) { return key < static_cast<uint32_t>(kKeyCount) && g_key_table[key].down != 0; }

bool IsKeyDownward(uint32_t key) {
  return key < static_cast<uint32_t>(kKeyCount) && g_key_table[key].downward != 0;
}

bool IsAnyKeyDownward() {
  for (int key = 0; key < kKeyCount; ++key) {
    if (key == kKeyMouseLeft || key == kKeyMouseRight || key == kKeyMouseMiddle) continue;
    if (g_key_table[key].downward) return true;
  }
  return false;
}

// Only the axis with bars is stretched about the centre. For a 1600x800 window and an 800x600
// backbuffer, a = 2 and b = 1.333, so x = 0.75 becomes 0.25 / 0.667 + 0.5 = 0.875, pixel 700.
// Points in the bars clamp to the edge.
MousePosition WindowToBackbuffer(float x, float y) {
  const Engine* engine = CurrentEngine();
  const float width = static_cast<float>(engine->backbuffer_width_);
  const float height = static_cast<float>(engine->backbuffer_height_);
  const float a = static_cast<float>(engine->window_width_) / static_cast<float>(engine->window_height_);
  const float b = width / height;
  const float bx = ClampUnit((x - 0.5f) / (a >= b ? b / a : 1.f) + 0.5f);
  const float by = ClampUnit((y - 0.5f) * (a >= b ? 1.f : b / a) + 0.5f);
  return {static_cast<int32_t>(width * bx), static_cast<int32_t>(height * by)};
}

void InitMousePosition() {
  g_mouse_current = WindowToBackbuffer(0.5f, 0.5f);
  g_mouse_previous = g_mouse_current;
}

void ClearKeyEdges() {
  for (KeySlot& slot : g_key_table) {
    slot.was_down = slot.down;
    slot.downward = 0;
    slot.upward = 0;
  }
}

// Edges, wheel and previous position must be reset before draining, since the events build on
// them.
void UpdateInputFrame() {
  ClearKeyEdges();
  std::deque<InputEvent>().swap(g_frame_events);
  g_mouse_previous = g_mouse_current;
  g_wheel_total = 0;

  InputEvent* record = nullptr;
  // Events pushed while this loop runs are picked up in the same frame.
  while (InputQueue().Pop(&record) && record != nullptr) {
    g_frame_events.push_back(*record);
    // The record goes back at once so the window thread can reuse it.
    InputPool().GiveBack(record);
    InputEvent& event = g_frame_events.back();
    ApplyEvent(event);
    static_assert(sizeof(event.key_snapshot) == sizeof(g_down_levels));
    // Taken after applying, so each event shows the key levels as they stood right after it.
    std::memcpy(event.key_snapshot, g_down_levels, sizeof(g_down_levels));
  }

  // Net movement over the frame: from 100 to 140 and back to 120 gives 20.
  g_mouse_delta = {g_mouse_current.x - g_mouse_previous.x, g_mouse_current.y - g_mouse_previous.y};
}

void ResetKeyTable() {
  std::memset(g_key_table, 0, sizeof(g_key_table));
  std::memset(g_down_levels, 0, sizeof(g_down_levels));
}

const KeySlot* KeyTable() { return g_key_table; }
MousePosition MouseCurrent() { return g_mouse_current; }
MousePosition MousePrevious() { return g_mouse_previous; }
MousePosition MouseDelta() { return g_mouse_delta; }
int32_t MouseWheelTotal() { return g_wheel_total; }

// Fractions are cut off: 333 times 1.5 gives 499. The stored delta keeps its old scale until the
// next update.
void RescaleMousePositions(float factor_x, float factor_y) {
  for (MousePosition* position : {&g_mouse_current, &g_mouse_previous}) {
    position->x = static_cast<int32_t>(static_cast<float>(position->x) * factor_x);
    position->y = static_cast<int32_t>(static_cast<float>(position->y) * factor_y);
  }
}

const ControllerState& Controller(int index) {
  static const ControllerState kNoController = {};
  if (index < 0 || index >= kControllerCount) return kNoController;
  return g_controllers[index];
}

// The next UpdateInputFrame replaces the contents, so references to single events must not outlive
// the frame.
const std::deque<InputEvent>& FrameEvents() { return g_frame_events; }

}  // namespace velkor
