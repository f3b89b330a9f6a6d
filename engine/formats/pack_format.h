// The pack file: names mapped to file contents. Layout, all integers unsigned
// 64-bit little-endian, no header, no padding: count, then count entries of
// name length, name bytes, data length, data bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velkor {

// One entry as it lies in the file's bytes.
struct PackEntryView {
  std::string_view name;
  std::span<const uint8_t> data;
};

// Splits the bytes of a pack file into its entries, in file order (a name may
// occur twice; the reader decides which one counts). On a truncated or
// inconsistent file (a length past the end, bytes after the last entry)
// returns false with the reason in `error`; nothing is read beyond `size`.
bool ReadPackEntries(const uint8_t* bytes, size_t size, std::vector<PackEntryView>& entries, std::string& error);

// The bytes of a pack file holding `entries` in the order given.
std::vector<uint8_t> EncodePack(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& entries);

}  // namespace velkor
