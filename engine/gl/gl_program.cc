// Compiling and linking shader programs.
#include "engine/gl/gl_program.h"

#include <cstddef>
#include <string>

#include "engine/core/fatal.h"
#include "engine/gl/gl_calls.h"
#include "engine/gl/gl_state.h"

namespace velkor {

namespace {

// A program deleted while current stays current in GL until another one is
// used, but its name may come back later: the cache must not keep it.
void DeleteProgram(uint32_t program_id_) {
  if (program_id_ != 0 && g_gl_caches.current_program == program_id_) g_gl_caches.current_program = 0;
  GL_CHECK(glDeleteProgram(program_id_));
}

}  // namespace

// Returns the shader name, or 0 when compilation fails and GL has no log text; a failure with a
// log goes to FatalError with that text.
uint32_t LoadShader(const char* shaderSrc, uint32_t type) {
  GLuint shader = 0;
  GL_CHECK(shader = glCreateShader(type));
  if (shader == 0) FatalError("Can't create shader");
  GL_CHECK(glShaderSource(shader, 1, &shaderSrc, NULL));
  GL_CHECK(glCompileShader(shader));
  GLint compiled = 0;
  GL_CHECK(glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled));
  if (compiled) return shader;
  GLint infoLen = 0;
  GL_CHECK(glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &infoLen));
  // GL counts the terminating null in this length, so 0 and 1 both mean there is no text. For a
  // length of 20 the string gets 21 zeroed bytes and GL writes at most 20 of them.
  if (infoLen > 1) {
    std::string infoLog(static_cast<size_t>(infoLen) + 1, '\0');
    GL_CHECK(glGetShaderInfoLog(shader, infoLen, NULL, &infoLog.front()));
    FatalError("Error compiling shader: ", infoLog.c_str());
  }
  GL_CHECK(glDeleteShader(shader));
  return 0;
}

GlProgram::~GlProgram() { DeleteProgram(program_id_); }

void GlProgram::Create(const char* vertex_source, const char* fragment_source) {
  // An object can be created again: its earlier program goes first, and the cache forgets it if it
  // was current.
  if (program_id_ != 0) DeleteProgram(program_id_);
  const GLuint vertexShader = LoadShader(vertex_source, GL_VERTEX_SHADER);
  const GLuint fragmentShader = LoadShader(fragment_source, GL_FRAGMENT_SHADER);
  GL_CHECK(program_id_ = glCreateProgram());
  if (program_id_ == 0) FatalError("Unknown error creating program");
  GL_CHECK(glAttachShader(program_id_, vertexShader));
  GL_CHECK(glAttachShader(program_id_, fragmentShader));
  // Attribute bindings take effect only at link time, so both must precede glLinkProgram. They fix
  // vPosition at 0 and vTex at 1 for each program made here.
  GL_CHECK(glBindAttribLocation(program_id_, 0, "vPosition"));
  GL_CHECK(glBindAttribLocation(program_id_, 1, "vTex"));
  GL_CHECK(glLinkProgram(program_id_));
  GLint linked = 0;
  GL_CHECK(glGetProgramiv(program_id_, GL_LINK_STATUS, &linked));
  if (linked) return;
  GLint infoLen = 0;
  GL_CHECK(glGetProgramiv(program_id_, GL_INFO_LOG_LENGTH, &infoLen));
  if (infoLen > 1) {
    std::string infoLog(static_cast<size_t>(infoLen) + 1, '\0');
    GL_CHECK(glGetProgramInfoLog(program_id_, infoLen, NULL, &infoLog.front()));
    FatalError("Error linking program: ", infoLog.c_str());
  }
  DeleteProgram(program_id_);
  FatalError("Unknown error linking program");
}

void GlProgram::Use() {
  // The early return holds only while the cache mirrors GL, so a direct glUseProgram elsewhere
  // must update current_program too.
  if (program_id_ == g_gl_caches.current_program) return;
  g_gl_caches.current_program = program_id_;
  GL_CHECK(glUseProgram(program_id_));
}

int32_t GlProgram::GetUniformLocation(const char* name) {
  GLint loc = -1;
  GL_CHECK(loc = glGetUniformLocation(program_id_, name));
  // Location 0 is valid; GL gives -1 for an unknown name and also for a declared uniform that the
  // linker dropped as unused.
  if (loc < 0) FatalError(name, " not found");
  return loc;
}

void GlProgram::SetUniform(const char* name, int32_t value) {
  // glUniform1i writes to the current program, whereas the location comes from program_id_, so
  // call Use first. The name is looked up again on each call.
  GL_CHECK(glUniform1i(GetUniformLocation(name), value));
}

// GL counts only uniforms that survive linking, so required_count must leave out those that the
// shaders declare but do not use.
void GlProgram::CheckActiveUniforms(int32_t required_count) {
  GLint ufs = 0;
  GL_CHECK(glGetProgramiv(program_id_, GL_ACTIVE_UNIFORMS, &ufs));
  if (ufs != required_count) FatalError("Number of active uniforms does not match the required_count");
}

}  // namespace velkor
