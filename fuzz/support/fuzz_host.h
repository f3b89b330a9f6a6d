// The host seam for libFuzzer targets: the fatal path throws FuzzExit instead
// of ending the process, so that a rejected input is an ordinary outcome; the
// message box shows nothing and the other services are trivial.
#pragma once

#include <utility>

namespace velkor::fuzz {

// Thrown by HostExitProcess.
struct FuzzExit {
  int code = 0;
};

// Runs `body`; a fatal error inside it ends the run instead of the process.
// Returns false when it did.
template <typename Body>
bool RunUntilFatal(Body&& body) {
  try {
    std::forward<Body>(body)();
    return true;
  } catch (const FuzzExit&) {
    return false;
  }
}

}  // namespace velkor::fuzz
