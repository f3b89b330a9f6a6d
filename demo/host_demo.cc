// A tiny GameMain that proves a host without the game's data: it draws a
// known picture, plays a generated tone on T, logs the input it sees (keys,
// characters, mouse buttons and the wheel with their places), flips
// one quarter of the picture on C and takes the fatal path on F.
//
// The picture (backbuffer 320 x 180, row 0 at the bottom): bottom-left red,
// bottom-right green, top-left blue, top-right white (yellow once C flipped
// it). The host tests look for these colours in the window.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/present/screen.h"
#include "engine/present/frame.h"
#include "engine/core/file_io.h"
#include "engine/host.h"
#include "engine/core/input.h"
#include "engine/core/keys.h"
#include "engine/core/log.h"
#include "engine/sound/sound.h"
#include "engine/draw/sprite.h"

namespace {

using namespace velkor;

constexpr int32_t kWidth = 320;
constexpr int32_t kHeight = 180;

void FillRect(Sprite& to, int32_t x0, int32_t y0, int32_t x1, int32_t y1, Rgba colour) {
  Rgba* pixels = to.Pixels();
  const int32_t stride = to.Stride();
  for (int32_t y = y0; y < y1; ++y) {
    for (int32_t x = x0; x < x1; ++x) pixels[static_cast<size_t>(y) * stride + x] = colour;
  }
}

void DrawPicture(Sprite& backbuffer, bool flipped) {
  const int32_t half_x = kWidth / 2;
  const int32_t half_y = kHeight / 2;
  FillRect(backbuffer, 0, 0, half_x, half_y, {255, 0, 0, 255});
  FillRect(backbuffer, half_x, 0, kWidth, half_y, {0, 255, 0, 255});
  FillRect(backbuffer, 0, half_y, half_x, kHeight, {0, 0, 255, 255});
  FillRect(backbuffer, half_x, half_y, kWidth, kHeight,
           flipped ? Rgba{255, 255, 0, 255} : Rgba{255, 255, 255, 255});
}

// A quarter of a second of 440 Hz at about a third of full scale, both ears.
Sound MakeTone() {
  constexpr int32_t kFrames = 44100 / 4;
  auto instance = std::make_shared<SoundInstance>();
  instance->format_ = kSoundDataPcm;
  instance->data_.resize(static_cast<size_t>(kFrames) * 4);
  auto* samples = reinterpret_cast<int16_t*>(instance->data_.data());
  for (int32_t i = 0; i < kFrames; ++i) {
    const double phase = 2.0 * 3.14159265358979 * 440.0 * i / 44100.0;
    const auto value = static_cast<int16_t>(std::lround(10000.0 * std::sin(phase)));
    samples[2 * i] = value;
    samples[2 * i + 1] = value;
  }
  Sound sound;
  sound.instance_ = instance;
  return sound;
}

// A mouse event's place as the window gives it: x from the left edge, y from
// the bottom edge, both as fractions of the client area.
std::string Place(const InputEvent& event) {
  char text[32];
  std::snprintf(text, sizeof(text), "%.2f %.2f", event.x, event.y);
  return text;
}

void LogEvents() {
  for (const InputEvent& event : FrameEvents()) {
    if (event.type == kInputMouse) {
      if (event.wheel != 0) {
        *LogStream() << "demo: wheel " << event.wheel << " at " << Place(event);
      } else if (event.key != kKeyCount) {
        *LogStream() << "demo: button " << event.key << (event.key_state == kKeyStateDown ? " down" : " up")
                     << " at " << Place(event);
      }
      continue;
    }
    if (event.type != kInputKey) continue;
    if (event.text[0] != 0) {
      *LogStream() << "demo: text " << event.text;
    } else {
      *LogStream() << "demo: key " << event.key << (event.key_state == kKeyStateDown ? " down" : " up");
    }
  }
}

}  // namespace

void GameMain() {
  Engine* engine = CurrentEngine();
  *LogStream() << "demo: arguments " << engine->arguments_.size();
  for (size_t i = 0; i < engine->arguments_.size(); ++i) {
    *LogStream() << "demo: argument " << i << " [" << engine->arguments_[i] << "]";
  }
  ResizeScreen(kWidth, kHeight);
  const Sound tone = MakeTone();
  bool flipped = false;
  for (int64_t frame = 1;; ++frame) {
    DrawPicture(CurrentScreen()->backbuffer_, flipped);
    ShowFrame();
    if (frame == 1) Log("demo: first frame presented");
    if (frame % 120 == 0) *LogStream() << "demo: frame " << frame;
    LogEvents();
    if (IsKeyDownward(kKeyT)) {
      Log("demo: tone");
      tone.Play(1.0f);
    }
    if (IsKeyDownward(kKeyC)) {
      flipped = !flipped;
      *LogStream() << "demo: picture " << (flipped ? "flipped" : "plain");
    }
    if (IsKeyDownward(kKeyF)) ReadFile("data/missing_demo_file.bin", false);
    // Vertical sync may be missing (Xvfb): keep to about 60 frames a second.
    HostSleep(1.0 / 60.0);
  }
}
