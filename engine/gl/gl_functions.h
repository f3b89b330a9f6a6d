// The OpenGL entry points the engine calls, all through one table of
// pointers that LoadGlFunctions fills from the host's lookups. Our own GL
// types and constants: no system GL header is needed anywhere in the core.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(_WIN32)
// Declares the GL interface as two lists of X(result, name, params) entries and derives the table
// from them by passing in different macros. GlFunctions turns each entry into a pointer member,
// and LoadGlFunctions turns each into a lookup that fills that member of g_gl. GL_CHECK runs a
// call and then GlCheck, which reads the error. The calling convention goes into each pointer
// type: 32-bit Windows exports GL as __stdcall, and another convention would unbalance the stack.
// A new function needs a list entry here and a macro in gl_calls.h.
#define VELKOR_GL_APIENTRY __stdcall
#else
#define VELKOR_GL_APIENTRY
#endif

namespace velkor {

using GLenum = uint32_t;
using GLboolean = uint8_t;
using GLbitfield = uint32_t;
using GLint = int32_t;
using GLuint = uint32_t;
using GLsizei = int32_t;
using GLfloat = float;
using GLchar = char;
using GLsizeiptr = ptrdiff_t;
using GLintptr = ptrdiff_t;

inline constexpr GLenum GL_NO_ERROR = 0;
inline constexpr GLboolean GL_FALSE = 0;
inline constexpr GLboolean GL_TRUE = 1;
// The codes 0x0500 to 0x0506 each have a case in GlErrorName; a code without one is logged as
// UNKNOWN_ERROR_CODE beside its number.
inline constexpr GLenum GL_INVALID_ENUM = 0x0500;
inline constexpr GLenum GL_INVALID_VALUE = 0x0501;
inline constexpr GLenum GL_INVALID_OPERATION = 0x0502;
inline constexpr GLenum GL_STACK_OVERFLOW = 0x0503;
inline constexpr GLenum GL_STACK_UNDERFLOW = 0x0504;
inline constexpr GLenum GL_OUT_OF_MEMORY = 0x0505;
inline constexpr GLenum GL_INVALID_FRAMEBUFFER_OPERATION = 0x0506;

// A bit rather than an enumerated value, so it can be combined with other clear bits by |.
inline constexpr GLbitfield GL_COLOR_BUFFER_BIT = 0x00004000;
inline constexpr GLenum GL_TRIANGLES = 0x0004;
inline constexpr GLenum GL_BLEND = 0x0BE2;
inline constexpr GLenum GL_ONE = 1;
// With GL_ONE_MINUS_SRC_ALPHA as the destination factor this gives ordinary blending: a source
// alpha of 0.25 takes a quarter of the new colour and three quarters of the old.
inline constexpr GLenum GL_SRC_ALPHA = 0x0302;
inline constexpr GLenum GL_ONE_MINUS_SRC_ALPHA = 0x0303;
inline constexpr GLenum GL_UNSIGNED_BYTE = 0x1401;
// As the index type of glDrawElements it means four bytes per index, so the indices must be
// uint32_t values.
inline constexpr GLenum GL_UNSIGNED_INT = 0x1405;
inline constexpr GLenum GL_FLOAT = 0x1406;
// Together with GL_UNSIGNED_BYTE this matches the memory layout of Rgba, so its pixels can be
// passed to GL without reordering.
inline constexpr GLenum GL_RGBA = 0x1908;
inline constexpr GLenum GL_TEXTURE_2D = 0x0DE1;
inline constexpr GLenum GL_TEXTURE_MAG_FILTER = 0x2800;
// GL's default minifying filter expects mipmaps, so a texture with a single level counts as
// incomplete until this is set to a filter such as GL_NEAREST.
inline constexpr GLenum GL_TEXTURE_MIN_FILTER = 0x2801;
inline constexpr GLenum GL_TEXTURE_WRAP_S = 0x2802;
inline constexpr GLenum GL_TEXTURE_WRAP_T = 0x2803;
// GLint rather than GLenum because it is passed as the value, the third parameter of
// glTexParameteri; the names above go in the second.
inline constexpr GLint GL_NEAREST = 0x2600;
// Repeats the edge texel outside the image, where GL's default wrap mode would bring in the
// opposite edge.
inline constexpr GLint GL_CLAMP_TO_EDGE = 0x812F;
// Alignment of row starts in uploads, 4 by default. Tightly packed Rgba rows fit that at any
// width; with 8, a 3-pixel row of 12 bytes would be stepped over as 16.
inline constexpr GLenum GL_UNPACK_ALIGNMENT = 0x0CF5;
inline constexpr GLenum GL_PACK_ALIGNMENT = 0x0D05;
// Unit n is GL_TEXTURE0 + n for glActiveTexture, so unit 2 is 0x84C2, while a sampler uniform
// takes the plain 2.
inline constexpr GLenum GL_TEXTURE0 = 0x84C0;
// While a buffer is bound here, the pointer given to glVertexAttribPointer is a byte offset into
// it; with 0 bound it is a client memory address.
inline constexpr GLenum GL_ARRAY_BUFFER = 0x8892;
inline constexpr GLenum GL_FRAGMENT_SHADER = 0x8B30;
inline constexpr GLenum GL_VERTEX_SHADER = 0x8B31;
// Asked of a shader through glGetShaderiv, while GL_LINK_STATUS is asked of a program through
// glGetProgramiv.
inline constexpr GLenum GL_COMPILE_STATUS = 0x8B81;
inline constexpr GLenum GL_LINK_STATUS = 0x8B82;
// The length counts the terminating null, so a buffer of this size holds the whole log; 0 means
// there is none.
inline constexpr GLenum GL_INFO_LOG_LENGTH = 0x8B84;
inline constexpr GLenum GL_ACTIVE_UNIFORMS = 0x8B86;
inline constexpr GLenum GL_FRAMEBUFFER = 0x8D40;
inline constexpr GLenum GL_COLOR_ATTACHMENT0 = 0x8CE0;
// LogIncomplete returns silently on this value; the three codes below are logged by name, others
// only by number.
inline constexpr GLenum GL_FRAMEBUFFER_COMPLETE = 0x8CD5;
inline constexpr GLenum GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT = 0x8CD6;
inline constexpr GLenum GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT = 0x8CD7;
inline constexpr GLenum GL_FRAMEBUFFER_UNSUPPORTED = 0x8CDD;

// X(result, name, (parameter types)). The OpenGL 1.1 functions, taken from
// the system library (HostGetGlCoreFunction).
#define VELKOR_GL_CORE_FUNCTIONS(X)                                                          \
  X(GLenum, glGetError, ())                                                                  \
  X(void, glClear, (GLbitfield))                                                             \
  X(void, glClearColor, (GLfloat, GLfloat, GLfloat, GLfloat))                                \
  X(void, glDrawElements, (GLenum, GLsizei, GLenum, const void*))                            \
  X(void, glViewport, (GLint, GLint, GLsizei, GLsizei))                                      \
  X(void, glEnable, (GLenum))                                                                \
  X(void, glDisable, (GLenum))                                                               \
  X(void, glBlendFunc, (GLenum, GLenum))                                                     \
  X(void, glBindTexture, (GLenum, GLuint))                                                   \
  X(void, glGenTextures, (GLsizei, GLuint*))                                                 \
  X(void, glDeleteTextures, (GLsizei, const GLuint*))                                        \
  X(GLboolean, glIsTexture, (GLuint))                                                        \
  X(void, glTexParameteri, (GLenum, GLenum, GLint))                                          \
  X(void, glTexImage2D, (GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum,      \
                         const void*))                                                       \
  X(void, glTexSubImage2D, (GLenum, GLint, GLint, GLint, GLsizei, GLsizei, GLenum, GLenum,   \
                            const void*))                                                    \
  X(void, glPixelStorei, (GLenum, GLint))

// The 37 later entry points, loaded by name in exactly this order
// (HostGetGlExtensionFunction).
#define VELKOR_GL_EXTENSION_FUNCTIONS(X)                                                     \
  X(void, glActiveTexture, (GLenum))                                                         \
  X(void, glAttachShader, (GLuint, GLuint))                                                  \
  X(void, glBindAttribLocation, (GLuint, GLuint, const GLchar*))                             \
  X(void, glCompileShader, (GLuint))                                                         \
  X(GLuint, glCreateProgram, ())                                                             \
  X(GLuint, glCreateShader, (GLenum))                                                        \
  X(void, glDeleteProgram, (GLuint))                                                         \
  X(void, glDeleteShader, (GLuint))                                                          \
  X(void, glEnableVertexAttribArray, (GLuint))                                               \
  X(void, glGetProgramiv, (GLuint, GLenum, GLint*))                                          \
  X(void, glGetProgramInfoLog, (GLuint, GLsizei, GLsizei*, GLchar*))                         \
  X(void, glGetShaderiv, (GLuint, GLenum, GLint*))                                           \
  X(void, glGetShaderInfoLog, (GLuint, GLsizei, GLsizei*, GLchar*))                          \
  X(GLint, glGetUniformLocation, (GLuint, const GLchar*))                                    \
  X(void, glLinkProgram, (GLuint))                                                           \
  X(void, glShaderSource, (GLuint, GLsizei, const GLchar* const*, const GLint*))             \
  X(void, glUseProgram, (GLuint))                                                            \
  X(void, glUniform1i, (GLint, GLint))                                                       \
  X(void, glUniform2i, (GLint, GLint, GLint))                                                \
  X(void, glUniform3i, (GLint, GLint, GLint, GLint))                                         \
  X(void, glUniform4i, (GLint, GLint, GLint, GLint, GLint))                                  \
  X(void, glUniform1f, (GLint, GLfloat))                                                     \
  X(void, glUniform2f, (GLint, GLfloat, GLfloat))                                            \
  X(void, glUniform3f, (GLint, GLfloat, GLfloat, GLfloat))                                   \
  X(void, glUniform4f, (GLint, GLfloat, GLfloat, GLfloat, GLfloat))                          \
  X(void, glVertexAttribPointer, (GLuint, GLint, GLenum, GLboolean, GLsizei, const void*))   \
  X(void, glGenFramebuffers, (GLsizei, GLuint*))                                             \
  X(void, glDeleteFramebuffers, (GLsizei, const GLuint*))                                    \
  X(void, glBindFramebuffer, (GLenum, GLuint))                                               \
  X(void, glFramebufferTexture2D, (GLenum, GLenum, GLenum, GLuint, GLint))                   \
  X(GLenum, glCheckFramebufferStatus, (GLenum))                                              \
  X(void, glBlendFuncSeparate, (GLenum, GLenum, GLenum, GLenum))                             \
  X(void, glGenBuffers, (GLsizei, GLuint*))                                                  \
  X(void, glDeleteBuffers, (GLsizei, const GLuint*))                                         \
  X(void, glBindBuffer, (GLenum, GLuint))                                                    \
  X(void, glBufferData, (GLenum, GLsizeiptr, const void*, GLenum))                           \
  X(void, glBufferSubData, (GLenum, GLintptr, GLsizeiptr, const void*))

// Core entries come first, which sets the member order in GlFunctions; loading expands the two
// lists separately.
#define VELKOR_GL_FUNCTIONS(X) VELKOR_GL_CORE_FUNCTIONS(X) VELKOR_GL_EXTENSION_FUNCTIONS(X)

// Each pointer starts null, so a call made before LoadGlFunctions would go through a null pointer.
struct GlFunctions {
// For glClear on Windows this becomes void(__stdcall* glClear) (GLbitfield) = nullptr. The list
// entries put params in parentheses, which lets several types pass as one macro argument.
#define VELKOR_GL_MEMBER(result, name, params) result(VELKOR_GL_APIENTRY* name) params = nullptr;
  VELKOR_GL_FUNCTIONS(VELKOR_GL_MEMBER)
#undef VELKOR_GL_MEMBER
};

// The table every GL call of the engine goes through. Written by the loaders
// on the engine thread before any GL object exists; read-only afterwards.
extern GlFunctions g_gl;

// Fills the whole table: the OpenGL 1.1 functions first, then the 37 later
// entry points in their fixed order. The first null lookup is fatal with
// "Error loading function: " + name; nothing after it is requested.
void LoadGlFunctions();

// Reads one error from GL; when there is one, logs the expression text, the
// error's name and code, the file and the line. Never fatal. In the
// once-a-frame timing it only notes the call for GlCheckFrame.
void GlCheck(const char* expression, const char* file, int line);
// Returns string literals, so the caller has nothing to free and may keep the pointer.
const char* GlErrorName(GLenum code);

// When the checks read GL's error. After each call is the default. Where every
// glGetError is a round trip to another process (WebGL in a browser) a host
// may read it once a frame instead: GL keeps the first error raised until it
// is read, so a frame without error logs nothing either way. A frame with one
// logs the span of calls it came from, and from then on each call is checked
// again, so the next occurrence names its call exactly.
enum class GlCheckTiming { kEachCall, kOnceAFrame };
void SetGlCheckTiming(GlCheckTiming timing);
GlCheckTiming CurrentGlCheckTiming();
// Once a frame: reads one error for the calls noted since the last frame.
// Does nothing in the each-call timing or when no call was noted.
void GlCheckFrame();

}  // namespace velkor

// A GL call followed by its check; the logged text is the call as written.
#define GL_CHECK(...)                                  \
  do {                                                 \
    __VA_ARGS__;                                       \
    ::velkor::GlCheck(#__VA_ARGS__, __FILE__, __LINE__); \
  } while (0)
