// The headless host: the real game code with no window, no GPU and no audio
// device. A virtual clock that frame pacing advances instead of sleeping,
// input scripted by frame number, the mixer stepped with the clock into a
// WAV file, the backbuffer saved as PNG on chosen frames and a trace of every
// sound command. Same script and seed, same output. Tests and demos only.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace velkor::headless {

// One scripted key change, applied by the input update of a frame.
struct KeyEvent {
  int32_t key = 0;
  bool down = false;
};

// Called once per presented frame: `frame` counts presentations from 0 (the
// loading screen), `samples` holds the interleaved stereo 16-bit samples
// mixed since the previous call. The returned events are queued at once and
// applied by this frame's input update, so the game sees them next frame.
using FrameCallback =
    std::function<std::vector<KeyEvent>(int64_t frame, const std::vector<int16_t>& samples)>;

struct Options {
  // Virtual clock reading at start, in nanoseconds; it also seeds the
  // engine's random generators, so equal seeds repeat runs exactly.
  int64_t seed = 1;
  // Presented frames after which the run ends with exit code 0 (0: never).
  int64_t frame_limit = 0;
  std::string script_path;     // input script (see ParseInputScript)
  std::string wav_path;        // everything heard, 16-bit stereo 44100 Hz
  std::string trace_path;      // one line per sound command
  std::string png_prefix = "frame_";  // frame n goes to <prefix><n, six digits>.png
  std::set<int64_t> png_frames;                  // frames saved as PNG
  int64_t png_every = 0;                         // and every n-th frame (0: none)
  std::vector<std::string> arguments;            // handed to the engine as its command line
  FrameCallback on_frame;
};

// A scripted event at a frame.
struct ScriptEvent {
  int64_t frame = 0;
  KeyEvent event;
};

// Parses the input script. One command per line; '#' starts a comment:
//   <frame> down <Key>          key pressed at that frame
//   <frame> up <Key>            key released
//   <frame> hold <Key> <count>  pressed at frame, released count frames later
//   <frame> tap <Key>           pressed at frame, released the next frame
// Keys by name: Up Down Left Right Space Enter Escape (Esc) Tab Backspace,
// letters A to Z, digits 0 to 9, F1 to F12. Returns false with a message
// naming the line on any error.
bool ParseInputScript(const std::string& text, std::vector<ScriptEvent>& events, std::string& error);
// The engine key code of a name, or -1.
int32_t KeyCodeByName(const std::string& name);

// Runs the game (engine start-up in the order of the real hosts, then
// GameMain). Never returns: the process ends at the frame limit (code 0) or
// through the fatal path (code 1).
[[noreturn]] void RunHeadless(const Options& options);

// The process entry's work: parses the command line into Options.
int HeadlessMain(int argc, char** argv);

}  // namespace velkor::headless
