/*
 * Gathers named entries in memory in the order they were added, encodes them together as one pack,
 * and puts files on disk through a temporary and a rename.
 */
#include "tools/datakit/pack_writer.h"

#include <cstdio>
#include <filesystem>

#include "engine/formats/pack_format.h"

namespace nevrin::data {

bool PackWriter::Add(std::string name, Bytes contents) {
  for (const auto& entry : entries_) {
    if (entry.first == name) return false;
  }
  entries_.emplace_back(std::move(name), std::move(contents));
  return true;
}

Bytes PackWriter::Encode() const { return velkor::EncodePack(entries_); }

bool PackWriter::WriteFile(const std::string& path) const { return WriteFileAtomically(path, Encode()); }

bool WriteFileAtomically(const std::string& path, const Bytes& bytes) {
  const std::string temporary = path + ".partial";
  std::FILE* file = std::fopen(temporary.c_str(), "wb");
  if (!file) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  const bool closed = std::fclose(file) == 0;
  std::error_code error;
  // Buffered bytes may reach the disk only in fclose, so a full disk can show there; both results
  // must hold before the rename.
  if (!written || !closed) {
    std::filesystem::remove(temporary, error);
    return false;
  }
  std::filesystem::rename(temporary, path, error);
  return !error;
}

}  // namespace nevrin::data
