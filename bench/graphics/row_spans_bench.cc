// Row spans found 16 pixels at a time against the pixel-by-pixel scan they
// replaced, on a blank image (what the loader makes of a header without
// pixels) and on the game's font page (glyphs in rows with margins). Compare
// each pair's CPU time as a ratio, pinned to one core (docs/benchmarks.md).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "engine/draw/sprite.h"

namespace velkor {
namespace {

// The scan before: every pixel's alpha, from the left and from the right.
void PixelByPixelRowSpans(SpriteInstance& storage) {
  storage.row_spans_.resize(size_t(storage.height_));
  for (int32_t row = 0; row < storage.height_; ++row) {
    const Rgba* pixels = storage.pixels_.data() + size_t(row) * storage.width_;
    RowSpan span;
    int32_t column = 0;
    while (column < storage.width_ && pixels[column].a == 0) ++column;
    if (column < storage.width_) {
      int32_t last = storage.width_ - 1;
      while (pixels[last].a == 0) --last;
      span = {column, last + 1};
    }
    storage.row_spans_[size_t(row)] = span;
  }
}

Sprite Blank() {
  Sprite sprite;
  sprite.Create(4096, 4096);
  return sprite;
}

// 1024 x 512 with boxes of 8 to 40 pixels on shelves, 2 pixels apart, as
// the font baker packs its glyphs.
Sprite FontLikePage() {
  Sprite sprite;
  sprite.Create(1024, 512);
  uint32_t state = 12345;
  auto next = [&state] { return state = state * 1664525u + 1013904223u; };
  for (int32_t y = 0; y + 40 < 512; y += 42) {
    for (int32_t x = 0; x < 1024;) {
      const int32_t w = 8 + int32_t(next() % 33), h = 8 + int32_t(next() % 33);
      for (int32_t gy = 0; gy < h; ++gy) {
        for (int32_t gx = 0; gx < w && x + gx < 1024; ++gx) {
          sprite.Pixels()[size_t(y + gy) * 1024 + size_t(x + gx)] = Rgba{255, 255, 255, uint8_t(next() % 2 ? 255 : 0)};
        }
      }
      x += w + 2;
    }
  }
  return sprite;
}

void BM_RowSpans_Blocks_Blank(benchmark::State& state) {
  Sprite sprite = Blank();
  for (auto _ : state) {
    sprite.ComputeRowSpans();
    benchmark::DoNotOptimize(sprite.storage_->row_spans_.data());
  }
}
BENCHMARK(BM_RowSpans_Blocks_Blank)->Unit(benchmark::kMillisecond);

void BM_RowSpans_PixelByPixel_Blank(benchmark::State& state) {
  Sprite sprite = Blank();
  for (auto _ : state) {
    PixelByPixelRowSpans(*sprite.storage_);
    benchmark::DoNotOptimize(sprite.storage_->row_spans_.data());
  }
}
BENCHMARK(BM_RowSpans_PixelByPixel_Blank)->Unit(benchmark::kMillisecond);

void BM_RowSpans_Blocks_FontPage(benchmark::State& state) {
  Sprite sprite = FontLikePage();
  for (auto _ : state) {
    sprite.ComputeRowSpans();
    benchmark::DoNotOptimize(sprite.storage_->row_spans_.data());
  }
}
BENCHMARK(BM_RowSpans_Blocks_FontPage)->Unit(benchmark::kMicrosecond);

void BM_RowSpans_PixelByPixel_FontPage(benchmark::State& state) {
  Sprite sprite = FontLikePage();
  for (auto _ : state) {
    PixelByPixelRowSpans(*sprite.storage_);
    benchmark::DoNotOptimize(sprite.storage_->row_spans_.data());
  }
}
BENCHMARK(BM_RowSpans_PixelByPixel_FontPage)->Unit(benchmark::kMicrosecond);

// A blank storage made: taken zeroed from the allocator against a vector
// that writes its zeros.
void BM_CreateBlank_Calloc(benchmark::State& state) {
  for (auto _ : state) {
    Sprite sprite;
    sprite.Create(4096, 4096);
    benchmark::DoNotOptimize(sprite.Pixels());
  }
}
BENCHMARK(BM_CreateBlank_Calloc)->Unit(benchmark::kMillisecond);

void BM_CreateBlank_ZeroedVector(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<Rgba> pixels(size_t(4096) * 4096);
    benchmark::DoNotOptimize(pixels.data());
  }
}
BENCHMARK(BM_CreateBlank_ZeroedVector)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velkor
