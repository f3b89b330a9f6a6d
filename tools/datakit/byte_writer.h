// Appends little-endian integers and raw bytes to a byte vector.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/formats/little_endian.h"

namespace nevrin::data {

using Bytes = std::vector<uint8_t>;

inline void PutU8(Bytes& out, uint32_t v) { out.push_back(static_cast<uint8_t>(v)); }
inline void PutU16(Bytes& out, uint32_t v) { velkor::AppendLe16(out, v); }
inline void PutU32(Bytes& out, uint32_t v) { velkor::AppendLe32(out, v); }
inline void PutU64(Bytes& out, uint64_t v) { velkor::AppendLe64(out, v); }
inline void PutText(Bytes& out, std::string_view text) { out.insert(out.end(), text.begin(), text.end()); }
inline void PutBytes(Bytes& out, const Bytes& bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); }

// Overwrites four bytes at `at` (for sizes known only after the contents).
inline void PatchU32(Bytes& out, size_t at, uint32_t v) { velkor::StoreLe32(out.data() + at, v); }

}  // namespace nevrin::data
