// Whole runs of the game in the headless host, each in a forked child (the
// host ends its process when the run ends), and the sound-command trace the
// run leaves behind.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/hosts/headless/headless_host.h"

namespace velkor::test {

// The build's top folder (VELKOR_BINARY_DIR), else the working folder.
std::string BinaryDir();

struct HeadlessRun {
  // The child's exit code, 128 + the signal that ended it, or -1 when it
  // could not be started or waited for.
  int exit_code = -1;
  std::vector<std::string> trace;  // the trace's lines as written
};

// Forks; the child enters `folder` (exit code 3 when it cannot), lets
// `set_up` fill in the options (it runs in the child, so it may build what
// the run needs and end the child on a failure), and runs the game with its
// trace at `trace_path`. The parent waits for the child and reads the trace.
HeadlessRun RunHeadlessInChild(const std::string& folder, const std::string& trace_path,
                               const std::function<void(headless::Options&)>& set_up);

// A trace line's first three fields: "<frame> <action> <file> ...".
struct TraceLine {
  int64_t frame = 0;
  std::string action;
  std::string file;
};
std::vector<TraceLine> ParseTrace(const std::vector<std::string>& lines);

// The whole file; empty when it cannot be read.
std::string ReadText(const std::string& path);

}  // namespace velkor::test
