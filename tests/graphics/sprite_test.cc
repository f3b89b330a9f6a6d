/*
 * Tests how a Sprite gains, shares, copies and loses its pixels. A Sprite is a light handle with
 * its own offset, size and pivot and a pointer to storage, which several sprites can share and
 * which holds the pixels and row spans. Load decodes a TGA image into storage and fills its spans,
 * Reference makes another window onto existing storage, and Clone copies into separate storage.
 * The tests read members of both directly and check the log through LogCapture, which has to exist
 * before the call whose lines are wanted.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "core/stress.h"
#include "engine/draw/tga.h"
#include "graphics_fixtures.h"

namespace velkor {
namespace {

using test::Bgra;
using test::FilledSprite;
using test::LogCapture;
using test::MakeSprite;
using test::PixelAt;
using test::SetPixel;
using test::TgaFile;
using test::Words;

// A 3 x 2 image with origin (1, 2); its top row has a transparent margin.
const std::string kImage =
    TgaFile({.x_origin = 1, .y_origin = 2, .width = 3, .height = 2},
            Bgra({0xFF0000FF, 0x80FF0000, 0xFF00FF00, 0x00112233, 0xFFFFFFFF, 0x00445566}));

// The size 5 x 4 and pivot (3, 3) differ from kImage's 3 x 2 and (1, 2), so a test can tell values
// left from before a load from values the load brought.
Sprite SomeSprite() {
  Sprite sprite = FilledSprite(5, 4, 0xFF000000);
  sprite.SetPivot(3, 3);
  return sprite;
}

// Compares the storage by pointer, so equal pixels in another storage fail the check, while
// changes to the shared pixels themselves go unnoticed.
void ExpectSameHandle(const Sprite& a, const Sprite& b) {
  EXPECT_EQ(a.storage_, b.storage_);
  EXPECT_EQ(a.offset_x_, b.offset_x_);
  EXPECT_EQ(a.offset_y_, b.offset_y_);
  EXPECT_EQ(a.Width(), b.Width());
  EXPECT_EQ(a.Height(), b.Height());
  EXPECT_EQ(a.PivotX(), b.PivotX());
  EXPECT_EQ(a.PivotY(), b.PivotY());
}

TEST(SpriteTest, LoadOfAFileGivesTheImageWithPivotAndSpans) {
  LogCapture log;
  // The capture has entered its temporary directory, so the bare name passed to Load finds the
  // file written here; log has to be constructed first.
  test::WriteWholeFile(log.directory().File("image.tga"), kImage);
  Sprite sprite;
  sprite.Load("image.tga");
  ASSERT_TRUE(sprite.HasStorage());
  EXPECT_EQ(sprite.offset_x_, 0);
  EXPECT_EQ(sprite.Width(), 3);
  EXPECT_EQ(sprite.Height(), 2);
  EXPECT_EQ(sprite.PivotX(), 1);
  EXPECT_EQ(sprite.PivotY(), 2);
  ASSERT_EQ(sprite.storage_->row_spans_.size(), 2u);
  EXPECT_EQ(sprite.storage_->row_spans_[0].first, 0);
  EXPECT_EQ(sprite.storage_->row_spans_[0].end, 3);
  // The top row is transparent, white, transparent, so its span is the half-open range [1, 2): end
  // is one past the last pixel with alpha. In row 0 the half-transparent pixel counts too, giving
  // [0, 3).
  EXPECT_EQ(sprite.storage_->row_spans_[1].first, 1);
  EXPECT_EQ(sprite.storage_->row_spans_[1].end, 2);
  EXPECT_EQ(PixelAt(sprite, 1, 0), 0x80FF0000u);
  EXPECT_TRUE(log.Lines().empty());
}

TEST(SpriteTest, RefusedNamesAndMissingDataLogOneLineAndChangeNothing) {
  const std::string prefix = "Error in Sprite::Load, file: \"";
  struct Case {
    const char* name;
    bool memory_form;
    const uint8_t* data;
    uint64_t size;
    std::string message;
  };
  const auto* bytes = reinterpret_cast<const uint8_t*>(kImage.data());
  // The extension runs from the first dot in the whole name, directories included: a.tga.bak gives
  // .tga.bak and dir.v2/a.tga gives .v2/a.tga, and both are refused. Letter case counts as well.
  // The 4 bytes of the memory cases are too few for a header, so a case that got as far as LoadTga
  // would log a different line.
  const Case cases[] = {
      {nullptr, false, nullptr, 0, "Error in Sprite::Load, file_name is nullptr. Not loading sprite."},
      {nullptr, true, bytes, 4, "Error in Sprite::Load, file_name is nullptr. Not loading sprite."},
      {"a.tga", true, nullptr, 4, prefix + "a.tga\" could not be loaded, data=nullptr. Not loading sprite."},
      {"noext", false, nullptr, 0, prefix + "noext\" has no extension. Not loading sprite."},
      {"noext", true, bytes, 4, prefix + "noext\" has no extension. Not loading sprite."},
      {"a.TGA", false, nullptr, 0,
       prefix + "a.TGA\" could not be loaded, unknown file extension: \".TGA\". Not loading sprite."},
      {"a.tga.bak", true, bytes, 4,
       prefix + "a.tga.bak\" could not be loaded, unknown file extension: \".tga.bak\". Not loading sprite."},
      {"dir.v2/a.tga", false, nullptr, 0,
       prefix + "dir.v2/a.tga\" could not be loaded, unknown file extension: \".v2/a.tga\". Not loading sprite."},
      {"a.tga", true, bytes, 0, prefix + "a.tga\" could not be loaded (size=0). Not loading sprite."},
      {"missing.tga", false, nullptr, 0,
       prefix + "missing.tga\" could not be loaded (data is empty). Not loading sprite."},
  };
  for (const Case& c : cases) {
    LogCapture log;
    Sprite sprite = SomeSprite();
    // The copy shares the storage and keeps the handle's values from before the call; it also
    // keeps that storage alive for the pointer comparison.
    const Sprite before = sprite;
    if (c.memory_form) {
      sprite.Load(c.data, c.size, c.name);
    } else {
      sprite.Load(c.name);
    }
    ExpectSameHandle(sprite, before);
    EXPECT_EQ(log.Lines(), std::vector<std::string>{c.message}) << (c.name ? c.name : "null");
  }
}

TEST(SpriteTest, MemoryLoadOfBadBytesEmptiesTheSpriteButKeepsItsSize) {
  LogCapture log;
  Sprite sprite = SomeSprite();
  const std::string bytes(17, '\0');
  sprite.Load(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), "bad.tga");
  EXPECT_FALSE(sprite.HasStorage());
  // After a failed memory load the storage and the pivot are gone but the size stays 5 x 4, so the
  // size alone doesn't tell whether there are pixels; HasStorage does. A failed file load, tested
  // further down, resets the size to 0 as well and logs one line instead of two.
  EXPECT_EQ(sprite.Width(), 5);
  EXPECT_EQ(sprite.Height(), 4);
  EXPECT_EQ(sprite.PivotX(), 0);
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                             "Error in LoadTga, size: 17 < sizeof(TgaHeader): 18 is too small.",
                             "Error in Sprite::Load, file: \"bad.tga\" could not be loaded with LoadTga. Not "
                             "loading sprite."}));
  // The memory form of a good image.
  sprite.Load(reinterpret_cast<const uint8_t*>(kImage.data()), kImage.size(), "good.tga");
  ASSERT_TRUE(sprite.HasStorage());
  EXPECT_EQ(sprite.Width(), 3);
  EXPECT_EQ(sprite.PivotY(), 2);
  EXPECT_EQ(sprite.storage_->row_spans_.size(), 2u);
}

// LoadTga hands back the header's origin once the header has passed, even
// when the pixels then fail; the sprite the memory form leaves keeps none of it.
TEST(SpriteTest, MemoryLoadThatFailsAfterTheHeaderLeavesPivotZero) {
  LogCapture log;
  const std::string cut = kImage.substr(0, kImage.size() - 4);  // the last pixel is missing
  Point pivot;
  // The image is cut from 42 to 38 bytes: the header passes and the pivot is written, then the top
  // row lacks its last 4 bytes, so the result is null with the pivot already set.
  EXPECT_EQ(LoadTga(reinterpret_cast<const uint8_t*>(cut.data()), cut.size(), &pivot), nullptr);
  EXPECT_EQ(pivot.x, 1);
  EXPECT_EQ(pivot.y, 2);

  Sprite sprite = SomeSprite();
  sprite.Load(reinterpret_cast<const uint8_t*>(cut.data()), cut.size(), "cut.tga");
  EXPECT_FALSE(sprite.HasStorage());
  EXPECT_EQ(sprite.Width(), 5);
  EXPECT_EQ(sprite.PivotX(), 0);
  EXPECT_EQ(sprite.PivotY(), 0);
}

TEST(SpriteTest, FileLoadOfBadBytesEmptiesTheSprite) {
  LogCapture log;
  // These 29 bytes get past the 18-byte minimum, so a later check in LoadTga has to refuse them.
  test::WriteWholeFile(log.directory().File("bad.tga"), "not an image, but long enough");
  Sprite sprite = SomeSprite();
  sprite.Load("bad.tga");
  EXPECT_FALSE(sprite.HasStorage());
  EXPECT_EQ(sprite.Width(), 0);
  EXPECT_EQ(sprite.Height(), 0);
  EXPECT_EQ(log.Lines().size(), 1u);  // LoadTga's line only
}

TEST(SpriteTest, ReferenceClampsIntoTheSourceAndSharesPixels) {
  Sprite from = FilledSprite(70, 40, 0);
  Sprite base;
  base.Reference(from, 3, 4, 64, 32);
  struct Case {
    int32_t x, y, width, height;
    int32_t offset_x, offset_y, expected_width, expected_height;
  };
  // Positions are relative to base, which itself starts at (3, 4), while offsets are relative to
  // the storage. (60, 30) becomes (63, 34) and leaves 64 - 60 = 4 by 32 - 30 = 2 pixels; (100,
  // 100) is pulled back to the last pixel (63, 31), hence offset (66, 35) and size 1 x 1.
  const Case cases[] = {
      {-5, -5, 1000, 1000, 3, 4, 64, 32},
      {60, 30, 10, 10, 63, 34, 4, 2},
      {100, 100, 10, 10, 66, 35, 1, 1},
      {2, 1, 5, 6, 5, 5, 5, 6},
  };
  for (const Case& c : cases) {
    Sprite view;
    view.SetPivot(9, 9);
    view.Reference(base, c.x, c.y, c.width, c.height);
    EXPECT_EQ(view.offset_x_, c.offset_x) << c.x;
    EXPECT_EQ(view.offset_y_, c.offset_y) << c.x;
    EXPECT_EQ(view.Width(), c.expected_width) << c.x;
    EXPECT_EQ(view.Height(), c.expected_height) << c.x;
    // Reference resets the pivot set above, and a view of a view points straight at the storage of
    // from.
    EXPECT_EQ(view.PivotX(), 0);
    EXPECT_EQ(view.storage_, from.storage_);
  }
  Sprite view;
  view.Reference(base, 10, 10, 2, 2);
  SetPixel(view, 1, 1, 0xDEADBEEF);
  EXPECT_EQ(PixelAt(from, 3 + 11, 4 + 11), 0xDEADBEEFu);
  // A view of an empty sprite stays inside nothing.
  Sprite empty_view;
  empty_view.Reference(Sprite(), 3, 3, 5, 5);
  EXPECT_FALSE(empty_view.HasStorage());
  EXPECT_EQ(empty_view.Width(), 0);
  EXPECT_EQ(empty_view.offset_x_, 0);
}

TEST(SpriteTest, CloneCopiesOnlySpanPixelsIntoStorageOfItsOwn) {
  // Row 0: transparent colour outside the span at both ends, a transparent
  // pixel inside. Row 1: fully transparent.
  Sprite from = MakeSprite({{0x00AAAAAA, 0xFF000001, 0x00BBBBBB, 0x80000002, 0x00CCCCCC},
                            {0x00DDDDDD, 0x00DDDDDD, 0x00DDDDDD, 0x00DDDDDD, 0x00DDDDDD}});
  // Gives row 0 the span [1, 4) and row 1 an empty one. The clone must keep 0x00BBBBBB, which lies
  // inside the span, and hold 0 outside it.
  from.ComputeRowSpans();
  from.SetPivot(-2, 7);
  Sprite clone;
  clone.Clone(from);
  ASSERT_TRUE(clone.HasStorage());
  EXPECT_NE(clone.storage_, from.storage_);
  EXPECT_EQ(clone.storage_.use_count(), 1);
  EXPECT_EQ(clone.PivotX(), -2);
  EXPECT_EQ(clone.PivotY(), 7);
  EXPECT_EQ(Words(clone), (std::vector<uint32_t>{0, 0xFF000001, 0x00BBBBBB, 0x80000002, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(clone.storage_->row_spans_.size(), 2u);

  // A view (general path) copies its whole rectangle.
  Sprite view;
  view.Reference(from, 0, 0, 3, 2);
  clone.Clone(view);
  EXPECT_EQ(Words(clone), (std::vector<uint32_t>{0x00AAAAAA, 0xFF000001, 0x00BBBBBB, 0x00DDDDDD, 0x00DDDDDD,
                                                 0x00DDDDDD}));
  // Cloning itself works, cloning nothing empties.
  clone.Clone(clone);
  EXPECT_EQ(clone.Width(), 3);
  clone.Clone(Sprite());
  EXPECT_FALSE(clone.HasStorage());
  EXPECT_EQ(clone.Width(), 0);
  EXPECT_EQ(clone.Height(), 0);
  EXPECT_EQ(clone.PivotY(), 0);
}

TEST(SpriteTest, RowSpansComeOnlyFromComputeRowSpans) {
  Sprite sprite;
  sprite.Create(10, 3);
  EXPECT_TRUE(sprite.storage_->row_spans_.empty());
  SetPixel(sprite, 3, 1, 0x01000000);
  SetPixel(sprite, 7, 1, 0xFF000000);
  SetPixel(sprite, 9, 2, 0x10000000);
  // SetPixel writes straight into the pixels, so the spans follow a change once this is called.
  // Alpha 1 is enough to count, and a row without alpha gets (0, 0).
  sprite.ComputeRowSpans();
  const auto& spans = sprite.storage_->row_spans_;
  ASSERT_EQ(spans.size(), 3u);
  EXPECT_EQ(std::make_pair(spans[0].first, spans[0].end), std::make_pair(0, 0));
  EXPECT_EQ(std::make_pair(spans[1].first, spans[1].end), std::make_pair(3, 8));
  EXPECT_EQ(std::make_pair(spans[2].first, spans[2].end), std::make_pair(9, 10));
}

// Spans are found a block of pixels at a time: every position of the first
// and last pixel with alpha around the block edges, in rows of every width
// up to three blocks, gives what a pixel-by-pixel scan gives.
TEST(SpriteTest, RowSpansAtEveryPositionAroundTheBlockEdges) {
  for (int32_t width = 1; width <= 49; ++width) {
    Sprite sprite;
    // There are width * (width + 1) / 2 pairs, at most width * width, so the rows suffice: width
    // 49 uses 1225 rows plus the blank row 0 out of 2402. Rows left over stay blank.
    sprite.Create(width, width * width + 1);  // one row per (first, last) pair, one blank row
    int32_t row = 1;
    for (int32_t first = 0; first < width; ++first) {
      for (int32_t last = first; last < width; ++last, ++row) {
        // Colour without alpha around them must not count.
        for (int32_t x = 0; x < width; ++x) SetPixel(sprite, x, row, 0x00FFFFFF);
        SetPixel(sprite, first, row, 0x01000000);
        // For first == last this overwrites the pixel just set, leaving a single pixel with alpha
        // 0x80.
        SetPixel(sprite, last, row, 0x80000000);
      }
    }
    sprite.ComputeRowSpans();
    const auto& spans = sprite.storage_->row_spans_;
    ASSERT_EQ(spans.size(), size_t(sprite.Height()));
    EXPECT_EQ(std::make_pair(spans[0].first, spans[0].end), std::make_pair(0, 0));
    row = 1;
    for (int32_t first = 0; first < width; ++first) {
      for (int32_t last = first; last < width; ++last, ++row) {
        ASSERT_EQ(std::make_pair(spans[row].first, spans[row].end), std::make_pair(first, last + 1))
            << "width " << width << ", pixels at " << first << " and " << last;
      }
    }
  }
}

// The largest image the loader takes, blank: all pixels 0, no spans, and a
// clone as blank; storage that starts zeroed needs no pass to make it so.
TEST(SpriteTest, LargestBlankImageLoadsBlankAndClonesBlank) {
#ifdef VELKOR_TEST_SANITIZED
  GTEST_SKIP() << "1 GiB read twice through the sanitizers' shadow memory (gigabytes more under TSan)";
#endif
  Sprite sprite;
  // Type 0 carries no pixel data, so the 18 header bytes are the whole image file. The temporary
  // string lives until the full expression ends, long enough for the call. 16384 x 16383 x 4 bytes
  // is 65536 short of 1 GiB; one more row reaches the size that LoadTga refuses.
  sprite.Load(reinterpret_cast<const uint8_t*>(TgaFile({.image_type = 0, .width = 16384, .height = 16383}, "").data()),
              18, "big.tga");
  ASSERT_EQ(sprite.Width(), 16384);
  ASSERT_EQ(sprite.Height(), 16383);
  const auto& spans = sprite.storage_->row_spans_;
  ASSERT_EQ(spans.size(), 16383u);
  EXPECT_TRUE(std::all_of(spans.begin(), spans.end(), [](RowSpan span) { return span.first == 0 && span.end == 0; }));
  const auto& pixels = sprite.storage_->pixels_;
  EXPECT_EQ(std::count_if(pixels.begin(), pixels.end(), [](Rgba pixel) { return pixel.Word() != 0; }), 0);
  Sprite clone;
  clone.Clone(sprite);
  EXPECT_EQ(clone.Width(), 16384);
  const auto& cloned = clone.storage_->pixels_;
  EXPECT_EQ(std::count_if(cloned.begin(), cloned.end(), [](Rgba pixel) { return pixel.Word() != 0; }), 0);
}

}  // namespace
}  // namespace velkor
