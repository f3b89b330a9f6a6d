// The null GL: a function table that draws nothing and never fails.
#include "engine/gl/gl_null.h"

#include <atomic>
#include <cstring>

#include "engine/gl/gl_functions.h"

namespace velkor {

namespace {

// Builds one table in which each entry first gets a stub that ignores its arguments and returns a
// zero value, then replaces the few entries whose results the engine reads. NullGlFunction and
// UseNullGl both draw on that table, so lookup by name and direct filling give the same functions.
// One atomic counter names textures, framebuffers, buffers, programs and shaders alike; it starts
// at 1 because GL reserves 0 for no object.
std::atomic<GLuint> g_next_name{1};

template <class Pointer>
struct NullOf;
// Matching on the pointer type recovers the exact signature, so Call can be stored without a cast.
// Result() also compiles for void.
template <class Result, class... Args>
struct NullOf<Result(VELKOR_GL_APIENTRY*)(Args...)> {
  static Result VELKOR_GL_APIENTRY Call(Args...) { return Result(); }
};

void VELKOR_GL_APIENTRY GenNames(GLsizei count, GLuint* names) {
  for (GLsizei i = 0; i < count; ++i) names[i] = g_next_name++;
}
GLuint VELKOR_GL_APIENTRY CreateName() { return g_next_name++; }
GLuint VELKOR_GL_APIENTRY CreateShader(GLenum) { return g_next_name++; }
GLboolean VELKOR_GL_APIENTRY IsTexture(GLuint name) { return name != 0 ? GL_TRUE : GL_FALSE; }
GLenum VELKOR_GL_APIENTRY FramebufferComplete(GLenum) { return GL_FRAMEBUFFER_COMPLETE; }
GLint VELKOR_GL_APIENTRY UniformLocation(GLuint, const GLchar*) { return 0; }

void VELKOR_GL_APIENTRY ObjectParameter(GLuint, GLenum name, GLint* value) {
  switch (name) {
    case GL_COMPILE_STATUS:
    case GL_LINK_STATUS:
    // Sharing the value 1 with the statuses means GlProgram::CheckActiveUniforms passes here only
    // for a required count of 1.
    case GL_ACTIVE_UNIFORMS:
      *value = 1;
      break;
    default:
      *value = 0;
      break;
  }
}

GlFunctions MakeNullTable() {
  GlFunctions table;
// This pass must come first: the assignments below overwrite some of its stubs.
#define VELKOR_GL_NULL(result, name, params) table.name = &NullOf<decltype(table.name)>::Call;
  VELKOR_GL_FUNCTIONS(VELKOR_GL_NULL)
#undef VELKOR_GL_NULL
  table.glGenTextures = GenNames;
  table.glGenFramebuffers = GenNames;
  table.glGenBuffers = GenNames;
  table.glCreateProgram = CreateName;
  table.glCreateShader = CreateShader;
  table.glIsTexture = IsTexture;
  table.glCheckFramebufferStatus = FramebufferComplete;
  table.glGetUniformLocation = UniformLocation;
  table.glGetShaderiv = ObjectParameter;
  table.glGetProgramiv = ObjectParameter;
  return table;
}

const GlFunctions& NullTable() {
  static const GlFunctions table = MakeNullTable();
  return table;
}

}  // namespace

void* NullGlFunction(const char* name) {
  const GlFunctions& table = NullTable();
#define VELKOR_GL_FIND(result, function, params) \
  if (std::strcmp(name, #function) == 0) return reinterpret_cast<void*>(table.function);
  VELKOR_GL_FUNCTIONS(VELKOR_GL_FIND)
#undef VELKOR_GL_FIND
  return nullptr;
}

void UseNullGl() { g_gl = NullTable(); }

}  // namespace velkor
