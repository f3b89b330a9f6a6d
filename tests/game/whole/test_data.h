// A small asset pack and font for whole games in the headless host: short
// synthetic sounds, Ogg voices encoded here, a level image with one room and
// one corridor around the game's fixed places, and a font of white boxes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace nevrin::testing {

using Bytes = std::vector<uint8_t>;

// Level size: the start and both targets lie well inside it.
inline constexpr int32_t kTestLevelWidth = 1800;
inline constexpr int32_t kTestLevelHeight = 1700;

Bytes MakeWav(double seconds, double frequency);
Bytes MakeOgg(double seconds, double frequency);
// Grey-scale RLE TGA; `floor(column, row)` with row 0 at the bottom.
Bytes MakeGreyTga(int32_t width, int32_t height, bool (*floor)(int32_t column, int32_t row));
bool IsTestLevelFloor(int32_t column, int32_t row);
// Narrow corridors only: the navigation fields build in a moment.
bool IsCorridorLevelFloor(int32_t column, int32_t row);

// All 189 entries, by name, in the order the game loads them.
std::vector<std::pair<std::string, Bytes>> MakeTestPackEntries(bool corridors = false);
Bytes EncodePack(const std::vector<std::pair<std::string, Bytes>>& entries);

// Writes data/velkor_one_bmf.fnt and its page image under `directory`.
void WriteTestFont(const std::filesystem::path& directory);
void WriteFile(const std::filesystem::path& path, const Bytes& bytes);

}  // namespace nevrin::testing
