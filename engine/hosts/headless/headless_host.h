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
  // engine's random generators, so equal seeds repeat runs exactly. At most
  // LargestSeed(frame_limit), so that the clock cannot overflow.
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
// A line with a NUL byte is an error; a word that a message repeats is shown
// escaped and cut short (QuotedForMessage).
bool ParseInputScript(const std::string& text, std::vector<ScriptEvent>& events, std::string& error);
// Reads and parses the script file at `path`, which must be a regular file
// (a directory or a pipe is an error with the system's reason).
bool ReadInputScript(const std::string& path, std::vector<ScriptEvent>& events, std::string& error);
// `text` in double quotes for a message: control and non-ASCII bytes as \xNN,
// and past 40 bytes cut off with "..." and the full length.
std::string QuotedForMessage(const std::string& text);
// The engine key code of a name, or -1.
int32_t KeyCodeByName(const std::string& name);

// The largest seed that leaves the virtual clock room for a run of
// `frame_limit` frames (0: a run without a limit), or -1 when no seed does.
int64_t LargestSeed(int64_t frame_limit);
// False with a message when the options cannot make a run: a negative number,
// or a seed whose clock would overflow during the run.
bool CheckOptions(const Options& options, std::string& error);
// The command line (argv[0] first) into `options`, checked as above; false
// with a message on any error.
bool ParseArguments(int argc, char** argv, Options& options, std::string& error);

// Runs the game (engine start-up in the order of the real hosts, then
// GameMain). Never returns: the process ends at the frame limit (code 0),
// through the fatal path or when an output file could not be written whole
// (code 1, with a message naming the file and the system's reason), or with
// code 2 when the options or the input script are wrong or an output file
// cannot be created.
[[noreturn]] void RunHeadless(const Options& options);

// The process entry's work: parses the command line into Options.
int HeadlessMain(int argc, char** argv);

}  // namespace velkor::headless
