// The GL function table: loading its entry points and checking GL errors.
#include "engine/gl/gl_functions.h"

#include "engine/core/fatal.h"
#include "engine/host.h"
#include "engine/core/log.h"

namespace velkor {

// Holds the table of GL pointers, fills it and reports GL errors. LoadGlFunctions expands the two
// name lists into one LoadOne call per function, with the host lookup chosen by list, and has to
// run before other GL use. GlCheck then reads the error state after a call and logs what it finds.
GlFunctions g_gl;

namespace {

template <class Pointer>
void LoadOne(Pointer& slot, const char* name, void* (*lookup)(const char*)) {
  void* address = lookup(name);
  // Only null counts as missing.
  if (address == nullptr) FatalError("Error loading function: ", name);
  slot = reinterpret_cast<Pointer>(address);
}

}  // namespace

void LoadGlFunctions() {
// #name makes the lookup string from the member name, so slot and request cannot differ. Including
// gl_calls.h here would break this, as its macros rewrite the names.
#define VELKOR_GL_LOAD_CORE(result, name, params) LoadOne(g_gl.name, #name, HostGetGlCoreFunction);
  VELKOR_GL_CORE_FUNCTIONS(VELKOR_GL_LOAD_CORE)
#undef VELKOR_GL_LOAD_CORE
#define VELKOR_GL_LOAD_EXTENSION(result, name, params) \
  LoadOne(g_gl.name, #name, HostGetGlExtensionFunction);
  VELKOR_GL_EXTENSION_FUNCTIONS(VELKOR_GL_LOAD_EXTENSION)
#undef VELKOR_GL_LOAD_EXTENSION
}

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

void GlCheck(const char* expression, const char* file, int line) {
  // glGetError clears the flag it returns, so an error left by an earlier unchecked call is
  // reported here against this expression.
  const GLenum code = g_gl.glGetError();
  if (code == GL_NO_ERROR) return;
  *LogStream() << "OpenGL Error: " << expression << " -> " << GlErrorName(code) << " (" << code
               << ")\nFile: " << file << "\nLine: " << line;
}

}  // namespace velkor
