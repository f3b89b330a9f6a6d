/*
 * Reads and writes the pack layout. Reading moves a bounds-checked cursor over the caller's bytes,
 * taking each length and then the run it describes, and yields views rather than copies. Writing
 * sums the final size first, then appends the same fields in the same order.
 */
#include "engine/formats/pack_format.h"

#include "engine/formats/little_endian.h"

namespace velkor {
namespace {

// Keeps offset_ at or below size_, so Remaining() cannot wrap; a read that fails leaves the offset
// where it was.
class PackCursor {
 public:
  PackCursor(const uint8_t* bytes, size_t size) : bytes_(bytes), size_(size) {}

  size_t Remaining() const { return size_ - offset_; }

  bool ReadLength(uint64_t& value) {
    if (Remaining() < 8) return false;
    value = ReadLe64(bytes_ + offset_);
    offset_ += 8;
    return true;
  }

  // The next `length` bytes, or null when fewer remain.
  const uint8_t* Take(uint64_t length) {
    // Compared with what remains, not as offset_ + length, because a huge 64-bit length could wrap
    // that sum and pass.
    if (length > Remaining()) return nullptr;
    const uint8_t* taken = bytes_ + offset_;
    offset_ += static_cast<size_t>(length);
    return taken;
  }

 private:
  const uint8_t* bytes_;
  size_t size_;
  size_t offset_ = 0;
};

}  // namespace

bool ReadPackEntries(const uint8_t* bytes, size_t size, std::vector<PackEntryView>& entries, std::string& error) {
  PackCursor cursor(bytes, size);
  uint64_t count = 0;
  if (!cursor.ReadLength(count)) {
    error = "the file is too short to hold the entry count";
    return false;
  }
  // Every entry takes at least its two lengths.
  if (count > cursor.Remaining() / 16) {
    error = "the entry count " + std::to_string(count) + " runs past the end of the file";
    return false;
  }
  // Collected aside, so a failure part way leaves the caller's `entries` untouched.
  std::vector<PackEntryView> read;
  // The check above bounds this by the file's size: a 40-byte file leaves 32 bytes after the
  // count, so at most 2 entries are reserved.
  read.reserve(static_cast<size_t>(count));
  for (uint64_t i = 0; i < count; ++i) {
    const std::string entry = "entry " + std::to_string(i);
    uint64_t name_length = 0;
    if (!cursor.ReadLength(name_length)) {
      error = entry + ": the name length runs past the end of the file";
      return false;
    }
    const uint8_t* name = cursor.Take(name_length);
    if (name == nullptr) {
      error = entry + ": the name runs past the end of the file";
      return false;
    }
    uint64_t data_length = 0;
    if (!cursor.ReadLength(data_length)) {
      error = entry + ": the data length runs past the end of the file";
      return false;
    }
    const uint8_t* data = cursor.Take(data_length);
    if (data == nullptr) {
      error = entry + ": the data runs past the end of the file";
      return false;
    }
    // The views point into `bytes`, so that buffer must outlive the entries.
    read.push_back({std::string_view(reinterpret_cast<const char*>(name), static_cast<size_t>(name_length)),
                    std::span<const uint8_t>(data, static_cast<size_t>(data_length))});
  }
  if (cursor.Remaining() != 0) {
    error = std::to_string(cursor.Remaining()) + " bytes follow the last entry";
    return false;
  }
  entries = std::move(read);
  return true;
}

std::vector<uint8_t> EncodePack(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& entries) {
  // 8 bytes for the count and 16 for each entry's two lengths: a single entry with a 3-byte name
  // and 5 data bytes makes 8 + 16 + 3 + 5 = 32.
  size_t total = 8;
  for (const auto& [name, contents] : entries) total += 16 + name.size() + contents.size();
  std::vector<uint8_t> out;
  out.reserve(total);
  AppendLe64(out, entries.size());
  for (const auto& [name, contents] : entries) {
    AppendLe64(out, name.size());
    out.insert(out.end(), name.begin(), name.end());
    AppendLe64(out, contents.size());
    out.insert(out.end(), contents.begin(), contents.end());
  }
  return out;
}

}  // namespace velkor
