// Full-screen blits against pixman on the same pixels, the row kernels of
// the blending modes against their plain versions, copy and clear as
// regression checks beside memcpy and memset, and the title screen's text.
// Compare each pair's CPU time per frame as a ratio, pinned to one core with
// the pairs interleaved (docs/benchmarks.md).
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/draw/bitmap_font.h"
#include "engine/draw/blit_rows.h"
#include "engine/core/engine.h"
#include "engine/present/screen.h"
#include "engine/present/backbuffer_draw.h"
#include "engine/draw/sprite.h"
#include "game/screen_texts.h"

namespace velkor {
namespace {

constexpr int32_t kWidth = 1920;
constexpr int32_t kHeight = 1080;

uint32_t NextRandom(uint32_t* state) {
  *state ^= *state << 13;
  *state ^= *state >> 17;
  *state ^= *state << 5;
  return *state;
}

// Runs of 1 to 64 pixels, each run opaque, transparent or partially
// transparent (a third each), with random colours; rows start and end with a
// transparent margin so that the row spans have something to skip.
Sprite MixedAlphaSprite() {
  Sprite sprite;
  sprite.Create(kWidth, kHeight);
  uint32_t state = 0x9E3779B9u;
  for (int32_t y = 0; y < kHeight; ++y) {
    Rgba* row = sprite.Pixels() + static_cast<size_t>(y) * sprite.Stride();
    const int32_t margin = static_cast<int32_t>(NextRandom(&state) % 64);
    int32_t x = margin;
    while (x < kWidth - margin) {
      const int32_t run = 1 + static_cast<int32_t>(NextRandom(&state) % 64);
      const uint32_t kind = NextRandom(&state) % 3;
      for (int32_t i = 0; i < run && x < kWidth - margin; ++i, ++x) {
        const uint32_t colour = NextRandom(&state) & 0x00FFFFFF;
        const uint32_t alpha = kind == 0 ? 255 : kind == 1 ? 0 : 1 + NextRandom(&state) % 254;
        row[x] = Rgba::FromWord(colour | alpha << 24);
      }
    }
  }
  sprite.ComputeRowSpans();
  return sprite;
}

// The same picture with premultiplied colours, as pixman's OVER and our
// premultiplied mode expect: each channel c * a / 255, rounded as pixman
// rounds its own products, so that no channel exceeds the alpha.
Sprite Premultiplied(const Sprite& straight) {
  Sprite sprite;
  sprite.Create(straight.Width(), straight.Height());
  const size_t count = static_cast<size_t>(straight.Width()) * straight.Height();
  for (size_t i = 0; i < count; ++i) {
    const Rgba p = straight.Pixels()[i];
    auto times_alpha = [&](uint8_t c) {
      const uint32_t t = uint32_t{c} * p.a + 0x80;
      return static_cast<uint8_t>((t + (t >> 8)) >> 8);
    };
    sprite.Pixels()[i] = Rgba{times_alpha(p.r), times_alpha(p.g), times_alpha(p.b), p.a};
  }
  sprite.ComputeRowSpans();
  return sprite;
}

Sprite OpaqueSprite() {
  Sprite sprite;
  sprite.Create(kWidth, kHeight);
  uint32_t state = 12345;
  Rgba* pixels = sprite.Pixels();
  for (size_t i = 0; i < static_cast<size_t>(kWidth) * kHeight; ++i) {
    pixels[i] = Rgba::FromWord(NextRandom(&state) | 0xFF000000u);
  }
  sprite.ComputeRowSpans();
  return sprite;
}

Sprite Backdrop() {
  Sprite sprite;
  sprite.Create(kWidth, kHeight);
  uint32_t state = 777;
  Rgba* pixels = sprite.Pixels();
  for (size_t i = 0; i < static_cast<size_t>(kWidth) * kHeight; ++i) pixels[i] = Rgba::FromWord(NextRandom(&state));
  return sprite;
}

void SetPixelCounters(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations() * int64_t{kWidth} * kHeight);
  state.SetBytesProcessed(state.iterations() * int64_t{kWidth} * kHeight * 4);
}

// The whole source drawn over the backdrop, frame after frame.
void DrawFrames(benchmark::State& state, const Sprite& source, BlendMode mode) {
  const Sprite destination = Backdrop();
  for (auto _ : state) {
    source.Draw(destination, 0, 0, mode, kSampleNearest, Rgba::FromWord(0xFFFFFFFF));
    benchmark::ClobberMemory();
  }
  SetPixelCounters(state);
}

// Ours: kBlendAlpha of the straight mixed-alpha picture (the game's pictures
// and glyphs are straight), over the row spans with the fastest row kernel.
// The peer below draws the same picture premultiplied.
void BM_AlphaBlit_Velkor(benchmark::State& state) { DrawFrames(state, MixedAlphaSprite(), kBlendAlpha); }
BENCHMARK(BM_AlphaBlit_Velkor)->Unit(benchmark::kMillisecond);

// Ours: kBlendPremultiplied, the same arithmetic as pixman's OVER (source
// plus destination times 255 - alpha), on the premultiplied picture.
void BM_PremultipliedBlit_Velkor(benchmark::State& state) {
  DrawFrames(state, Premultiplied(MixedAlphaSprite()), kBlendPremultiplied);
}
BENCHMARK(BM_PremultipliedBlit_Velkor)->Unit(benchmark::kMillisecond);

// The peer of both: pixman's OVER on the premultiplied picture, its best
// case, since it skips fully transparent pixels only when all four bytes are
// 0 (red, green, blue, alpha in memory: PIXMAN_a8b8g8r8 on a little-endian
// machine). The whole frame, as pixman has no row spans.
void BM_AlphaBlit_PixmanOver(benchmark::State& state) {
  const Sprite source = Premultiplied(MixedAlphaSprite());
  const Sprite destination = Backdrop();
  pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8b8g8r8, kWidth, kHeight,
                                                 reinterpret_cast<uint32_t*>(source.Pixels()), kWidth * 4);
  pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8b8g8r8, kWidth, kHeight,
                                                 reinterpret_cast<uint32_t*>(destination.Pixels()), kWidth * 4);
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dst, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
    benchmark::ClobberMemory();
  }
  pixman_image_unref(src);
  pixman_image_unref(dst);
  SetPixelCounters(state);
}
BENCHMARK(BM_AlphaBlit_PixmanOver)->Unit(benchmark::kMillisecond);

// ---- Every size and content the game draws, ours beside pixman in one run.
// Arg 0, the draw: 0 the full screen; 1 a 64 x 64 sprite of its own (row
// spans, the fast path); 2 a 64 x 64 sprite cut from a 1024 x 1024 sheet (a
// reference: the general path); 3 a 1 x 1080 column of its own; 4 a 1 x 64
// column cut from the sheet. Arg 1, the content: 0 opaque, 1 fully
// transparent, 2 mixed runs (as MixedAlphaSprite), 3 sprite-sheet cells (an
// opaque disc with an anti-aliased rim, transparent corners).

enum DrawShape { kShapeFullScreen, kShapeSprite, kShapeSheetCut, kShapeColumn, kShapeSheetColumn };
enum Content { kContentOpaque, kContentClear, kContentMixed, kContentSheet };
constexpr const char* kShapeNames[] = {"full screen", "64x64 sprite", "64x64 cut from sheet", "1x1080 column",
                                       "1x64 column cut from sheet"};
constexpr const char* kContentNames[] = {"opaque", "transparent", "mixed", "sheet"};

void FillContent(Rgba* pixels, int32_t stride, int32_t width, int32_t height, Content content) {
  uint32_t state = 0x2545F491u;
  for (int32_t y = 0; y < height; ++y) {
    Rgba* row = pixels + static_cast<size_t>(y) * stride;
    int32_t run_left = 0;
    uint32_t kind = 0;
    for (int32_t x = 0; x < width; ++x) {
      const uint32_t colour = NextRandom(&state) & 0x00FFFFFF;
      uint32_t alpha = 0;
      if (content == kContentOpaque) {
        alpha = 255;
      } else if (content == kContentMixed) {
        if (run_left == 0) {
          run_left = 1 + static_cast<int32_t>(NextRandom(&state) % 64);
          kind = NextRandom(&state) % 3;
        }
        --run_left;
        alpha = kind == 0 ? 255 : kind == 1 ? 0 : 1 + NextRandom(&state) % 254;
      } else if (content == kContentSheet) {
        const int32_t dx = 2 * (x % 64) - 63, dy = 2 * (y % 64) - 63;
        const int32_t d = dx * dx + dy * dy;  // 4 r^2
        alpha = d > 3600 ? 0 : d > 3000 ? static_cast<uint32_t>((3600 - d) * 255 / 600) : 255;
      }
      row[x] = Rgba::FromWord(alpha == 0 ? 0 : colour | alpha << 24);
    }
  }
}

struct DrawCase {
  Sprite storage;  // the whole storage (the sheet, or the sprite itself)
  Sprite drawn;    // what is drawn: the storage or a reference into it
  int32_t to_x = 0, to_y = 0;
};

DrawCase MakeDrawCase(DrawShape shape, Content content, bool premultiplied) {
  DrawCase c;
  const bool cut = shape == kShapeSheetCut || shape == kShapeSheetColumn;
  const int32_t width = cut ? 1024 : shape == kShapeFullScreen ? kWidth : shape == kShapeSprite ? 64 : 1;
  const int32_t height = cut ? 1024 : shape == kShapeFullScreen ? kHeight : shape == kShapeSprite ? 64 : kHeight;
  Sprite straight;
  straight.Create(width, height);
  FillContent(straight.Pixels(), straight.Stride(), width, height, content);
  straight.ComputeRowSpans();
  c.storage = premultiplied ? Premultiplied(straight) : straight;
  c.drawn = c.storage;
  if (shape == kShapeSheetCut) c.drawn.Reference(c.storage, 64 * 3, 64 * 5, 64, 64);
  if (shape == kShapeSheetColumn) c.drawn.Reference(c.storage, 64 * 3 + 20, 64 * 5, 1, 64);
  if (shape != kShapeFullScreen) c.to_x = 301, c.to_y = 203;
  return c;
}

void LabelDraw(benchmark::State& state, const DrawCase& c, const char* who) {
  state.SetLabel(std::string(who) + ", " + kShapeNames[state.range(0)] + ", " + kContentNames[state.range(1)]);
  state.SetItemsProcessed(state.iterations() * int64_t{c.drawn.Width()} * c.drawn.Height());
}

// Ours. Arg 2: 0 kBlendAlpha on straight colours, 1 kBlendPremultiplied on
// the premultiplied picture.
void BM_Blit_Velkor(benchmark::State& state) {
  const bool premultiplied = state.range(2) != 0;
  const DrawCase c = MakeDrawCase(static_cast<DrawShape>(state.range(0)), static_cast<Content>(state.range(1)),
                                  premultiplied);
  const Sprite destination = Backdrop();
  const BlendMode mode = premultiplied ? kBlendPremultiplied : kBlendAlpha;
  for (auto _ : state) {
    c.drawn.Draw(destination, c.to_x, c.to_y, mode, kSampleNearest, Rgba::FromWord(0xFFFFFFFF));
    benchmark::ClobberMemory();
  }
  LabelDraw(state, c, premultiplied ? "ours premultiplied" : "ours alpha");
}
BENCHMARK(BM_Blit_Velkor)->ArgsProduct({{0, 1, 2, 3, 4}, {0, 1, 2, 3}, {0, 1}})->MinTime(0.05);

// The peer: pixman's OVER on the premultiplied picture (its best case), the
// same rectangle onto the same place of the same backdrop.
void BM_Blit_Pixman(benchmark::State& state) {
  const DrawCase c = MakeDrawCase(static_cast<DrawShape>(state.range(0)), static_cast<Content>(state.range(1)), true);
  const Sprite destination = Backdrop();
  const int32_t sheet_width = c.storage.Width(), sheet_height = c.storage.Height();
  pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8b8g8r8, sheet_width, sheet_height,
                                                 reinterpret_cast<uint32_t*>(c.storage.Pixels()), sheet_width * 4);
  pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8b8g8r8, kWidth, kHeight,
                                                 reinterpret_cast<uint32_t*>(destination.Pixels()), kWidth * 4);
  const int32_t src_x = c.drawn.offset_x_, src_y = c.drawn.offset_y_;
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dst, src_x, src_y, 0, 0, c.to_x, c.to_y, c.drawn.Width(),
                             c.drawn.Height());
    benchmark::ClobberMemory();
  }
  pixman_image_unref(src);
  pixman_image_unref(dst);
  LabelDraw(state, c, "pixman OVER");
}
BENCHMARK(BM_Blit_Pixman)->ArgsProduct({{0, 1, 2, 3, 4}, {0, 1, 2, 3}})->MinTime(0.05);

// Each row kernel set (arg: its index in AvailableRowKernels, plain first)
// over every whole row of the frame, so that a vector kernel is kept only
// where it beats the plain one clearly. Arg 1: premultiplied.
void BM_RowKernel(benchmark::State& state) {
  const std::vector<RowKernels>& kernels = AvailableRowKernels();
  const size_t index = static_cast<size_t>(state.range(0));
  if (index >= kernels.size()) return state.SkipWithError("this processor lacks that kernel");
  const bool premultiplied = state.range(1) != 0;
  const RowKernel kernel = premultiplied ? kernels[index].premultiplied : kernels[index].alpha;
  const Content content = static_cast<Content>(state.range(2));
  const Sprite source = content == kContentMixed
                            ? (premultiplied ? Premultiplied(MixedAlphaSprite()) : MixedAlphaSprite())
                            : MakeDrawCase(kShapeFullScreen, content, premultiplied).storage;
  const Sprite destination = Backdrop();
  for (auto _ : state) {
    for (int32_t y = 0; y < kHeight; ++y) {
      kernel(destination.Pixels() + size_t{kWidth} * y, source.Pixels() + size_t{kWidth} * y, kWidth);
    }
    benchmark::ClobberMemory();
  }
  state.SetLabel(std::string(kernels[index].name) + (premultiplied ? ", premultiplied, " : ", alpha, ") +
                 kContentNames[content]);
  SetPixelCounters(state);
}
BENCHMARK(BM_RowKernel)->ArgsProduct({{0, 1, 2}, {0, 1}, {2, 0, 1, 3}})->Unit(benchmark::kMillisecond);

// Regression checks, not goals: the copy blit and ClearScreen are memmove
// and memset of the whole frame, timed beside memcpy and memset.
void BM_CopyBlit_Velkor(benchmark::State& state) { DrawFrames(state, OpaqueSprite(), kBlendCopy); }
BENCHMARK(BM_CopyBlit_Velkor)->Unit(benchmark::kMillisecond);

void BM_CopyBlit_Memcpy(benchmark::State& state) {
  const Sprite source = OpaqueSprite();
  const Sprite destination = Backdrop();
  for (auto _ : state) {
    std::memcpy(static_cast<void*>(destination.Pixels()), source.Pixels(), size_t{kWidth} * kHeight * 4);
    benchmark::ClobberMemory();
  }
  SetPixelCounters(state);
}
BENCHMARK(BM_CopyBlit_Memcpy)->Unit(benchmark::kMillisecond);

void BM_Clear_ClearScreen(benchmark::State& state) {
  CurrentScreen()->backbuffer_ = Backdrop();
  for (auto _ : state) {
    ClearScreen();
    benchmark::ClobberMemory();
  }
  SetPixelCounters(state);
}
BENCHMARK(BM_Clear_ClearScreen)->Unit(benchmark::kMillisecond);

void BM_Clear_Memset(benchmark::State& state) {
  const Sprite destination = Backdrop();
  for (auto _ : state) {
    std::memset(static_cast<void*>(destination.Pixels()), 0, size_t{kWidth} * kHeight * 4);
    benchmark::ClobberMemory();
  }
  SetPixelCounters(state);
}
BENCHMARK(BM_Clear_Memset)->Unit(benchmark::kMillisecond);

// A font of 26 x 38 glyphs (an anti-aliased ring, so rows have margins and
// partial alpha) for every character the screens use.
void BuildBenchFont(BitmapFont* font) {
  font->base_ = 30;
  font->line_height_ = 40;
  font->below_base_ = 10;
  font->outline_ = 1;
  std::vector<uint32_t> codepoints;
  for (const char* text : nevrin::kAllScreenTexts) {
    for (const char* cursor = text; uint32_t cp = Utf8NextCodepoint(&cursor);) codepoints.push_back(cp);
  }
  uint32_t largest = 0;
  for (uint32_t cp : codepoints) largest = std::max(largest, cp);
  font->glyph_table_.assign(largest + 1, nullptr);
  for (uint32_t cp : codepoints) {
    if (cp == '\n' || font->glyph_table_[cp]) continue;
    Glyph glyph{cp, 24, {}};
    glyph.sprite.Create(26, 38);
    for (int32_t y = 0; y < 38; ++y) {
      for (int32_t x = 0; x < 26; ++x) {
        const int32_t dx = 2 * x - 25, dy = 2 * y - 37;
        const int32_t d = dx * dx * 3 / 2 + dy * dy;
        const int32_t alpha = d > 1300 ? 0 : d > 1100 ? (1300 - d) * 255 / 200 : d > 500 ? 255 : d > 300 ? (d - 300) * 255 / 200 : 0;
        glyph.sprite.Pixels()[y * 26 + x] = Rgba{255, 255, 255, static_cast<uint8_t>(alpha)};
      }
    }
    glyph.sprite.ComputeRowSpans();
    glyph.sprite.SetPivot(0, 8);
    font->glyphs_.push_back(std::move(glyph));
    font->glyph_table_[cp] = &font->glyphs_.back();
  }
}

void BM_DrawText_TitleScreen(benchmark::State& state) {
  BuildBenchFont(&SystemFont());
  CurrentScreen()->backbuffer_ = Backdrop();
  for (auto _ : state) {
    DrawText(nevrin::kTitleText, 860, 800, kAnchorBottom, Rgba::FromWord(0xFFFFFFFF));
    DrawText(nevrin::kTitleHintText, 500, 300, kAnchorBottom, Rgba::FromWord(0xFFFFFFFF));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());  // title screens' text per second
}
BENCHMARK(BM_DrawText_TitleScreen)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace velkor
