// The presentation drawn by a real OpenGL driver (Mesa) into SDL windows on a
// private Xvfb display, read back with glReadPixels.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/present/screen.h"
#include "engine/present/frame.h"
#include "engine/gl/gl_functions.h"
#include "engine/gl/gl_state.h"
#include "gl_real/xvfb_server.h"
#include "support/test_host.h"

namespace velkor::test {
namespace {

using ReadPixelsFunction = void(VELKOR_GL_APIENTRY*)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*);

constexpr int32_t kWidth = 1920;
constexpr int32_t kHeight = 1080;

// Each quarter of the backbuffer in its own colour: a picture turned upside
// down or mirrored shows at once. Row 0 is the bottom row.
Rgba QuarterColour(bool right, bool top) {
  if (!right && !top) return {255, 0, 0, 255};
  if (right && !top) return {0, 255, 0, 255};
  if (!right && top) return {0, 0, 255, 255};
  return {255, 255, 255, 255};
}

class RealGl : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string error;
    if (!server_.Start(&error)) {
      skip_reason_ = error;
      return;
    }
    setenv("DISPLAY", server_.display().c_str(), 1);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
      skip_reason_ = std::string("SDL_Init: ") + SDL_GetError();
      return;
    }
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    window_ = SDL_CreateWindow("gl test", 0, 0, 800, 400, SDL_WINDOW_OPENGL);
    if (window_) context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
      skip_reason_ = std::string("no GL context: ") + SDL_GetError();
      return;
    }
    ResetTestHost();
    auto lookup = [](const char* name) { return SDL_GL_GetProcAddress(name); };
    SetGlLookup(lookup, lookup);
    LoadGlFunctions();
    ResetGlCaches();
    // Compiles and links the engine's real shader texts on this driver.
    InitEngine(CurrentEngine(), 800, 400);
    ResizeScreen(kWidth, kHeight);
    Rgba* pixels = CurrentScreen()->backbuffer_.Pixels();
    for (int32_t y = 0; y < kHeight; ++y) {
      for (int32_t x = 0; x < kWidth; ++x) pixels[y * kWidth + x] = QuarterColour(x >= kWidth / 2, y >= kHeight / 2);
    }
  }

  static void TearDownTestSuite() {
    // The engine keeps its GL objects for the life of the process; the
    // context stays too, so that nothing deletes names on a dead context.
    server_.Stop();
  }

  void SetUp() override {
    if (!skip_reason_.empty()) GTEST_SKIP() << "real GL test skipped: " << skip_reason_;
  }

  // Presents into a window of the given size and reads it back, bottom row first.
  std::vector<Rgba> Present(int32_t width, int32_t height) {
    SDL_SetWindowSize(window_, width, height);
    int drawable_width = 0, drawable_height = 0;
    for (int i = 0; i < 100; ++i) {  // X applies the size asynchronously
      SDL_PumpEvents();
      SDL_GL_GetDrawableSize(window_, &drawable_width, &drawable_height);
      if (drawable_width == width && drawable_height == height) break;
      SDL_Delay(20);
    }
    EXPECT_EQ(drawable_width, width);
    EXPECT_EQ(drawable_height, height);
    // The driver takes up a new window size at a swap, as a running game's
    // next frame does.
    SDL_GL_SwapWindow(window_);
    Engine* engine = CurrentEngine();
    engine->window_width_ = width;
    engine->window_height_ = height;
    Draw2d();  // the test host's swap leaves the back buffer in place
    std::vector<Rgba> read(static_cast<size_t>(width) * height);
    auto read_pixels = reinterpret_cast<ReadPixelsFunction>(SDL_GL_GetProcAddress("glReadPixels"));
    read_pixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, read.data());
    EXPECT_EQ(g_gl.glGetError(), GL_NO_ERROR);
    return read;
  }

  // Compares every pixel with the letterboxed picture, leaving out the pixels
  // within a pixel of a bar edge or of the quarters' borders.
  void ExpectLetterboxed(int32_t width, int32_t height, float picture_width, float picture_height) {
    const std::vector<Rgba> read = Present(width, height);
    const float left = (width - picture_width) / 2.f;
    const float bottom = (height - picture_height) / 2.f;
    const float edges_x[] = {left, left + picture_width / 2.f, left + picture_width};
    const float edges_y[] = {bottom, bottom + picture_height / 2.f, bottom + picture_height};
    int wrong = 0, checked = 0;
    for (int32_t y = 0; y < height; ++y) {
      const float cy = y + 0.5f;
      bool near = false;
      for (float e : edges_y) near = near || std::fabs(cy - e) < 1.5f;
      if (near) continue;
      for (int32_t x = 0; x < width; ++x) {
        const float cx = x + 0.5f;
        bool near_x = false;
        for (float e : edges_x) near_x = near_x || std::fabs(cx - e) < 1.5f;
        if (near_x) continue;
        const bool inside = cx > left && cx < left + picture_width && cy > bottom && cy < bottom + picture_height;
        Rgba expected = inside ? QuarterColour(cx > edges_x[1], cy > edges_y[1]) : Rgba{0, 0, 0, 0};
        Rgba got = read[static_cast<size_t>(y) * width + x];
        // The window may have no alpha channel; colour is what is shown.
        expected.a = got.a = 0;
        ++checked;
        if (got != expected && ++wrong <= 5) {
          ADD_FAILURE() << "pixel (" << x << ", " << y << ") in " << width << "x" << height << ": got "
                        << int(got.r) << "," << int(got.g) << "," << int(got.b) << " expected " << int(expected.r)
                        << "," << int(expected.g) << "," << int(expected.b);
        }
      }
    }
    EXPECT_EQ(wrong, 0) << "of " << checked;
    EXPECT_GT(checked, width * height / 2);
  }

  static XvfbServer server_;
  static std::string skip_reason_;
  static SDL_Window* window_;
  static SDL_GLContext context_;
};

XvfbServer RealGl::server_;
std::string RealGl::skip_reason_;
SDL_Window* RealGl::window_ = nullptr;
SDL_GLContext RealGl::context_ = nullptr;

TEST_F(RealGl, WideWindowHasBarsLeftAndRight) {
  // 2:1 against 16:9: the picture is 400 * 16 / 9 = 711.1 pixels wide.
  ExpectLetterboxed(800, 400, 400.f * kWidth / kHeight, 400.f);
}

TEST_F(RealGl, NarrowWindowHasBarsTopAndBottom) {
  // 4:3 against 16:9: the picture is 640 * 9 / 16 = 360 pixels high.
  ExpectLetterboxed(640, 480, 640.f, 640.f * kHeight / kWidth);
}

TEST_F(RealGl, ExactAspectFillsTheWindow) { ExpectLetterboxed(960, 540, 960.f, 540.f); }

}  // namespace
}  // namespace velkor::test
