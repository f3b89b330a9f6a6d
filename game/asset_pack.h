// The asset pack: one file mapping names to file contents, read whole at
// start-up. Layout (all integers unsigned 64-bit little-endian): count, then
// count entries of name length, name bytes, data length, data bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace nevrin {

using AssetPack = std::unordered_map<std::string, std::vector<uint8_t>>;

inline constexpr const char* kAssetPackFileName = "data/ruvar.bor";

// Fills `pack` from the bytes of a pack file. On a truncated or inconsistent
// file returns false with the reason in `error` and leaves `pack` unchanged;
// nothing is read beyond `size`. A name given twice keeps the later data.
bool ParseAssetPack(const uint8_t* data, size_t size, AssetPack& pack, std::string& error);

// Reads the game's pack file; every failure ends the process.
void ReadAssetPack(const char* file_name);

// The contents stored under exactly `name`, or an empty array.
std::vector<uint8_t> GetAssetData(const std::string& name);

// The pack the game reads from (filled by ReadAssetPack).
AssetPack& GameAssetPack();

}  // namespace nevrin
