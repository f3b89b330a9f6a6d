// A linked vertex + fragment shader program, held through shared ownership.
#pragma once

#include <cstdint>

namespace velkor {

uint32_t LoadShader(const char* source, uint32_t type);

class GlProgram {
 public:
  GlProgram() = default;
  GlProgram(const GlProgram&) = delete;
  GlProgram& operator=(const GlProgram&) = delete;
  ~GlProgram();

  void Create(const char* vertex_source, const char* fragment_source);
  void Use();
  int32_t GetUniformLocation(const char* name);
  void SetUniform(const char* name, int32_t value);
  void CheckActiveUniforms(int32_t required_count);

  uint32_t program_id_ = 0;
};

}  // namespace velkor
