#include <gtest/gtest.h>

#include <vector>

#include "engine/draw/blit_rows.h"
#include "graphics_fixtures.h"

namespace velkor {
namespace {

std::vector<Rgba> RandomPixels(size_t count, uint32_t seed) {
  test::PixelNoise noise(seed);
  std::vector<Rgba> pixels(count);
  // Half mixed alpha (runs of opaque and clear pixels for the early outs),
  // half any word at all (premultiplied sums that wrap).
  for (size_t i = 0; i < count; ++i) {
    pixels[i] = Rgba::FromWord((i / 64) % 2 ? noise.MixedAlphaPixel() : noise.Next());
  }
  return pixels;
}

// Every vector kernel gives the plain kernel's words: rows of every length up
// to 70 at every alignment, every pair of source and destination bytes at
// every alpha, and a long random stretch.
TEST(BlitRowsTest, EveryKernelMatchesThePlainOneBitForBit) {
  const std::vector<RowKernels>& kernels = AvailableRowKernels();
  ASSERT_STREQ(kernels.front().name, "plain");
  std::vector<Rgba> all_pairs_source(65536), all_pairs_destination(65536);
  for (const RowKernels& kernel : kernels) {
    for (bool premultiplied : {false, true}) {
      const RowKernel plain = premultiplied ? kernels.front().premultiplied : kernels.front().alpha;
      const RowKernel tried = premultiplied ? kernel.premultiplied : kernel.alpha;
      const std::string what = std::string(kernel.name) + (premultiplied ? " premultiplied" : " alpha");
      for (int64_t length = 0; length <= 70; ++length) {
        for (int64_t start = 0; start < 8; ++start) {
          const std::vector<Rgba> source = RandomPixels(80, static_cast<uint32_t>(length * 8 + start));
          std::vector<Rgba> expected = RandomPixels(80, static_cast<uint32_t>(1000 + length));
          std::vector<Rgba> got = expected;
          plain(expected.data() + start, source.data() + start, length);
          tried(got.data() + start, source.data() + start, length);
          ASSERT_EQ(expected, got) << what << ", length " << length << " from " << start;
        }
      }
      for (uint32_t a = 0; a < 256; ++a) {
        for (uint32_t s = 0; s < 256; ++s) {
          for (uint32_t d = 0; d < 256; ++d) {
            // The channels differ, so that red's carry meets many blues.
            all_pairs_source[s * 256 + d] = Rgba::FromWord(a << 24 | (s ^ 0xA5) << 16 | (s ^ 0x5A) << 8 | s);
            all_pairs_destination[s * 256 + d] = Rgba::FromWord((d * 7) << 24 | (255 - d) << 16 | d << 8 | d);
          }
        }
        std::vector<Rgba> got = all_pairs_destination;
        plain(all_pairs_destination.data(), all_pairs_source.data(), 65536);
        tried(got.data(), all_pairs_source.data(), 65536);
        ASSERT_EQ(all_pairs_destination, got) << what << ", alpha " << a;
      }
      const std::vector<Rgba> source = RandomPixels(1 << 20, 7);
      std::vector<Rgba> expected = RandomPixels(1 << 20, 8);
      std::vector<Rgba> got = expected;
      plain(expected.data(), source.data(), 1 << 20);
      tried(got.data(), source.data(), 1 << 20);
      ASSERT_EQ(expected, got) << what << ", random stretch";
    }
  }
}

}  // namespace
}  // namespace velkor
