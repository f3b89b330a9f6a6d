/*
 * Runs the GL wrappers against a recording fake and compares the exact calls, log lines and exit
 * messages they produce. Before each test the fixture installs a new fake, resets the binding
 * caches, sets checks to each call and starts the logger; the test then sets the fake's knobs,
 * acts and reads `calls` or LogLines(). LogLines() stops the logger, so it has to come after the
 * last call whose log line counts. Fatal paths run inside EXPECT_EXIT in a child process, so their
 * effect on the fake and the caches stays there. Some tests write object names straight into a
 * wrapper, which keeps the calls of Create out of the record.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/gl/gl_buffer.h"
#include "engine/gl/gl_framebuffer.h"
#include "engine/gl/gl_functions.h"
#include "engine/gl/gl_program.h"
#include "engine/gl/gl_state.h"
#include "engine/gl/gl_texture2d.h"
#include "gl_fixture.h"

namespace velkor::test {
namespace {

using ::testing::ExitedWithCode;

using GlLayer = FakeGlTest;
using GlLayerDeathTest = FakeGlTest;

// ---- Errors and checks ------------------------------------------------------

TEST_F(GlLayer, ErrorNames) {
  // Besides the seven named codes, the table tries the value just past the last one (0x0507), zero
  // and the largest unsigned value. All three have to give the fallback text, so the lookup must
  // hold for codes below and above its range.
  const std::pair<GLenum, const char*> cases[] = {
      {0x0500, "GL_INVALID_ENUM"},         {0x0501, "GL_INVALID_VALUE"},
      {0x0502, "GL_INVALID_OPERATION"},    {0x0503, "GL_STACK_OVERFLOW"},
      {0x0504, "GL_STACK_UNDERFLOW"},      {0x0505, "GL_OUT_OF_MEMORY"},
      {0x0506, "GL_INVALID_FRAMEBUFFER_OPERATION"}, {0x0507, "UNKNOWN_ERROR_CODE"},
      {0, "UNKNOWN_ERROR_CODE"},           {0xFFFFFFFF, "UNKNOWN_ERROR_CODE"},
  };
  for (const auto& [code, name] : cases) EXPECT_STREQ(GlErrorName(code), name) << code;
}

TEST_F(GlLayer, CheckLogsOneErrorPerCallInTheExactLayout) {
  GlCheck("glBindTexture(GL_TEXTURE_2D, texture_id_)", "engine/x.cc", 7);  // no error: nothing
  gl_->pending_errors = {0x0507, 0x0502};
  GlCheck("glUseProgram(program_id_)", "engine/gl/gl_program.cc", 42);
  // The second error stays pending and goes to the next check's text.
  GlCheck("glClear(GL_COLOR_BUFFER_BIT)", "engine/core/engine.cc", 9);
  // The queue is empty by now, so this check must add nothing; a third log entry would end in
  // "Line: 10".
  GlCheck("glClear(GL_COLOR_BUFFER_BIT)", "engine/core/engine.cc", 10);
  // Inside one message the lines are parted by "\n", while LogLines() splits at "\r\n", so each
  // message with its file and line comes back as a single string.
  EXPECT_EQ(LogLines(),
              (std::vector<std::string>{"OpenGL Error: glUseProgram(program_id_) -> UNKNOWN_ERROR_CODE (1287)\n"
                          "File: engine/gl/gl_program.cc\nLine: 42",
                          "OpenGL Error: glClear(GL_COLOR_BUFFER_BIT) -> GL_INVALID_OPERATION (1282)\n"
                          "File: engine/core/engine.cc\nLine: 9"}));
}

// Read once a frame (the web host): one glGetError for the frame's checked
// calls, a clean frame logs nothing, and an error names the frame's span of
// calls and turns the checks back to each call, so its next one is exact.
TEST_F(GlLayer, OnceAFrameChecksReadOneErrorAFrame) {
  // Counts over the whole test, as `calls` is not cleared on the way: the expected numbers are
  // running totals.
  const auto get_errors = [&] { return std::count(gl_->calls.begin(), gl_->calls.end(), "glGetError()"); };
  SetGlCheckTiming(GlCheckTiming::kOnceAFrame);
  GlCheckFrame();  // nothing noted: nothing read
  EXPECT_EQ(get_errors(), 0);
  for (int line = 1; line <= 3; ++line) GlCheck("glClear(GL_COLOR_BUFFER_BIT)", "engine/a.cc", line);
  EXPECT_EQ(get_errors(), 0);
  GlCheckFrame();
  EXPECT_EQ(get_errors(), 1);

  // The frame that follows has one checked call. Its report therefore has no "one of N calls"
  // wording, but it still turns the timing back to each call.
  gl_->pending_errors = {0x0501};
  GlCheck("glViewport(x, y, w, h)", "engine/gl/gl_state.cc", 5);
  GlCheckFrame();  // a frame of one call: its own text
  EXPECT_EQ(CurrentGlCheckTiming(), GlCheckTiming::kEachCall);

  // The error just reported ended the once-a-frame timing. Without setting it again the next two
  // checks would each read an error of their own and no span would be logged.
  SetGlCheckTiming(GlCheckTiming::kOnceAFrame);
  // The frame's check takes just the first of these, 0x0502. The second, 0x0500, stays queued for
  // the glDisable check, which shows that checks are read at once again.
  gl_->pending_errors = {0x0502, 0x0500};
  GlCheck("glUseProgram(program_id_)", "engine/gl/gl_program.cc", 42);
  GlCheck("glClear(GL_COLOR_BUFFER_BIT)", "engine/core/engine.cc", 9);
  GlCheckFrame();
  EXPECT_EQ(CurrentGlCheckTiming(), GlCheckTiming::kEachCall);
  GlCheck("glDisable(GL_BLEND)", "engine/gl/gl_state.cc", 30);  // the second error, read at once
  // One read each for the clean frame, the frame of one call, the frame of two calls and the
  // glDisable check: 1 + 1 + 1 + 1 = 4.
  EXPECT_EQ(get_errors(), 4);
  EXPECT_EQ(LogLines(),
            (std::vector<std::string>{
                "OpenGL Error: glViewport(x, y, w, h) -> GL_INVALID_VALUE (1281)\nFile: engine/gl/gl_state.cc\nLine: 5",
                "OpenGL Error: one of 2 calls from glUseProgram(program_id_) to glClear(GL_COLOR_BUFFER_BIT) -> "
                "GL_INVALID_OPERATION (1282)\nFile: engine/gl/gl_program.cc\nLine: 42\nTo file: "
                "engine/core/engine.cc\nTo line: 9\nEach call is checked from here on.",
                "OpenGL Error: glDisable(GL_BLEND) -> GL_INVALID_ENUM (1280)\nFile: engine/gl/gl_state.cc\nLine: 30"}));
}

// The whole text of a check for every error GL can raise, and for a code it
// does not name.
TEST_F(GlLayer, CheckTextForEveryErrorCode) {
  // The number in brackets is the code in decimal: 0x0500 is 1280, and 0x9242, which has no name
  // here, is 37442.
  const std::pair<GLenum, const char*> cases[] = {
      {0x0500, "GL_INVALID_ENUM (1280)"},
      {0x0501, "GL_INVALID_VALUE (1281)"},
      {0x0502, "GL_INVALID_OPERATION (1282)"},
      {0x0503, "GL_STACK_OVERFLOW (1283)"},
      {0x0504, "GL_STACK_UNDERFLOW (1284)"},
      {0x0505, "GL_OUT_OF_MEMORY (1285)"},
      {0x0506, "GL_INVALID_FRAMEBUFFER_OPERATION (1286)"},
      {0x9242, "UNKNOWN_ERROR_CODE (37442)"},
  };
  // Filled in the order of the checks and compared once after the loop, because reading the log
  // inside it would stop the logger after the first case.
  std::vector<std::string> expected;
  for (const auto& [code, text] : cases) {
    gl_->pending_errors = {code};
    GlCheck("glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, p)",
            "engine/gl/gl_texture2d.cc", 31);
    expected.push_back(std::string("OpenGL Error: glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, "
                                   "GL_UNSIGNED_BYTE, p) -> ") +
                       text + "\nFile: engine/gl/gl_texture2d.cc\nLine: 31");
  }
  EXPECT_EQ(LogLines(), expected);
}

// The logged text is the source expression `program_id_`, not the value 5 it holds.
TEST_F(GlLayer, WrapperChecksQuoteTheCallAsWritten) {
  GlProgram program;
  // Set by hand instead of through Create, so glUseProgram is the first checked call and the one
  // that meets the pending error.
  program.program_id_ = 5;
  gl_->pending_errors = {0x0502};
  program.Use();
  program.program_id_ = 0;  // nothing to delete
  const std::vector<std::string> lines = LogLines();
  ASSERT_EQ(lines.size(), 1u);
  const std::string prefix = "OpenGL Error: glUseProgram(program_id_) -> GL_INVALID_OPERATION (1282)\nFile: ";
  // Only the text up to "File: " is compared exactly. The folder in front of gl_program.cc and the
  // line number may change with the build or an edit, so the next check just searches for the file
  // name.
  EXPECT_EQ(lines[0].substr(0, prefix.size()), prefix);
  EXPECT_NE(lines[0].find("gl_program.cc\nLine: "), std::string::npos) << lines[0];
}

// ---- Loading ----------------------------------------------------------------

const std::vector<std::string> kCoreNames = {
    "glGetError", "glClear", "glClearColor", "glDrawElements", "glViewport", "glEnable",
    "glDisable", "glBlendFunc", "glBindTexture", "glGenTextures", "glDeleteTextures",
    "glIsTexture", "glTexParameteri", "glTexImage2D", "glTexSubImage2D", "glPixelStorei"};
// The order is part of the test. glCheckFramebufferStatus is the 31st name, and the missing entry
// point test counts on that, so a name added or moved before it changes the 31 there as well.
const std::vector<std::string> kExtensionNames = {
    "glActiveTexture", "glAttachShader", "glBindAttribLocation", "glCompileShader",
    "glCreateProgram", "glCreateShader", "glDeleteProgram", "glDeleteShader",
    "glEnableVertexAttribArray", "glGetProgramiv", "glGetProgramInfoLog", "glGetShaderiv",
    "glGetShaderInfoLog", "glGetUniformLocation", "glLinkProgram", "glShaderSource",
    "glUseProgram", "glUniform1i", "glUniform2i", "glUniform3i", "glUniform4i", "glUniform1f",
    "glUniform2f", "glUniform3f", "glUniform4f", "glVertexAttribPointer", "glGenFramebuffers",
    "glDeleteFramebuffers", "glBindFramebuffer", "glFramebufferTexture2D",
    "glCheckFramebufferStatus", "glBlendFuncSeparate", "glGenBuffers", "glDeleteBuffers",
    "glBindBuffer", "glBufferData", "glBufferSubData"};

TEST_F(GlLayer, LoadsTheCoreSetThenThe37InOrder) {
  // InstallFakeGl() has filled the table already. Emptying it makes sure that a pointer used below
  // was put there by LoadGlFunctions().
  g_gl = GlFunctions{};
  std::vector<std::string> core_requests;
  std::vector<std::string> extension_requests;
  // Each lookup keeps its own list, so a name asked of the wrong one shows up as a difference in
  // both.
  SetGlLookup(
      [&](const char* name) {
        core_requests.push_back(name);
        return FakeGlLookup(name);
      },
      [&](const char* name) {
        extension_requests.push_back(name);
        return FakeGlLookup(name);
      });
  LoadGlFunctions();
  EXPECT_EQ(core_requests, kCoreNames);
  EXPECT_EQ(extension_requests, kExtensionNames);
  ASSERT_EQ(kExtensionNames.size(), 37u);
  // Every slot filled and usable.
  gl_->ClearCalls();
  // The fake records which function ran, so this also shows that the pointer landed in the slot of
  // its own name.
  g_gl.glBlendFuncSeparate(1, 2, 3, 4);
  EXPECT_EQ(gl_->calls, std::vector<std::string>{"glBlendFuncSeparate(1, 2, 3, 4)"});
}

// Exit code 1 with the message is the pass. The lookup ends the child with 3 if the name is not
// the 31st request, and with 4 if loading goes on after the null answer, so each failure can be
// told from the other.
TEST_F(GlLayerDeathTest, MissingEntryPointIsFatalAndStopsLoading) {
  EXPECT_EXIT(
      {
        int extension_requests = 0;
        SetGlLookup(FakeGlLookup, [&](const char* name) -> void* {
          ++extension_requests;
          if (std::strcmp(name, "glCheckFramebufferStatus") == 0) {
            // The 30 before it were loaded, and nothing is asked after it.
            if (extension_requests != 31) std::_Exit(3);
            // The lambda states its return type because nullptr and the void* from FakeGlLookup
            // differ in type, which return type deduction does not accept.
            return nullptr;
          }
          if (extension_requests > 31) std::_Exit(4);
          return FakeGlLookup(name);
        });
        LoadGlFunctions();
      },
      ExitedWithCode(1), "Velkor Engine: Error loading function: glCheckFramebufferStatus\n");
}

// ---- Binding caches ---------------------------------------------------------

TEST_F(GlLayer, BlendModeCacheComparesModeNumbers) {
  // GlCall formats the constants the same way the fake does, so the expected strings need no
  // numbers written by hand.
  const std::string disable = GlCall("glDisable", GL_BLEND);
  const std::string enable = GlCall("glEnable", GL_BLEND);
  const std::string straight = GlCall("glBlendFunc", GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  const std::string add = GlCall("glBlendFunc", GL_ONE, GL_ONE);
  const std::string premultiplied = GlCall("glBlendFunc", GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  struct Case {
    std::vector<int32_t> modes;
    std::vector<std::string> calls;
  };
  // Each case starts from reset caches, which count as mode 0, so {0} makes no call. For {1, 2}
  // both modes mean the same blending, yet the numbers differ and everything is sent again. For
  // {5, 5, 0} the second 5 is skipped and 0 then disables.
  const Case cases[] = {
      {{0}, {}},
      {{7, 0}, {disable, disable}},  // unknown disables, but is cached as 7
      {{1, 2}, {enable, straight, enable, straight}},
      {{4}, {enable, straight}},
      {{3, 3}, {enable, add}},
      {{5, 5, 0}, {enable, premultiplied, disable}},
  };
  for (const Case& c : cases) {
    // Makes the first mode of a case compare with the starting value, not with the last mode of
    // the case before, so cases can be added or moved freely.
    ResetGlCaches();
    gl_->ClearCalls();
    for (int32_t mode : c.modes) GlState::SetBlendMode(mode);
    EXPECT_EQ(gl_->calls, Checked(c.calls)) << ::testing::PrintToString(c.modes);
  }
}

// Four settings give two calls: the first equals the reset cache of four zeros, the third repeats
// the second, and the fourth differs from it in the height alone, by one.
TEST_F(GlLayer, ViewportCache) {
  GlState::SetViewport(0, 0, 0, 0);
  GlState::SetViewport(0, 0, 640, 480);
  GlState::SetViewport(0, 0, 640, 480);
  GlState::SetViewport(0, 0, 640, 481);
  EXPECT_EQ(gl_->calls, Checked({"glViewport(0, 0, 640, 480)", "glViewport(0, 0, 640, 481)"}));
}

TEST_F(GlLayer, TextureBindsOnlyOnChange) {
  GlTexture2D a, b;
  a.texture_id_ = 11;
  b.texture_id_ = 12;
  a.Bind(0);
  a.Bind(0);
  b.Bind(0);
  a.Bind(0);
  b.Bind(1);  // another unit: switched first
  // Five binds give four glBindTexture calls, as the second one repeats the first. No
  // glActiveTexture comes before the step to unit 1, because unit 0 counts as active after a
  // reset.
  EXPECT_EQ(gl_->calls, Checked({"glBindTexture(3553, 11)", "glBindTexture(3553, 12)",
                                 "glBindTexture(3553, 11)", GlCall("glActiveTexture", GL_TEXTURE0 + 1),
                                 "glBindTexture(3553, 12)"}));
  // These names were never generated. With 0 in their place the destructors have no made-up name
  // to delete.
  a.texture_id_ = b.texture_id_ = 0;
}

// After a reset the caches already stand for nothing bound. The empty list also rules out a check,
// since that would have left a glGetError.
TEST_F(GlLayer, BindDefaultWithNothingBoundDoesNothing) {
  GlFramebuffer::BindDefault();
  GlBuffer::UnbindArrayBuffer();
  EXPECT_TRUE(gl_->calls.empty());
}

// ---- Objects ----------------------------------------------------------------

TEST_F(GlLayer, TextureCreateAndUpdate) {
  {
    // The inner scope ends the texture's life before the last comparison, so the delete made by
    // its destructor can be seen.
    GlTexture2D texture;
    texture.Create(4, 2);
    EXPECT_EQ(texture.texture_id(), 1u);
    EXPECT_EQ(texture.smooth_, 0u);
    std::vector<std::string> expected = Checked({
        "glDeleteTextures(1, ptr)",
        GlCall("glPixelStorei", GL_UNPACK_ALIGNMENT, 1),
        GlCall("glPixelStorei", GL_PACK_ALIGNMENT, 1),
        "glGenTextures(1, ptr)",
        "glBindTexture(3553, 1)",
    });
    // It has to follow the bind: in GL a generated name becomes a texture only when it is first
    // bound, and before that glIsTexture answers false.
    expected.push_back("glIsTexture(1)");  // a query, not checked
    // Nearest filtering on both sides goes with smooth_ being 0. The null pointer makes
    // glTexImage2D reserve 4 x 2 pixels without contents, which Update fills later.
    for (const std::string& call : Checked({
             GlCall("glTexParameteri", GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE),
             GlCall("glTexParameteri", GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE),
             GlCall("glTexParameteri", GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST),
             GlCall("glTexParameteri", GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST),
             GlCall("glTexImage2D", GL_TEXTURE_2D, 0, GL_RGBA, 4, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                    static_cast<const void*>(nullptr)),
         })) {
      expected.push_back(call);
    }
    EXPECT_EQ(gl_->calls, expected);

    gl_->ClearCalls();
    // One 32-bit RGBA value for each of the 4 x 2 pixels; Update takes no size and uses the one
    // given to Create.
    const uint32_t pixels[8] = {};
    texture.Update(pixels);  // already bound
    EXPECT_EQ(gl_->calls, Checked({GlCall("glTexSubImage2D", GL_TEXTURE_2D, 0, 0, 0, 4, 2, GL_RGBA,
                                          GL_UNSIGNED_BYTE, static_cast<const void*>(pixels))}));
    gl_->ClearCalls();
  }
  EXPECT_EQ(gl_->calls, Checked({"glDeleteTextures(1, ptr)"}));
}

// The knob is turned inside the statement, so only the child's fake denies knowing the texture.
TEST_F(GlLayerDeathTest, TextureThatGlDoesNotKnowIsFatal) {
  EXPECT_EXIT(
      {
        CurrentFakeGl().is_texture = false;
        GlTexture2D texture;
        texture.Create(1, 1);
      },
      ExitedWithCode(1), "Velkor Engine: no texture\n");
}

// GL hands a deleted name out again; the cache must not take the new object
// for the old one.
TEST_F(GlLayer, DeletedNameDoesNotSuppressBindingItsSuccessor) {
  {
    // Each old object is bound and then destroyed at the end of its scope. Its destructor has to
    // clear the cached name, or the new object's bind of the same name would be skipped as already
    // done.
    GlTexture2D old_texture;
    old_texture.Create(1, 1);  // name 1, bound
  }
  {
    GlFramebuffer old_framebuffer;
    old_framebuffer.framebuffer_id_ = 7;
    old_framebuffer.Bind();
  }
  {
    GlProgram old_program;
    old_program.program_id_ = 9;
    old_program.Use();
  }
  // Makes the fake hand out name 1 again, as a driver may after a delete. The framebuffer and the
  // program get their repeated names, 7 and 9, by hand.
  gl_->next_name = 1;
  gl_->ClearCalls();
  GlTexture2D texture;
  texture.Create(1, 1);  // name 1 again: must be bound, or glIsTexture fails on a real driver
  GlFramebuffer framebuffer;
  framebuffer.framebuffer_id_ = 7;
  framebuffer.Bind();
  GlProgram program;
  program.program_id_ = 9;
  program.Use();
  // Only the presence of the three binds matters here, so the checks are dropped and the order and
  // the other calls are left open.
  const std::vector<std::string> calls = gl_->CallsWithoutChecks();
  for (const char* call : {"glBindTexture(3553, 1)", "glBindFramebuffer(36160, 7)", "glUseProgram(9)"}) {
    EXPECT_NE(std::find(calls.begin(), calls.end(), call), calls.end()) << call;
  }
}

// Here the same object deletes its name and gets it back within one Create. The cache therefore
// has to be cleared on that path too, not only in the destructor.
TEST_F(GlLayer, RecreatingATextureBindsTheNewName) {
  GlTexture2D texture;
  texture.Create(1, 1);
  gl_->next_name = 1;  // the driver reuses the name just deleted
  gl_->ClearCalls();
  texture.Create(2, 2);
  const std::vector<std::string> calls = gl_->CallsWithoutChecks();
  EXPECT_NE(std::find(calls.begin(), calls.end(), "glBindTexture(3553, 1)"), calls.end());
}

TEST_F(GlLayer, FramebufferCreateAndIncompleteStatus) {
  GlTexture2D texture;
  // Create needs no more than the texture's name, which comes back as the 3 in
  // glFramebufferTexture2D. As no texture was generated, the framebuffer gets name 1.
  texture.texture_id_ = 3;
  {
    GlFramebuffer framebuffer;
    framebuffer.Create(texture);
    std::vector<std::string> expected = Checked({
        "glGenFramebuffers(1, ptr)",
        GlCall("glBindFramebuffer", GL_FRAMEBUFFER, 1),
        GlCall("glFramebufferTexture2D", GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 3, 0),
        GlCall("glCheckFramebufferStatus", GL_FRAMEBUFFER),
    });
    expected.push_back(GlCall("glCheckFramebufferStatus", GL_FRAMEBUFFER));  // unchecked
    EXPECT_EQ(gl_->calls, expected);

    // Re-creating deletes the old one first; each status gives its line.
    for (GLenum status : {0x8CD6u, 0x8CD7u, 0x8CDDu, 0x1234u}) {
      // The first Create saw the complete status and logged nothing, so the log starts with the
      // first value of this loop. The calls were compared before it; from here on only the log
      // counts.
      gl_->framebuffer_status = status;
      framebuffer.Create(texture);
    }
    GlFramebuffer::BindDefault();
  }
  texture.texture_id_ = 0;
  // Four statuses give five lines. The first three appear by name, while 0x1234 has none and
  // appears as its decimal value 4660, in two wordings.
  EXPECT_EQ(LogLines(),
              (std::vector<std::string>{"Bind() error: framebuffer is incomplete: GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT",
                          "Bind() error: framebuffer is incomplete: GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT",
                          "Bind() error: framebuffer is incomplete: GL_FRAMEBUFFER_UNSUPPORTED",
                          "Bind() error: framebuffer is incomplete! Error code: 4660",
                          "Framebuffer is incomplete! Error code: 4660"}));
}

// One counter names shaders and programs alike: the vertex shader is 1, the fragment shader 2, the
// program 3. Both attribute locations are bound before glLinkProgram, because GL applies them only
// at the next link.
TEST_F(GlLayer, ProgramCreateSequence) {
  GlProgram program;
  program.Create("vs", "fs");
  EXPECT_EQ(program.program_id_, 3u);
  EXPECT_EQ(gl_->calls,
            Checked({GlCall("glCreateShader", GL_VERTEX_SHADER), "glShaderSource(1, 1, ptr, null)",
                     "glCompileShader(1)", GlCall("glGetShaderiv", 1, GL_COMPILE_STATUS, kAnyPointer),
                     GlCall("glCreateShader", GL_FRAGMENT_SHADER), "glShaderSource(2, 1, ptr, null)",
                     "glCompileShader(2)", GlCall("glGetShaderiv", 2, GL_COMPILE_STATUS, kAnyPointer),
                     "glCreateProgram()", "glAttachShader(3, 1)", "glAttachShader(3, 2)",
                     "glBindAttribLocation(3, 0, \"vPosition\")", "glBindAttribLocation(3, 1, \"vTex\")",
                     "glLinkProgram(3)", GlCall("glGetProgramiv", 3, GL_LINK_STATUS, kAnyPointer)}));
}

TEST_F(GlLayer, ShaderWithoutCompileLogIsDeletedAndYieldsZero) {
  // The log length includes the closing NUL, so 0 and 1 both mean that there is no text to report.
  // LoadShader then returns 0 instead of ending the process, which is why no death test is needed.
  for (GLint length : {0, 1}) {  // no log, or just its NUL
    gl_->compile_status = 0;
    gl_->log_length = length;
    gl_->ClearCalls();
    EXPECT_EQ(LoadShader("bad", GL_VERTEX_SHADER), 0u);
    const std::vector<std::string> calls = gl_->CallsWithoutChecks();
    ASSERT_FALSE(calls.empty());
    // The shader just created has the name before next_name. The counter runs on between the
    // passes, so that is 1 in the first and 2 in the second.
    EXPECT_EQ(calls.back(), GlCall("glDeleteShader", gl_->next_name - 1));
  }
}

// `arrange` sets the fake's knobs and `act` then runs into the failure, both in the child. They
// are plain function pointers, so a lambda used here can't capture anything. `message` is matched
// as a regular expression, so brackets in it need a backslash.
struct FatalCase {
  const char* name;
  void (*arrange)(FakeGl&);
  void (*act)();
  const char* message;
};

void CreateProgram() {
  GlProgram program;
  program.Create("vs", "fs");
}

// The order decides which failure is met: SetUniform looks up "s_texture" and ends the process if
// the location is -1, so the count is compared only once the name was found.
void UsePresentationUniforms(int32_t required_count) {
  GlProgram program;
  program.Create("vs", "fs");
  program.Use();
  program.SetUniform("s_texture", 0);
  program.CheckActiveUniforms(required_count);
}

const FatalCase kFatalCases[] = {
    {"CantCreateShader", [](FakeGl& gl) { gl.create_shader_fails = true; }, CreateProgram,
     "Velkor Engine: Can't create shader\n"},
    {"CompileLog",
     [](FakeGl& gl) {
       // log_length stays at -1, so the fake derives the length from shader_log. With a text to
       // show, a failed compile is fatal at once and no program is created.
       gl.compile_status = 0;
       gl.shader_log = "0:3(1): error: syntax error";
     },
     CreateProgram, "Velkor Engine: Error compiling shader: 0:3\\(1\\): error: syntax error\n"},
    {"CantCreateProgram", [](FakeGl& gl) { gl.create_program_fails = true; }, CreateProgram,
     "Velkor Engine: Unknown error creating program\n"},
    {"LinkLog",
     [](FakeGl& gl) {
       gl.link_status = 0;
       gl.program_log = "error: vTex unused";
     },
     CreateProgram, "Velkor Engine: Error linking program: error: vTex unused\n"},
    {"LinkWithoutLog", [](FakeGl& gl) { gl.link_status = 0; }, CreateProgram,
     "Velkor Engine: Unknown error linking program\n"},
    {"CompileWithoutLogThenLink",
     [](FakeGl& gl) {
       // A failed compile without a text is not fatal by itself: LoadShader gives 0 and Create
       // goes on to the link. That fails too, again with only a NUL for a log, so the message is
       // about the program and not the shader.
       gl.compile_status = 0;
       gl.log_length = 1;
       gl.link_status = 0;
     },
     CreateProgram, "Velkor Engine: Unknown error linking program\n"},
    {"UniformNotFound", [](FakeGl& gl) { gl.uniform_location = -1; }, [] { UsePresentationUniforms(1); },
     "Velkor Engine: s_texture not found\n"},
    {"ActiveUniformMismatch", [](FakeGl& gl) { gl.active_uniforms = 2; },
     [] { UsePresentationUniforms(1); },
     "Velkor Engine: Number of active uniforms does not match the required_count\n"},
};

class ProgramFailureDeathTest : public FakeGlTest, public ::testing::WithParamInterface<FatalCase> {};

TEST_P(ProgramFailureDeathTest, EndsTheProcessWithItsText) {
  const FatalCase& c = GetParam();
  // If `act` returned without ending the process, the test would fail, so each case has to reach
  // its fatal path.
  EXPECT_EXIT(
      {
        c.arrange(CurrentFakeGl());
        c.act();
      },
      ExitedWithCode(1), c.message);
}

// The case name becomes part of the test's name, so it has to be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(All, ProgramFailureDeathTest, ::testing::ValuesIn(kFatalCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Create used names 1 and 2 for the shaders, hence program 3. The second Use is answered by the
// cache. In glUniform1i(0, 0) the first 0 is the location the fake returned, the second the value
// passed in.
TEST_F(GlLayer, UniformAndProgramCalls) {
  GlProgram program;
  program.Create("vs", "fs");
  gl_->ClearCalls();
  program.Use();
  program.Use();
  program.SetUniform("s_texture", 0);
  program.CheckActiveUniforms(1);
  EXPECT_EQ(gl_->calls, Checked({"glUseProgram(3)", "glGetUniformLocation(3, \"s_texture\")",
                                 "glUniform1i(0, 0)", GlCall("glGetProgramiv", 3, GL_ACTIVE_UNIFORMS, kAnyPointer)}));
  gl_->ClearCalls();
}

}  // namespace
}  // namespace velkor::test
