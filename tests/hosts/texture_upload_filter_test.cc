/*
 * Checks the filter that decides whether a texture upload has to be sent to GL. The tests make no
 * GL calls themselves: they tell the filter about binds, deletes, storage changes and pixel-store
 * settings, then offer it pixels and read its yes or no. Each answer depends on what the filter
 * was told before, so every table case starts from a new fixture.
 */
#include "engine/hosts/web/texture_upload_filter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace velkor {
namespace {

constexpr GLenum kRgb = 0x1907;

struct FilterFixture {
  TextureUploadFilter filter;
  // The rectangle takes 4 * 3 * 4 = 48 bytes, so index 47 is the last one uploaded and index 48
  // must not affect the answer.
  std::vector<uint8_t> pixels = std::vector<uint8_t>(4 * 3 * 4 + 1, 0);  // 4 x 3, one byte past

  // Reads the pixels anew on each call, so a step that edits them changes what the next call with
  // the same arguments offers.
  bool Upload(GLsizei width = 4, GLsizei height = 3, GLint x = 0, GLenum format = GL_RGBA) {
    return filter.ShouldUpload(GL_TEXTURE_2D, 0, x, 0, width, height, format, GL_UNSIGNED_BYTE, pixels.data());
  }
};

// Each case: texture 7 bound, its pixels uploaded once, then a step; is the
// same upload sent again, and once more after that? What was sent is
// remembered, unless the filter cannot know the texture's contents.
TEST(TextureUploadFilter, SendsAnUploadOnlyWhenItWouldChangeTheTexture) {
  struct Case {
    const char* what;
    void (*step)(FilterFixture&);
    bool sent;
    bool sent_again;
  };
  const Case cases[] = {
      {"nothing changed", [](FilterFixture&) {}, false, false},
      {"the first byte changed", [](FilterFixture& f) { f.pixels[0] = 1; }, true, false},
      {"the last pixel's last byte changed", [](FilterFixture& f) { f.pixels[4 * 3 * 4 - 1] = 9; }, true, false},
      {"a byte past the rectangle changed", [](FilterFixture& f) { f.pixels.back() = 5; }, false, false},
      {"another texture bound", [](FilterFixture& f) { f.filter.BindTexture(GL_TEXTURE_2D, 8); }, true, false},
      {"bound on another unit", [](FilterFixture& f) {
         // Unit 1 stays active after this step, yet the repeated upload is skipped: what was sent
         // is remembered for the texture, not for the unit.
         f.filter.ActiveTexture(GL_TEXTURE0 + 1);
         f.filter.BindTexture(GL_TEXTURE_2D, 7);
       }, false, false},
      {"a unit past the table", [](FilterFixture& f) { f.filter.ActiveTexture(GL_TEXTURE0 + 40); }, true, true},
      {"storage replaced", [](FilterFixture& f) { f.filter.TexImage2D(GL_TEXTURE_2D); }, true, false},
      {"attached to a framebuffer", [](FilterFixture& f) { f.filter.FramebufferTexture2D(7); }, true, true},
      {"deleted and its name bound again", [](FilterFixture& f) {
         // The name comes back but the contents do not, so the first upload goes out and is then
         // remembered again.
         const GLuint name = 7;
         f.filter.DeleteTextures(1, &name);
         f.filter.BindTexture(GL_TEXTURE_2D, 7);
       }, true, false},
      {"deleted: nothing bound", [](FilterFixture& f) {
         const GLuint name = 7;
         f.filter.DeleteTextures(1, &name);
       }, true, true},
      {"flip on unpack set", [](FilterFixture& f) { f.filter.PixelStorei(0x9240); }, true, false},
      {"alignment set", [](FilterFixture& f) { f.filter.PixelStorei(0x0CF5); }, false, false},
      {"another rectangle uploaded between", [](FilterFixture& f) { EXPECT_TRUE(f.Upload(2, 3)); }, true, false},
      {"another format uploaded between", [](FilterFixture& f) { EXPECT_TRUE(f.Upload(4, 3, 0, kRgb)); }, true, false},
  };
  for (const Case& c : cases) {
    FilterFixture f;
    f.filter.BindTexture(GL_TEXTURE_2D, 7);
    EXPECT_TRUE(f.Upload()) << c.what;
    c.step(f);
    // A sent upload is itself remembered, so the order of these two checks matters. With the first
    // byte changed the answers are true, then false; true twice means nothing could be remembered.
    EXPECT_EQ(f.Upload(), c.sent) << c.what;
    EXPECT_EQ(f.Upload(), c.sent_again) << c.what << ", again";
  }
}

TEST(TextureUploadFilter, SendsWhatItCannotCompare) {
  FilterFixture f;
  EXPECT_TRUE(f.Upload());  // no texture bound
  EXPECT_TRUE(f.Upload());
  f.filter.BindTexture(GL_TEXTURE_2D, 7);
  EXPECT_TRUE(f.filter.ShouldUpload(GL_TEXTURE_2D, 0, 0, 0, 4, 3, GL_RGBA, GL_UNSIGNED_BYTE, nullptr));
  EXPECT_TRUE(f.filter.ShouldUpload(GL_TEXTURE_2D, 0, 0, 0, 4, 3, GL_RGBA, GL_UNSIGNED_BYTE, nullptr));
  // Empty and negative sizes are passed on, not swallowed.
  EXPECT_TRUE(f.Upload(0, 3));
  EXPECT_TRUE(f.Upload(-1, 3));
  EXPECT_TRUE(f.Upload(4, 3, 0, kRgb));
  EXPECT_TRUE(f.Upload(4, 3, 0, kRgb));
  f.filter.DeleteTextures(-1, nullptr);  // refused by GL as well: changes nothing
  f.filter.DeleteTextures(3, nullptr);
}

}  // namespace
}  // namespace velkor
