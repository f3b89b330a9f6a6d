// A GL buffer object, owned through a single-owner pointer whose deleter
// deletes the GL buffer.
#pragma once

#include <cstdint>
#include <memory>

namespace velkor {

class GlBuffer {
 public:
  static void UnbindArrayBuffer();

  uint32_t buffer_id_ = 0;
};

struct GlBufferDeleter {
  void operator()(GlBuffer* buffer) const;
};
using GlBufferPtr = std::unique_ptr<GlBuffer, GlBufferDeleter>;

}  // namespace velkor
