// nevrin3d_headless: runs the game without a display. See docs/headless.md.
#include <iostream>

#include "engine/hosts/headless/headless_host.h"

namespace velkor::headless {
namespace {

// Starts the headless program: main passes its arguments to HeadlessMain, which hands the parsed
// Options to RunHeadless, or prints the error and the usage and returns 2.
void PrintUsage() {
  std::cerr << "usage: nevrin3d_headless [--seed N] [--frames N] [--script FILE] [--wav FILE]\n"
               "                         [--trace FILE] [--png-frames N,N,...] [--png-every N]\n"
               "                         [--png-prefix PREFIX]\n";
}

}  // namespace

int HeadlessMain(int argc, char** argv) {
  Options options;
  std::string error;
  if (!ParseArguments(argc, argv, options, error)) {
    std::cerr << error << "\n";
    PrintUsage();
    return 2;
  }
  // Never returns, so no return statement follows; the exit code is set where the run ends.
  RunHeadless(options);
}

}  // namespace velkor::headless

int main(int argc, char** argv) { return velkor::headless::HeadlessMain(argc, argv); }
