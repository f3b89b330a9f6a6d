// What the data tools write, read back by the engine's loaders: a writer that
// drifts from the loaders' reading would ship a broken data set.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/draw/bitmap_font.h"
#include "engine/sound/sound.h"
#include "engine/draw/sprite.h"
#include "graphics/graphics_fixtures.h"
#include "tools/datakit/image.h"
#include "tools/datakit/ogg_vorbis.h"
#include "tools/datakit/pack_writer.h"
#include "tools/datakit/wav_file.h"
#include "engine/formats/bmfont_format.h"

namespace nevrin::data {
namespace {

// Runs small known inputs through the data tools and checks what comes out. The pack is compared
// byte by byte, while WAV, TGA, font and Ogg output is read back through the engine's own loaders;
// the last test checks MakeLoop directly. Inputs are deliberately uneven, with different channels,
// rows and sizes, so that a swap, flip or wrong offset changes the result.
TEST(PackWriter, LaysOutCountNamesAndContentsAsLittleEndian64BitLengths) {
  PackWriter pack;
  EXPECT_EQ(pack.Encode(), Bytes(8, 0));  // an empty pack is a zero count
  EXPECT_TRUE(pack.Add("data/a.wav", {1, 2, 3}));
  EXPECT_TRUE(pack.Add("b", {}));
  EXPECT_FALSE(pack.Add("data/a.wav", {9}));  // a second entry would shadow the first
  // The count comes first, then for each entry the name length, name, content length and contents,
  // in the order added. "data/a.wav" has 10 characters; "b" is empty, so its record ends right
  // after a zero length.
  const Bytes expected = {2, 0, 0, 0, 0, 0, 0, 0,                                      //
                          10, 0, 0, 0, 0, 0, 0, 0, 'd', 'a', 't', 'a', '/', 'a', '.', 'w', 'a', 'v',  //
                          3, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3,                                 //
                          1, 0, 0, 0, 0, 0, 0, 0, 'b',                                   //
                          0, 0, 0, 0, 0, 0, 0, 0};
  // Also shows that the refused duplicate left neither a record nor a higher count.
  EXPECT_EQ(pack.Encode(), expected);

  velkor::test::TempDirectory dir(false);
  ASSERT_TRUE(pack.WriteFile(dir.File("p.bor")));
  EXPECT_EQ(velkor::test::ReadWholeFile(dir.path() / "p.bor"), std::string(expected.begin(), expected.end()));
  // No partial file may be left beside the finished one.
  EXPECT_FALSE(std::filesystem::exists(dir.File("p.bor.partial")));
  // A missing parent directory has to be reported as failure, not created.
  EXPECT_FALSE(pack.WriteFile(dir.File("missing/p.bor")));
}

TEST(WavWriter, MonoAndStereoComeBackSampleForSample) {
  velkor::test::LogCapture log;
  const std::vector<int16_t> mono = {0, 1000, -32767, 32767, -5};
  // The pointer and the size come from two separate encodings, so both must have the same length.
  auto instance = velkor::LoadWav(EncodeWav(mono, 1, 44100).data(), EncodeWav(mono, 1, 44100).size());
  ASSERT_NE(instance, nullptr);
  ASSERT_EQ(instance->FrameCount(), 5);
  for (int i = 0; i < 5; ++i) {
    // The loaded data is interleaved stereo, so mono sample i is expected in both slots of its
    // frame, 2 * i and 2 * i + 1.
    EXPECT_EQ(instance->GetWavData()[2 * i], mono[i]);
    EXPECT_EQ(instance->GetWavData()[2 * i + 1], mono[i]);
  }
  const std::vector<int16_t> stereo = {1, -1, 300, -300};
  const Bytes bytes = EncodeWav(stereo, 2, 44100);
  instance = velkor::LoadWav(bytes.data(), bytes.size());
  ASSERT_NE(instance, nullptr);
  EXPECT_EQ(std::vector<int16_t>(instance->GetWavData(), instance->GetWavData() + 4), stereo);
  // A loader that recovers from a problem but logs it fails here, even if the samples match.
  EXPECT_EQ(log.Lines(), std::vector<std::string>{});
}

TEST(TgaWriter, RowZeroIsTheBottomRowAndAlphaSurvives) {
  Image image(3, 2);
  image.At(0, 0) = {10, 20, 30, 255};
  // Colour under zero alpha must survive as well, which rules out multiplying colour by alpha on
  // the way.
  image.At(2, 0) = {1, 2, 3, 0};
  image.At(1, 1) = {200, 100, 50, 128};
  const Bytes bytes = EncodeTga(image);
  velkor::Sprite sprite;
  sprite.Load(bytes.data(), bytes.size(), "t.tga");
  ASSERT_TRUE(sprite.HasStorage());
  ASSERT_EQ(sprite.Width(), 3);
  ASSERT_EQ(sprite.Height(), 2);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) {
      // Rows are Stride() pixels apart, which need not equal the width of 3.
      const velkor::Rgba p = sprite.Pixels()[y * sprite.Stride() + x];
      const Pixel q = image.At(x, y);
      EXPECT_EQ((std::array{p.r, p.g, p.b, p.a}), (std::array{q.r, q.g, q.b, q.a})) << x << ", " << y;
    }
  }
}

TEST(BmFontWriter, TheEngineReadsMetricsOutlineAndGlyphPlacement) {
  velkor::test::LogCapture log;
  Image page(8, 8);
  page.At(1, 7) = {255, 255, 255, 255};  // top-left pixel of the glyph (y counted from the top: 0)
  ASSERT_TRUE(WriteFileAtomically(log.directory().File("f_0.tga"), EncodeTga(page)));
  velkor::BmFont font;
  font.face_name = "Test";
  font.font_size = 8;
  font.outline = 2;
  font.line_height = 9;
  font.base = 7;
  font.page_width = font.page_height = 8;
  font.pages = {"f_0.tga"};
  // The glyph sits at x 1, y 0 counted from the top, where the white pixel was set: on a page 8
  // high that is row 7. Width 3, height 4 and advance 5 are read back below.
  font.chars = {{0x42F, 1, 0, 3, 4, -1, 2, 5, 0}};  // Я
  const Bytes bytes = velkor::EncodeBmFont(font);
  ASSERT_GT(bytes.size(), 22u);
  EXPECT_EQ(bytes[22], 2);  // the outline byte where the loader expects it
  ASSERT_TRUE(WriteFileAtomically(log.directory().File("f.fnt"), bytes));

  velkor::BitmapFont loaded;
  loaded.Load(log.directory().File("f.fnt").c_str());
  EXPECT_EQ(loaded.outline_, 2);
  EXPECT_EQ(loaded.line_height_, 9);
  EXPECT_EQ(loaded.base_, 7);
  // The table is indexed by code point, so it must reach past 0x42F before the lookup.
  ASSERT_GT(loaded.glyph_table_.size(), 0x42Fu);
  const velkor::Glyph* glyph = loaded.glyph_table_[0x42F];
  ASSERT_NE(glyph, nullptr);
  EXPECT_EQ(glyph->advance, 5);
  EXPECT_EQ(glyph->sprite.Width(), 3);
  // With four rows counted from the bottom, the top row is index 3, which the pixel check below
  // uses.
  EXPECT_EQ(glyph->sprite.Height(), 4);
  // The glyph's top-left pixel is the page's white one.
  EXPECT_EQ(glyph->sprite.Pixels()[3 * glyph->sprite.Stride()].a, 255);
  EXPECT_EQ(log.Lines(), std::vector<std::string>{});
}

TEST(OggWriter, DecodesToTheSameLengthAndLevelAt44100HzStereo) {
  // One second per channel. Pitch and level differ between left and right so that they can be told
  // apart.
  StereoSignal tone{Signal(44100), Signal(44100)};
  for (size_t i = 0; i < tone.left.size(); ++i) {
    tone.left[i] = 0.5f * static_cast<float>(std::sin(2 * kPi * 440 * i / 44100.0));
    tone.right[i] = 0.25f * static_cast<float>(std::sin(2 * kPi * 660 * i / 44100.0));
  }
  const Bytes bytes = EncodeOggVorbis(tone, 0.4f, 7);
  ASSERT_FALSE(bytes.empty());
  EXPECT_EQ(EncodeOggVorbis(tone, 0.4f, 7), bytes);  // the same signal, the same bytes
  velkor::Sound sound;
  sound.Load("t.ogg", true, &bytes);
  ASSERT_FALSE(sound.IsEmpty());
  EXPECT_EQ(sound.instance_->FrameCount(), 44100);
  int left = 0, right = 0;
  for (int64_t i = 0; i < sound.instance_->FrameCount(); ++i) {
    left = std::max(left, std::abs(static_cast<int>(sound.instance_->GetWavData()[2 * i])));
    right = std::max(right, std::abs(static_cast<int>(sound.instance_->GetWavData()[2 * i + 1])));
  }
  // The codec is lossy, so only peaks are compared. The accepted ranges, about 14745 to 18022 and
  // 6553 to 9830, do not overlap, so swapped channels fail.
  EXPECT_NEAR(left, 0.5 * 32767, 0.05 * 32767);
  EXPECT_NEAR(right, 0.25 * 32767, 0.05 * 32767);
}

TEST(Loop, TheFoldedEndContinuesIntoTheStart) {
  Signal ramp(1000);
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<float>(std::sin(i * 0.05));
  // The crossfade is given in seconds; this one is 200 frames, leaving 800 of the 1000.
  const Signal loop = MakeLoop(ramp, 200 / 44100.0);
  ASSERT_EQ(loop.size(), 800u);
  // Right after the last frame comes what followed it in the source.
  EXPECT_NEAR(loop[0], ramp[800], 0.02);
  // Frames beyond the first 200 lie outside the fold and must match the source. Without folding,
  // loop[0] would be 0 instead of about 0.745, far outside the tolerance above.
  EXPECT_FLOAT_EQ(loop[799], ramp[799]);
  EXPECT_FLOAT_EQ(loop[400], ramp[400]);
}

}  // namespace
}  // namespace nevrin::data
