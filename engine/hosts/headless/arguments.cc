// The headless host's command line and the checks its options need before a
// run starts.
#include <cerrno>
#include <cstdlib>
#include <limits>
#include <sstream>

#include "engine/hosts/headless/headless_host.h"

namespace velkor::headless {
namespace {

// Turns the command line into Options and refuses runs whose virtual clock could overflow.
// ParseArguments reads flags and values in pairs, stores them in the caller's Options as it goes,
// and ends in CheckOptions, which asks LargestSeed how much room the frame limit leaves. After a
// false return the Options hold what was read up to the error. RunHeadless calls CheckOptions
// again, so Options filled in by code meet the same limits.
constexpr int64_t kNanosecondsPerSecond = 1000000000;
// Virtual time a run may take: one second per frame is far more than the
// pacing of 1/60 s; a run without a frame limit gets a hundred years.
constexpr int64_t kLongestFrameNanoseconds = kNanosecondsPerSecond;
// The int64_t comes first so that the whole product is 64-bit: the day count in seconds,
// 3155760000, is already too large for a 32-bit int.
constexpr int64_t kOpenRunNanoseconds = int64_t{36525} * 24 * 3600 * kNanosecondsPerSecond;  // 36525 days

// Accepts only a text that is a number to its last character: "12x" and "" fail. errno is cleared
// first because strtoll sets it on overflow but never resets it. Negative numbers pass, so callers
// test the sign.
bool ParseNumber(const char* text, int64_t& value) {
  char* end = nullptr;
  errno = 0;
  const long long parsed = std::strtoll(text, &end, 10);
  if (end == text || *end != '\0' || errno != 0) return false;
  value = parsed;
  return true;
}

}  // namespace

int64_t LargestSeed(int64_t frame_limit) {
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  if (frame_limit <= 0) return kMax - kOpenRunNanoseconds;
  // Dividing keeps this test from overflowing itself; the product below then fits. The highest
  // limit that passes is 9223372036 frames.
  if (frame_limit > kMax / kLongestFrameNanoseconds) return -1;
  return kMax - frame_limit * kLongestFrameNanoseconds;
}

bool CheckOptions(const Options& options, std::string& error) {
  if (options.seed < 0) {
    error = "--seed needs a number of 0 or more";
    return false;
  }
  if (options.frame_limit < 0) {
    error = "--frames needs a number of 0 or more";
    return false;
  }
  // Needs the sign check above: LargestSeed takes a negative limit for a run without one.
  const int64_t largest = LargestSeed(options.frame_limit);
  if (largest < 0) {
    error = "--frames " + std::to_string(options.frame_limit) +
            " is more than the virtual clock can count: it counts nanoseconds in 64 bits";
    return false;
  }
  if (options.seed > largest) {
    error = "--seed " + std::to_string(options.seed) +
            " is too large: the virtual clock starts at the seed, in nanoseconds, and would overflow during the run."
            " Use a seed of at most " + std::to_string(largest) +
            (options.frame_limit > 0 ? " for " + std::to_string(options.frame_limit) + " frames" : std::string()) + ".";
    return false;
  }
  return true;
}

bool ParseArguments(int argc, char** argv, Options& options, std::string& error) {
  options.arguments.push_back(argc > 0 ? argv[0] : "nevrin3d_headless");
  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    options.arguments.push_back(flag);
    // Every option takes a value, so a word in last place is an error whatever it says.
    if (i + 1 >= argc) {
      error = flag.rfind("--", 0) == 0 ? QuotedForMessage(flag) + " needs a value"
                                       : "unexpected argument " + QuotedForMessage(flag);
      return false;
    }
    const char* value = argv[++i];
    options.arguments.push_back(value);
    int64_t number = 0;
    if (flag == "--seed" || flag == "--frames" || flag == "--png-every") {
      if (!ParseNumber(value, number) || number < 0) {
        error = flag + " needs a number of 0 or more";
        return false;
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
      // An empty item, as in "1,,3", fails in ParseNumber. Repeated numbers collapse in the set,
      // and a second --png-frames adds to the first.
      for (std::string item; std::getline(list, item, ',');) {
        if (!ParseNumber(item.c_str(), number) || number < 0) {
          error = "--png-frames needs frame numbers separated by commas";
          return false;
        }
        options.png_frames.insert(number);
      }
    } else {
      error = "unknown option " + QuotedForMessage(flag);
      return false;
    }
  }
  return CheckOptions(options, error);
}

}  // namespace velkor::headless
