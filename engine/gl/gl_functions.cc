// The GL function table: loading its entry points and checking GL errors.
#include "engine/gl/gl_functions.h"

#include "engine/core/fatal.h"
#include "engine/host.h"
#include "engine/core/log.h"

namespace velkor {

// The pointers are null until LoadGlFunctions has run, so no GL call may come before it.
GlFunctions g_gl;

namespace {

// Pointer is deduced from the slot, so each address is cast to that entry's own signature.
template <class Pointer>
void LoadOne(Pointer& slot, const char* name, void* (*lookup)(const char*)) {
  void* address = lookup(name);
  // Only null counts as missing.
  if (address == nullptr) FatalError("Error loading function: ", name);
  slot = reinterpret_cast<Pointer>(address);
}

}  // namespace

// Each header list expands to one LoadOne call per entry, so list order is load order, and #name
// makes the lookup string from the member's own name.
void LoadGlFunctions() {
#define VELKOR_GL_LOAD_CORE(result, name, params) LoadOne(g_gl.name, #name, HostGetGlCoreFunction);
  VELKOR_GL_CORE_FUNCTIONS(VELKOR_GL_LOAD_CORE)
#undef VELKOR_GL_LOAD_CORE
#define VELKOR_GL_LOAD_EXTENSION(result, name, params) \
  LoadOne(g_gl.name, #name, HostGetGlExtensionFunction);
  VELKOR_GL_EXTENSION_FUNCTIONS(VELKOR_GL_LOAD_EXTENSION)
#undef VELKOR_GL_LOAD_EXTENSION
}

// LogError prints the number beside the name, so an unknown code can still be told apart.
const char* GlErrorName(GLenum code) {
  switch (code) {
    case GL_INVALID_ENUM: return "GL_INVALID_ENUM";
    case GL_INVALID_VALUE: return "GL_INVALID_VALUE";
    case GL_INVALID_OPERATION: return "GL_INVALID_OPERATION";
    case GL_STACK_OVERFLOW: return "GL_STACK_OVERFLOW";
    case GL_STACK_UNDERFLOW: return "GL_STACK_UNDERFLOW";
    case GL_OUT_OF_MEMORY: return "GL_OUT_OF_MEMORY";
    case GL_INVALID_FRAMEBUFFER_OPERATION: return "GL_INVALID_FRAMEBUFFER_OPERATION";
    default: return "UNKNOWN_ERROR_CODE";
  }
}

namespace {

// Holds the pointers, not copies of the text. GL_CHECK passes string literals, which live long
// enough to be logged at the end of a frame; other callers must pass strings that do too.
struct CheckedCall {
  const char* expression = nullptr;
  const char* file = nullptr;
  int line = 0;
};

// Engine thread only, like every GL call.
GlCheckTiming g_check_timing = GlCheckTiming::kEachCall;
// This and the next field mean something only while g_unchecked_calls is above 0.
CheckedCall g_first_unchecked;
CheckedCall g_last_unchecked;
int64_t g_unchecked_calls = 0;

void LogError(GLenum code, const CheckedCall& call) {
  *LogStream() << "OpenGL Error: " << call.expression << " -> " << GlErrorName(code) << " (" << code
               << ")\nFile: " << call.file << "\nLine: " << call.line;
}

void LogErrorInSpan(GLenum code, const CheckedCall& first, const CheckedCall& last, int64_t calls) {
  *LogStream() << "OpenGL Error: one of " << calls << " calls from " << first.expression << " to "
               << last.expression << " -> " << GlErrorName(code) << " (" << code << ")\nFile: " << first.file
               << "\nLine: " << first.line << "\nTo file: " << last.file << "\nTo line: " << last.line
               << "\nEach call is checked from here on.";
}

}  // namespace

void GlCheck(const char* expression, const char* file, int line) {
  if (g_check_timing == GlCheckTiming::kOnceAFrame) {
    g_last_unchecked = {expression, file, line};
    // The first call of a span sets both ends; later ones move only the last.
    if (g_unchecked_calls++ == 0) g_first_unchecked = g_last_unchecked;
    return;
  }
  // Called bare, since GL_CHECK here would call GlCheck again without end.
  const GLenum code = g_gl.glGetError();
  if (code == GL_NO_ERROR) return;
  LogError(code, {expression, file, line});
}

void SetGlCheckTiming(GlCheckTiming timing) {
  // Must come before the timing changes, because GlCheckFrame returns at once in the each-call
  // timing.
  if (timing == GlCheckTiming::kEachCall) GlCheckFrame();  // nothing noted goes unread
  g_check_timing = timing;
}

GlCheckTiming CurrentGlCheckTiming() { return g_check_timing; }

void GlCheckFrame() {
  if (g_check_timing != GlCheckTiming::kOnceAFrame || g_unchecked_calls == 0) return;
  const int64_t calls = g_unchecked_calls;
  // Reset before the error is read, so the next span starts empty whatever the outcome.
  g_unchecked_calls = 0;
  const GLenum code = g_gl.glGetError();
  if (code == GL_NO_ERROR) return;
  // With one call noted the culprit is known. With three, the error could come from any of them,
  // so the log names the first, the last and the count.
  if (calls == 1) {
    LogError(code, g_last_unchecked);
  } else {
    LogErrorInSpan(code, g_first_unchecked, g_last_unchecked, calls);
  }
  // Set only after an error, and it stays until SetGlCheckTiming is called again.
  g_check_timing = GlCheckTiming::kEachCall;
}

}  // namespace velkor
