// nevrin3d_headless: runs the game without a display. See docs/headless.md.
#include <cerrno>
#include <cstdlib>
#include <iostream>
#include <sstream>

#include "engine/hosts/headless/headless_host.h"

namespace velkor::headless {
namespace {

void PrintUsage() {
  std::cerr << "usage: nevrin3d_headless [--seed N] [--frames N] [--script FILE] [--wav FILE]\n"
               "                         [--trace FILE] [--png-frames N,N,...] [--png-every N]\n"
               "                         [--png-prefix PREFIX]\n";
}

bool ParseNumber(const char* text, int64_t& value) {
  char* end = nullptr;
  errno = 0;
  const long long parsed = std::strtoll(text, &end, 10);
  if (end == text || *end != '\0' || errno != 0) return false;
  value = parsed;
  return true;
}

}  // namespace

int HeadlessMain(int argc, char** argv) {
  Options options;
  options.arguments.push_back(argc > 0 ? argv[0] : "nevrin3d_headless");
  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    options.arguments.push_back(flag);
    if (i + 1 >= argc) {
      PrintUsage();
      return 2;
    }
    const char* value = argv[++i];
    options.arguments.push_back(value);
    int64_t number = 0;
    if (flag == "--seed" || flag == "--frames" || flag == "--png-every") {
      if (!ParseNumber(value, number) || number < 0) {
        std::cerr << flag << " needs a number of 0 or more\n";
        return 2;
      }
      if (flag == "--seed") options.seed = number;
      if (flag == "--frames") options.frame_limit = number;
      if (flag == "--png-every") options.png_every = number;
    } else if (flag == "--script") {
      options.script_path = value;
    } else if (flag == "--wav") {
      options.wav_path = value;
    } else if (flag == "--trace") {
      options.trace_path = value;
    } else if (flag == "--png-prefix") {
      options.png_prefix = value;
    } else if (flag == "--png-frames") {
      std::stringstream list(value);
      for (std::string item; std::getline(list, item, ',');) {
        if (!ParseNumber(item.c_str(), number) || number < 0) {
          std::cerr << "--png-frames needs frame numbers separated by commas\n";
          return 2;
        }
        options.png_frames.insert(number);
      }
    } else {
      PrintUsage();
      return 2;
    }
  }
  RunHeadless(options);
}

}  // namespace velkor::headless

int main(int argc, char** argv) { return velkor::headless::HeadlessMain(argc, argv); }
