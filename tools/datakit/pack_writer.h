// Writer of the asset pack, in the format of engine/formats/pack_format.h.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tools/datakit/byte_writer.h"

namespace nevrin::data {

class PackWriter {
 public:
  // Names must be unique: a repeated name would silently shadow the first.
  // Returns false (and keeps the first) when the name is taken.
  bool Add(std::string name, Bytes contents);
  size_t Size() const { return entries_.size(); }
  const std::vector<std::pair<std::string, Bytes>>& Entries() const { return entries_; }

  Bytes Encode() const;
  // Writes to a temporary file beside `path` and renames it into place, so a
  // failed run never leaves a truncated pack behind.
  bool WriteFile(const std::string& path) const;

 private:
  std::vector<std::pair<std::string, Bytes>> entries_;
};

// Writes bytes to a file through a temporary beside it; false on any failure.
bool WriteFileAtomically(const std::string& path, const Bytes& bytes);

}  // namespace nevrin::data
