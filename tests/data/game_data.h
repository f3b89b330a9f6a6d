// The generated game data as the tests see it: the pack's entries in file
// order, read strictly, and the names the game asks for.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace nevrin::test {

using Entry = std::pair<std::string, std::vector<uint8_t>>;

// data/ in the build directory
std::string DataDirectory();
// Every entry of data/ruvar.bor (or of another pack under data/) in file
// order. Fails the calling test (and returns what was read) on a length past
// the end or bytes after the last entry.
std::vector<Entry> ReadPack(const std::string& file_name = "ruvar.bor");
// Looks an entry up by name; null when absent.
const std::vector<uint8_t>* FindEntry(const std::vector<Entry>& pack, const std::string& name);

// The 189 names the game loads, in its loading order.
std::vector<std::string> ExpectedAssetNames();

}  // namespace nevrin::test
