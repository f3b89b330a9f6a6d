// The page's key and mouse events as engine input events. The handlers run on
// the browser's main thread, which plays the desktop hosts' window thread:
// they only queue events for the engine thread.
#include <emscripten/html5.h>

#include <cmath>

#include "engine/hosts/common/window_input.h"
#include "engine/hosts/common/window_size.h"
#include "engine/hosts/web/web_host.h"
#include "engine/hosts/web/web_keys.h"
#include "engine/core/input.h"
#include "engine/core/keys.h"

namespace velkor {

namespace {

EM_BOOL OnKey(int event_type, const EmscriptenKeyboardEvent* event, void*) {
  const bool down = event_type == EMSCRIPTEN_EVENT_KEYDOWN;
  if (IsWebSystemKey(event->code, event->altKey)) return EM_FALSE;
  QueueInputEvent(MakeKeyEvent(WebKeyToEngineKey(event->key, event->code), down));
  if (down && !event->ctrlKey && !event->metaKey) {
    // Windows types a tab character with the key, and one character event
    // for each typed character.
    if (WebKeyToEngineKey(event->key, event->code) == kKeyTab) {
      QueueInputEvent(MakeCharacterEvent(u'\t'));
    } else if (IsTypedCharacter(event->key)) {
      QueueInputEvent(MakeTextEvent(event->key));
    }
  }
  return IsWebKeyDefaultPrevented(event->code) ? EM_TRUE : EM_FALSE;
}

// Canvas-relative CSS pixels to drawing-buffer pixels, y downward, as the
// desktop hosts give client pixels.
void CanvasPoint(const EmscriptenMouseEvent& event, int32_t* x, int32_t* y) {
  double css_width = 0, css_height = 0;
  emscripten_get_element_css_size(kWebCanvasTarget, &css_width, &css_height);
  const int32_t width = StoredWindowWidth();
  const int32_t height = StoredWindowHeight();
  const double scale_x = css_width > 0 ? width / css_width : 1.0;
  const double scale_y = css_height > 0 ? height / css_height : 1.0;
  *x = static_cast<int32_t>(std::lround(event.targetX * scale_x));
  *y = static_cast<int32_t>(std::lround(event.targetY * scale_y));
}

int32_t MouseButtonKey(unsigned short button) {
  switch (button) {
    case 0: return kKeyMouseLeft;
    case 1: return kKeyMouseMiddle;
    case 2: return kKeyMouseRight;
    default: return 0;
  }
}

// Mouse events need a stored size (a zero one is fatal in the event maker):
// none are queued before the engine has sized its canvas.
bool HasStoredSize() {
  return StoredWindowWidth() > 0 &&
         StoredWindowHeight() > 0;
}

EM_BOOL OnMouse(int event_type, const EmscriptenMouseEvent* event, void*) {
  if (!HasStoredSize()) return EM_FALSE;
  int32_t x = 0, y = 0;
  CanvasPoint(*event, &x, &y);
  const int32_t width = StoredWindowWidth();
  const int32_t height = StoredWindowHeight();
  if (event_type == EMSCRIPTEN_EVENT_MOUSEMOVE) {
    QueueInputEvent(MakeMouseEvent(kKeyCount, x, y, false, width, height));
    return EM_FALSE;
  }
  const int32_t key = MouseButtonKey(event->button);
  if (key != 0) {
    QueueInputEvent(MakeMouseEvent(key, x, y, event_type == EMSCRIPTEN_EVENT_MOUSEDOWN, width, height));
  }
  return EM_FALSE;
}

EM_BOOL OnWheel(int, const EmscriptenWheelEvent* event, void*) {
  if (!HasStoredSize() || event->deltaY == 0) return EM_FALSE;
  int32_t x = 0, y = 0;
  CanvasPoint(event->mouse, &x, &y);
  // Windows counts 120 per notch, positive away from the user; the browser's
  // deltaY is positive towards the user.
  const int32_t wheel = event->deltaY < 0 ? 120 : -120;
  QueueInputEvent(MakeMouseWheelEvent(x, y, wheel, StoredWindowWidth(),
                                      StoredWindowHeight()));
  return EM_TRUE;
}

}  // namespace

void RegisterWebInput() {
  const pthread_t browser = EM_CALLBACK_THREAD_CONTEXT_MAIN_BROWSER_THREAD;
  const char* window = EMSCRIPTEN_EVENT_TARGET_WINDOW;
  emscripten_set_keydown_callback_on_thread(window, nullptr, EM_FALSE, OnKey, browser);
  emscripten_set_keyup_callback_on_thread(window, nullptr, EM_FALSE, OnKey, browser);
  emscripten_set_mousemove_callback_on_thread(kWebCanvasTarget, nullptr, EM_FALSE, OnMouse, browser);
  emscripten_set_mousedown_callback_on_thread(kWebCanvasTarget, nullptr, EM_FALSE, OnMouse, browser);
  emscripten_set_mouseup_callback_on_thread(kWebCanvasTarget, nullptr, EM_FALSE, OnMouse, browser);
  emscripten_set_wheel_callback_on_thread(kWebCanvasTarget, nullptr, EM_FALSE, OnWheel, browser);
}

}  // namespace velkor
