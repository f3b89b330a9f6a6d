/*
 * Puts a table of recording functions behind g_gl and answers their calls as a driver would. A
 * call first reaches Recorder::Call, which writes it to the current FakeGl, then goes on through
 * the matching slot of g_behaviour, where the replaced functions take their answers from that same
 * FakeGl. GL entry points are plain function pointers without a context argument, so this state
 * lives in globals. InstallFakeGl has to run before a recorder, the lookup or CurrentFakeGl is
 * used, since g_fake is null until then.
 */
#include "fake_gl.h"

#include <cstring>
#include <memory>

#include "engine/gl/gl_null.h"

namespace velkor::test {

namespace {

// The list that numbers the functions here also fills kNames, so k_##name is the position of its
// own name there.
enum FunctionIndex : int {
#define VELKOR_FAKE_INDEX(result, name, params) k_##name,
  VELKOR_GL_FUNCTIONS(VELKOR_FAKE_INDEX)
#undef VELKOR_FAKE_INDEX
  kFunctionCount
};

constexpr const char* kNames[] = {
#define VELKOR_FAKE_NAME(result, name, params) #name,
    VELKOR_GL_FUNCTIONS(VELKOR_FAKE_NAME)
#undef VELKOR_FAKE_NAME
};

std::unique_ptr<FakeGl> g_fake;
// What each call does after it was recorded.
GlFunctions g_behaviour;

template <int kIndex, auto kMember, class Pointer>
struct Recorder;
// Splits the pointer type into result and arguments, so Call gets the exact signature of the slot
// it fills.
template <int kIndex, auto kMember, class Result, class... Args>
struct Recorder<kIndex, kMember, Result(VELKOR_GL_APIENTRY*)(Args...)> {
  static Result VELKOR_GL_APIENTRY Call(Args... args) {
    g_fake->calls.push_back(GlCall(kNames[kIndex], args...));
    return (g_behaviour.*kMember)(args...);
  }
};

GlFunctions MakeRecorders() {
  GlFunctions table;
#define VELKOR_FAKE_RECORDER(result, name, params) \
  table.name = &Recorder<k_##name, &GlFunctions::name, decltype(table.name)>::Call;
  VELKOR_GL_FUNCTIONS(VELKOR_FAKE_RECORDER)
#undef VELKOR_FAKE_RECORDER
  return table;
}

const GlFunctions& Recorders() {
  static const GlFunctions table = MakeRecorders();
  return table;
}

GLenum VELKOR_GL_APIENTRY GetError() {
  if (g_fake->pending_errors.empty()) return GL_NO_ERROR;
  const GLenum code = g_fake->pending_errors.front();
  g_fake->pending_errors.pop_front();
  return code;
}
// One counter serves textures, framebuffers, buffers, shaders and programs: two shaders take 1 and
// 2, and the program after them is 3.
void VELKOR_GL_APIENTRY GenNames(GLsizei count, GLuint* names) {
  for (GLsizei i = 0; i < count; ++i) names[i] = g_fake->next_name++;
}
GLuint VELKOR_GL_APIENTRY CreateProgram() {
  return g_fake->create_program_fails ? 0 : g_fake->next_name++;
}
GLuint VELKOR_GL_APIENTRY CreateShader(GLenum) {
  return g_fake->create_shader_fails ? 0 : g_fake->next_name++;
}
GLboolean VELKOR_GL_APIENTRY IsTexture(GLuint) { return g_fake->is_texture ? 1 : 0; }
GLenum VELKOR_GL_APIENTRY FramebufferStatus(GLenum) { return g_fake->framebuffer_status; }
GLint VELKOR_GL_APIENTRY UniformLocation(GLuint, const GLchar*) { return g_fake->uniform_location; }

// A knob of 0 or more wins over the text; otherwise "abc" gives 4 and an empty log 0.
GLint LogLength(const std::string& log) {
  if (g_fake->log_length >= 0) return g_fake->log_length;
  return log.empty() ? 0 : static_cast<GLint>(log.size() + 1);
}

void VELKOR_GL_APIENTRY ShaderParameter(GLuint, GLenum name, GLint* value) {
  *value = name == GL_COMPILE_STATUS    ? g_fake->compile_status
           : name == GL_INFO_LOG_LENGTH ? LogLength(g_fake->shader_log)
                                        : 0;
}
void VELKOR_GL_APIENTRY ProgramParameter(GLuint, GLenum name, GLint* value) {
  *value = name == GL_LINK_STATUS       ? g_fake->link_status
           : name == GL_INFO_LOG_LENGTH ? LogLength(g_fake->program_log)
           : name == GL_ACTIVE_UNIFORMS ? g_fake->active_uniforms
                                        : 0;
}
// Like a driver: at most size - 1 characters and a NUL.
void CopyLog(const std::string& log, GLsizei size, GLchar* out) {
  // Without this, size 0 would turn size - 1 into a huge size_t, and the whole log would be copied
  // into a buffer with no room.
  if (size <= 0) return;
  const size_t count = std::min(log.size(), static_cast<size_t>(size - 1));
  std::memcpy(out, log.data(), count);
  out[count] = '\0';
}
void VELKOR_GL_APIENTRY ShaderLog(GLuint, GLsizei size, GLsizei*, GLchar* out) {
  CopyLog(g_fake->shader_log, size, out);
}
void VELKOR_GL_APIENTRY ProgramLog(GLuint, GLsizei size, GLsizei*, GLchar* out) {
  CopyLog(g_fake->program_log, size, out);
}

// Each slot first gets its null function; the assignments below replace those that need an answer,
// so they must come after the macro.
GlFunctions MakeBehaviour() {
  GlFunctions table;
#define VELKOR_FAKE_NULL(result, name, params) \
  table.name = reinterpret_cast<decltype(table.name)>(NullGlFunction(#name));
  VELKOR_GL_FUNCTIONS(VELKOR_FAKE_NULL)
#undef VELKOR_FAKE_NULL
  table.glGetError = GetError;
  table.glGenTextures = GenNames;
  table.glGenFramebuffers = GenNames;
  table.glGenBuffers = GenNames;
  table.glCreateProgram = CreateProgram;
  table.glCreateShader = CreateShader;
  table.glIsTexture = IsTexture;
  table.glCheckFramebufferStatus = FramebufferStatus;
  table.glGetUniformLocation = UniformLocation;
  table.glGetShaderiv = ShaderParameter;
  table.glGetProgramiv = ProgramParameter;
  table.glGetShaderInfoLog = ShaderLog;
  table.glGetProgramInfoLog = ProgramLog;
  return table;
}

}  // namespace

std::vector<std::string> FakeGl::CallsWithoutChecks() const {
  std::vector<std::string> result;
  for (const std::string& call : calls) {
    if (call != "glGetError()") result.push_back(call);
  }
  return result;
}

// Destroys the previous fake, so references to it dangle afterwards.
FakeGl& InstallFakeGl() {
  g_fake = std::make_unique<FakeGl>();
  g_behaviour = MakeBehaviour();
  g_gl = Recorders();
  return *g_fake;
}

FakeGl& CurrentFakeGl() { return *g_fake; }

void* FakeGlLookup(const char* name) {
  // Noted before the check for missing, so a refused name is listed too.
  g_fake->requested.push_back(name);
  if (g_fake->missing == name) return nullptr;
  const GlFunctions& table = Recorders();
#define VELKOR_FAKE_FIND(result, function, params) \
  if (std::strcmp(name, #function) == 0) return reinterpret_cast<void*>(table.function);
  VELKOR_GL_FUNCTIONS(VELKOR_FAKE_FIND)
#undef VELKOR_FAKE_FIND
  return nullptr;
}

}  // namespace velkor::test
