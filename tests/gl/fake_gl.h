// A recording GL for tests: every entry point of the table appends its call,
// arguments formatted, to `calls`, then behaves like a healthy driver unless
// a knob below says otherwise.
#pragma once

#include <cstdint>
#include <deque>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/gl/gl_functions.h"

namespace velkor::test {

// Arguments as the fake records them: integers in decimal, input strings
// quoted, other pointers as "null" or "ptr".
// Stands for a pointer argument in an expected call.
struct AnyPointer {};
inline constexpr AnyPointer kAnyPointer;
inline std::string FormatGlArgument(AnyPointer) { return "ptr"; }
inline std::string FormatGlArgument(const char* text) {
  return text ? "\"" + std::string(text) + "\"" : "null";
}
inline std::string FormatGlArgument(char* buffer) { return buffer ? "ptr" : "null"; }
inline std::string FormatGlArgument(const void* pointer) { return pointer ? "ptr" : "null"; }
template <class T>
  requires std::is_arithmetic_v<T>
std::string FormatGlArgument(T value) {
  std::ostringstream out;
  out << +value;
  return out.str();
}

// "glBindTexture(3553, 1)" for GlCall("glBindTexture", GL_TEXTURE_2D, 1).
template <class... Args>
std::string GlCall(const char* name, Args... args) {
  std::string text = std::string(name) + "(";
  bool first = true;
  ((text += (first ? "" : ", ") + FormatGlArgument(args), first = false), ...);
  return text + ")";
}

struct FakeGl {
  std::vector<std::string> calls;      // every call, glGetError included
  std::vector<std::string> requested;  // names asked of the lookup, in order
  std::string missing;                 // the lookup answers null for this name

  std::deque<GLenum> pending_errors;   // glGetError hands these out first
  GLuint next_name = 1;                // for every glGen*/glCreate*
  bool create_shader_fails = false;
  bool create_program_fails = false;
  bool is_texture = true;
  GLint compile_status = 1;
  GLint link_status = 1;
  std::string shader_log;  // what the driver gives as the info log
  std::string program_log;
  // GL_INFO_LOG_LENGTH counts the NUL; -1 derives it from the logs above.
  GLint log_length = -1;
  GLint active_uniforms = 1;
  GLint uniform_location = 0;
  GLenum framebuffer_status = 0x8CD5;  // complete

  // The calls without the glGetError of every check.
  std::vector<std::string> CallsWithoutChecks() const;
  void ClearCalls() { calls.clear(); }
};

// Installs a fresh fake as the current one and fills the GL table with it.
FakeGl& InstallFakeGl();
FakeGl& CurrentFakeGl();
// Lookup shaped like the host's: the fake's function for `name`, recording the
// request; null for `missing` or an unknown name.
void* FakeGlLookup(const char* name);

}  // namespace velkor::test
