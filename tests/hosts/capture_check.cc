// Measures what the runs of the real game captured, for the checks of the
// scripts beside it. Audio is raw 16-bit little-endian stereo at 44100 frames
// per second; FROM and TO are byte offsets into it (TO may pass the end).
//
//   capture_check level RAW FROM TO         prints the RMS of each channel in dBFS
//   capture_check peak RAW FROM TO          prints the largest sample in dBFS
//   capture_check steps RAW FROM TO         prints how many loud sounds, each after a
//                                           quarter second of quiet (footsteps, a shot)
//   capture_check balance RAW FROM TO       prints the left-right balance in dB
//   capture_check gaps RAW FROM TO          prints how many runs of exact silence of
//                                           0.3 ms (13 frames) or more lie between
//                                           sounds, and the share of time they take
//                                           in percent
//   capture_check dropouts RAW FROM TO      the same runs told in full: count, share
//                                           of time in percent, runs per minute and
//                                           the longest run in ms
//   capture_check bright PNG X0 Y0 X1 Y1    prints the share of bright pixels (luma
//                                           over 160) in the box of fractions, y down
//   capture_check red PNG X0 Y0 X1 Y1       prints the number of red pixels in the box
//
// Exit code 0 on success, 1 on a usage error or an unreadable file.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

namespace {

constexpr int kFramesPerSecond = 44100;
constexpr int kBytesPerFrame = 4;

struct Frame {
  int16_t left, right;
};

// The frames of [from, to) bytes, clamped to the file; false when unreadable.
bool ReadFrames(const char* path, long long from, long long to, std::vector<Frame>* frames) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    std::fprintf(stderr, "capture_check: cannot read %s\n", path);
    return false;
  }
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const long long size = static_cast<long long>(bytes.size()) / kBytesPerFrame * kBytesPerFrame;
  from = std::clamp(from / kBytesPerFrame * kBytesPerFrame, 0LL, size);
  to = std::clamp(to / kBytesPerFrame * kBytesPerFrame, from, size);
  frames->resize(static_cast<size_t>((to - from) / kBytesPerFrame));
  if (!frames->empty()) std::memcpy(frames->data(), bytes.data() + from, static_cast<size_t>(to - from));
  return true;
}

double Decibels(double rms) { return rms > 0 ? 20 * std::log10(rms / 32768.0) : -120.0; }

// RMS of one channel (0 left, 1 right) over frames [begin, end).
double Rms(const std::vector<Frame>& frames, size_t begin, size_t end, int channel) {
  end = std::min(end, frames.size());
  if (begin >= end) return 0;
  double sum = 0;
  for (size_t i = begin; i < end; ++i) {
    const double v = channel == 0 ? frames[i].left : frames[i].right;
    sum += v * v;
  }
  return std::sqrt(sum / static_cast<double>(end - begin));
}

int Level(const std::vector<Frame>& frames) {
  std::printf("%.1f %.1f\n", Decibels(Rms(frames, 0, frames.size(), 0)), Decibels(Rms(frames, 0, frames.size(), 1)));
  return 0;
}

// Footsteps and shots are the loudest things the player hears once the story
// voice is done (the ambience stays below a fifth of full scale): each one is
// a stretch of 5 ms peaks above a quarter of full scale, after at least a
// quarter of a second without one.
int Steps(const std::vector<Frame>& frames) {
  constexpr size_t kWindow = kFramesPerSecond / 200;
  constexpr int kLoud = 32768 / 4;
  constexpr size_t kQuietWindows = 50;
  int steps = 0;
  bool any_loud = false;
  size_t last_loud = 0;
  for (size_t w = 0; (w + 1) * kWindow <= frames.size(); ++w) {
    int peak = 0;
    for (size_t i = w * kWindow; i < (w + 1) * kWindow; ++i) {
      peak = std::max({peak, std::abs(int{frames[i].left}), std::abs(int{frames[i].right})});
    }
    if (peak < kLoud) continue;
    if (!any_loud || w - last_loud > kQuietWindows) ++steps;
    any_loud = true;
    last_loud = w;
  }
  std::printf("%d\n", steps);
  return 0;
}

int Peak(const std::vector<Frame>& frames) {
  int peak = 0;
  for (const Frame& frame : frames) peak = std::max({peak, std::abs(int{frame.left}), std::abs(int{frame.right})});
  std::printf("%.1f\n", Decibels(peak));
  return 0;
}

int Balance(const std::vector<Frame>& frames) {
  std::printf("%.1f\n", Decibels(Rms(frames, 0, frames.size(), 0)) - Decibels(Rms(frames, 0, frames.size(), 1)));
  return 0;
}

// Runs of frames that are exactly zero in both channels, 13 frames (0.3 ms)
// or longer, with sound on both sides: dropouts, not the quiet before or after
// a sound. Music, voices and ambience cross zero for a frame or two at most;
// a sound server that ran dry plays exact zeros for a whole period.
struct Dropouts {
  size_t count = 0;
  size_t frames = 0;   // in the runs
  size_t longest = 0;  // frames
  size_t span = 0;     // frames from the first sound to the last
};

Dropouts FindDropouts(const std::vector<Frame>& frames) {
  constexpr size_t kShortest = 13;
  size_t first_sound = 0;
  while (first_sound < frames.size() && frames[first_sound].left == 0 && frames[first_sound].right == 0) ++first_sound;
  Dropouts found;
  size_t run = 0;
  for (size_t i = first_sound; i < frames.size(); ++i) {
    if (frames[i].left == 0 && frames[i].right == 0) {
      ++run;
      continue;
    }
    if (run >= kShortest) {
      ++found.count;
      found.frames += run;
      found.longest = std::max(found.longest, run);
    }
    run = 0;
  }
  found.span = frames.size() - first_sound - run;
  return found;
}

double SharePercent(const Dropouts& found) {
  return found.span > 0 ? 100.0 * static_cast<double>(found.frames) / static_cast<double>(found.span) : 0.0;
}

int Gaps(const std::vector<Frame>& frames) {
  const Dropouts found = FindDropouts(frames);
  std::printf("%zu %.2f\n", found.count, SharePercent(found));
  return 0;
}

int DropoutReport(const std::vector<Frame>& frames) {
  const Dropouts found = FindDropouts(frames);
  const double minutes = static_cast<double>(found.span) / kFramesPerSecond / 60.0;
  std::printf("%zu %.3f %.1f %.2f\n", found.count, SharePercent(found),
              minutes > 0 ? static_cast<double>(found.count) / minutes : 0.0,
              1000.0 * static_cast<double>(found.longest) / kFramesPerSecond);
  return 0;
}

struct Box {
  int x0, y0, x1, y1;
};

// Loads the PNG and turns the fractions into a pixel box; false on failure.
bool LoadPicture(char** argv, std::vector<uint8_t>* rgb, int* width, Box* box) {
  int height = 0, channels = 0;
  uint8_t* pixels = stbi_load(argv[0], width, &height, &channels, 3);
  if (pixels == nullptr) {
    std::fprintf(stderr, "capture_check: cannot read the picture %s\n", argv[0]);
    return false;
  }
  rgb->assign(pixels, pixels + static_cast<size_t>(*width) * height * 3);
  stbi_image_free(pixels);
  auto at = [](const char* fraction, int size) { return std::clamp(static_cast<int>(std::atof(fraction) * size), 0, size); };
  *box = {at(argv[1], *width), at(argv[2], height), at(argv[3], *width), at(argv[4], height)};
  return box->x0 < box->x1 && box->y0 < box->y1;
}

template <typename Test>
long long CountPixels(const std::vector<uint8_t>& rgb, int width, const Box& box, Test test) {
  long long count = 0;
  for (int y = box.y0; y < box.y1; ++y) {
    for (int x = box.x0; x < box.x1; ++x) {
      const uint8_t* p = rgb.data() + (static_cast<size_t>(y) * width + x) * 3;
      count += test(p[0], p[1], p[2]) ? 1 : 0;
    }
  }
  return count;
}

int Picture(const char* what, char** argv) {
  std::vector<uint8_t> rgb;
  int width = 0;
  Box box{};
  if (!LoadPicture(argv, &rgb, &width, &box)) return 1;
  if (std::strcmp(what, "bright") == 0) {
    const long long bright =
        CountPixels(rgb, width, box, [](int r, int g, int b) { return 0.299 * r + 0.587 * g + 0.114 * b > 160; });
    const double area = static_cast<double>(box.x1 - box.x0) * (box.y1 - box.y0);
    std::printf("%.4f\n", static_cast<double>(bright) / area);
  } else {
    std::printf("%lld\n", CountPixels(rgb, width, box, [](int r, int g, int b) { return r > 180 && g < 110 && b < 110; }));
  }
  return 0;
}

int Usage() {
  std::fprintf(stderr,
               "usage: capture_check level|peak|steps|balance|gaps|dropouts RAW FROM TO\n"
               "       capture_check bright|red PNG X0 Y0 X1 Y1\n");
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string what = argv[1];
  if ((what == "bright" || what == "red") && argc == 7) return Picture(argv[1], argv + 2);
  if (argc != 5) return Usage();
  std::vector<Frame> frames;
  if (!ReadFrames(argv[2], std::atoll(argv[3]), std::atoll(argv[4]), &frames)) return 1;
  if (what == "level") return Level(frames);
  if (what == "peak") return Peak(frames);
  if (what == "steps") return Steps(frames);
  if (what == "balance") return Balance(frames);
  if (what == "gaps") return Gaps(frames);
  if (what == "dropouts") return DropoutReport(frames);
  return Usage();
}
