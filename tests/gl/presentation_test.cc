/*
 * Checks what Draw2d sends to GL and what quad it builds, using a fake GL that records calls as
 * text. The fixture brings the engine and screen up and then empties the record. Tests set a
 * window size on the engine, draw, and compare the recorded calls or the vertex data left in the
 * screen. Expected calls depend on what earlier ones left bound, so the order of steps inside a
 * test matters.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/present/screen.h"
#include "engine/present/frame.h"
#include "engine/gl/gl_functions.h"
#include "gl_fixture.h"

namespace velkor::test {
namespace {

using ::testing::ExitedWithCode;

class Presentation : public FakeGlTest {
 protected:
  // ClearCalls comes last so that calls from InitEngine and ResizeScreen stay out of the expected
  // sequences. The bindings those two leave behind still count.
  void SetUp() override {
    FakeGlTest::SetUp();
    engine_ = CurrentEngine();
    screen_ = CurrentScreen();
    InitEngine(engine_, 1280, 720);
    ResizeScreen(1920, 1080);
    gl_->ClearCalls();
  }

  // Nothing checks the length: bytes must hold at least count * 4 bytes, so 48 for the 12 position
  // values.
  std::vector<float> Floats(const std::vector<uint8_t>& bytes, size_t count) {
    std::vector<float> values(count);
    std::memcpy(values.data(), bytes.data(), count * sizeof(float));
    return values;
  }

  Engine* engine_ = nullptr;
  Screen* screen_ = nullptr;
};

using PresentationDeathTest = Presentation;

TEST_F(Presentation, FirstAndSecondFrameCallSequences) {
  engine_->window_width_ = 2000;
  engine_->window_height_ = 1000;
  const GLuint backbuffer = screen_->backbuffer_texture_.texture_id();
  const GLuint layer = screen_->render_target_.storage_->texture_.texture_id();
  const GLuint program = screen_->presentation_program_->program_id_;
  const int swaps = SwapCount();

  const std::vector<std::string> upload = Checked(
      {GlCall("glTexSubImage2D", GL_TEXTURE_2D, 0, 0, 0, 1920, 1080, GL_RGBA, GL_UNSIGNED_BYTE, kAnyPointer)});
  const std::vector<std::string> clear_and_attributes =
      Checked({"glClearColor(0, 0, 0, 0)", GlCall("glClear", GL_COLOR_BUFFER_BIT),
               GlCall("glVertexAttribPointer", 0, 3, GL_FLOAT, GL_FALSE, 0, kAnyPointer),
               "glEnableVertexAttribArray(0)",
               GlCall("glVertexAttribPointer", 1, 2, GL_FLOAT, GL_FALSE, 0, kAnyPointer),
               "glEnableVertexAttribArray(1)"});
  const std::vector<std::string> uniforms =
      Checked({GlCall("glGetUniformLocation", program, "s_texture"), "glUniform1i(0, 0)",
               GlCall("glGetProgramiv", program, GL_ACTIVE_UNIFORMS, kAnyPointer)});
  const std::string draw = GlCall("glDrawElements", GL_TRIANGLES, 6, GL_UNSIGNED_INT, kAnyPointer);
  // The layer goes over the backbuffer picture with the blend for premultiplied alpha: source +
  // destination * (1 - source alpha).
  const std::vector<std::string> layer_draw =
      Checked({GlCall("glEnable", GL_BLEND), GlCall("glBlendFunc", GL_ONE, GL_ONE_MINUS_SRC_ALPHA),
               GlCall("glBindTexture", GL_TEXTURE_2D, layer), draw});
  auto join = [](std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
  };

  // First frame: the render target's framebuffer is bound and the backbuffer
  // texture is the bound texture since ResizeScreen.
  Draw2d();
  EXPECT_EQ(gl_->calls,
            join({upload, Checked({GlCall("glBindFramebuffer", GL_FRAMEBUFFER, 0)}),
                  {GlCall("glCheckFramebufferStatus", GL_FRAMEBUFFER)},
                  Checked({"glViewport(0, 0, 2000, 1000)"}), clear_and_attributes,
                  Checked({GlCall("glUseProgram", program)}), uniforms, Checked({draw}), layer_draw}));
  EXPECT_EQ(SwapCount(), swaps + 1);

  // Second frame: nothing re-issued for state that is already set.
  gl_->ClearCalls();
  Draw2d();
  // Framebuffer, viewport and program still hold, so their calls are gone. The backbuffer texture
  // is bound again and blending switched off because the first frame's layer draw changed both.
  EXPECT_EQ(gl_->calls,
            join({Checked({GlCall("glBindTexture", GL_TEXTURE_2D, backbuffer)}), upload,
                  clear_and_attributes, uniforms, Checked({GlCall("glDisable", GL_BLEND), draw}),
                  layer_draw}));
}

TEST_F(Presentation, LetterboxQuad) {
  struct Case {
    int32_t width, height;
    float sx, sy;
  };
  // EXPECT_EQ compares the floats exactly, so the scales are written as divisions and not as
  // rounded decimals: 1.7778 / 2 = 0.8889 for 2000 x 1000, and 1.3333 / 1.7778 = 0.75 for 1600 x
  // 1200.
  const Case cases[] = {
      {2000, 1000, (1920.f / 1080.f) / 2.f, 1.f},  // bars left and right
      {1920, 1080, 1.f, 1.f},
      {1600, 1200, 1.f, (4.f / 3.f) / (1920.f / 1080.f)},  // bars top and bottom
  };
  for (const Case& c : cases) {
    engine_->window_width_ = c.width;
    engine_->window_height_ = c.height;
    Draw2d();
    const std::vector<float> expected_positions = {-c.sx, -c.sy, 0, c.sx, -c.sy, 0,
                                                   c.sx,  c.sy,  0, -c.sx, c.sy, 0};
    EXPECT_EQ(Floats(screen_->visible_verts_, 12), expected_positions) << c.width << "x" << c.height;
    // Letterboxing shrinks the positions while the texture coordinates stay 0 to 1, so the bars
    // cut nothing off the picture.
    EXPECT_EQ(Floats(screen_->tex_coords_, 8), (std::vector<float>{0, 0, 1, 0, 1, 1, 0, 1}));
    uint32_t indices[6];
    std::memcpy(indices, screen_->visible_indices_.data(), sizeof(indices));
    // Corners run anticlockwise from bottom left; the two triangles share the diagonal from corner
    // 0 to corner 2.
    EXPECT_EQ(std::vector<uint32_t>(indices, indices + 6), (std::vector<uint32_t>{0, 1, 2, 2, 3, 0}));
    EXPECT_EQ(screen_->indices_, 6);
  }
}

TEST_F(Presentation, WindowSizeFollowsOneFrameLate) {
  engine_->window_width_ = 1920;
  engine_->window_height_ = 1080;
  Draw2d();
  SetPendingWindowSize(800, 600);
  ShowFrame();  // presents at the old size, then reads the new one
  EXPECT_EQ(engine_->window_width_, 800);
  EXPECT_EQ(engine_->window_height_, 600);
  // Emptying the record here means the viewport found below must come from the next Draw2d.
  gl_->ClearCalls();
  Draw2d();
  const std::vector<std::string> calls = gl_->CallsWithoutChecks();
  EXPECT_NE(std::find(calls.begin(), calls.end(), "glViewport(0, 0, 800, 600)"), calls.end());
}

TEST_F(PresentationDeathTest, FailedSwapIsFatalWithTheSystemText) {
  // The block runs in a child process, so the failing swap result does not reach later tests.
  EXPECT_EXIT(
      {
        SetSwapResult(false);
        SetLastSystemErrorText("The handle is invalid.");
        Draw2d();
      },
      ExitedWithCode(1), "Velkor Engine: SwapBuffers error in Swap.The handle is invalid.\n");
}

TEST_F(Presentation, ClearScreenZeroesTheBackbufferAndClearsTheLayer) {
  Sprite& backbuffer = screen_->backbuffer_;
  // 977 shares no factor with 1920, so the marks spread across the columns instead of repeating a
  // few.
  for (int32_t i = 0; i < 1920 * 1080; i += 977) backbuffer.Pixels()[i] = Rgba{1, 2, 3, 4};
  ClearScreen();
  const Rgba* pixels = backbuffer.Pixels();
  bool all_zero = true;
  for (int32_t i = 0; i < 1920 * 1080; ++i) all_zero = all_zero && pixels[i] == Rgba{};
  EXPECT_TRUE(all_zero);
  // The layer's framebuffer is still bound since ResizeScreen; unchecked clear.
  EXPECT_EQ(gl_->calls, (std::vector<std::string>{"glClearColor(0, 0, 0, 0)", GlCall("glClear", GL_COLOR_BUFFER_BIT)}));
}

TEST_F(Presentation, InitialisationState) {
  // The fixture has already gone through 1280 x 720 and 1920 x 1080, so 1024 x 768 must come from
  // this second call.
  InitEngine(engine_, 1024, 768);
  EXPECT_EQ(engine_->window_width_, 1024);
  EXPECT_EQ(engine_->window_height_, 768);
  EXPECT_EQ(screen_->backbuffer_.Width(), 1024);
  EXPECT_EQ(screen_->backbuffer_texture_.width(), 1024);
  EXPECT_EQ(screen_->render_target_.rect_height_, 768);
  EXPECT_GE(VSyncCount(), 1);
  EXPECT_TRUE(screen_->presentation_program_ && screen_->presentation_program_->program_id_ != 0);
  EXPECT_TRUE(screen_->sprite_program_ && screen_->sprite_program_->program_id_ != 0);
  EXPECT_EQ(GetRandom(0, 0), 0);
  EXPECT_GE(GetTime(), 0.0);
}

}  // namespace
}  // namespace velkor::test
