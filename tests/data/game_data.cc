/*
 * Walks a pack held whole in memory with one advancing offset: a 64-bit count, then for each entry
 * a length-prefixed name and length-prefixed contents. A bad length records a test failure instead
 * of throwing, so the entries before it still reach the caller. Lookups scan that list, while the
 * expected names come from fixed tables without reading a pack.
 */
#include "data/game_data.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "support/test_host.h"

namespace nevrin::test {

std::string DataDirectory() { return NEVRIN_DATA_DIR; }

std::vector<Entry> ReadPack(const std::string& file_name) {
  const std::string bytes = velkor::test::ReadWholeFile(DataDirectory() + "/" + file_name);
  std::vector<Entry> entries;
  size_t at = 0;
  // Little-endian, built from the highest byte down: 05 01 and six zeros give 0x105 = 261. The
  // cast stops bytes above 0x7F from sign-extending.
  auto read_u64 = [&](uint64_t& value) {
    if (bytes.size() - at < 8) return false;
    value = 0;
    for (int i = 7; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
    at += 8;
    return true;
  };
  uint64_t count = 0;
  if (!read_u64(count)) {
    ADD_FAILURE() << "data/" << file_name << " is missing or shorter than its count";
    return entries;
  }
  for (uint64_t i = 0; i < count; ++i) {
    uint64_t name_size = 0, data_size = 0;
    // Compared with the bytes left, since at + name_size could wrap for a huge length; at never
    // passes the end, so the subtraction can't.
    if (!read_u64(name_size) || name_size > bytes.size() - at) {
      ADD_FAILURE() << "entry " << i << ": name runs past the end";
      return entries;
    }
    std::string name = bytes.substr(at, name_size);
    at += name_size;
    if (!read_u64(data_size) || data_size > bytes.size() - at) {
      ADD_FAILURE() << name << ": contents run past the end";
      return entries;
    }
    entries.emplace_back(std::move(name), std::vector<uint8_t>(bytes.begin() + at, bytes.begin() + at + data_size));
    at += data_size;
  }
  EXPECT_EQ(at, bytes.size()) << "bytes after the last entry";
  return entries;
}

// The result points into pack, so it lasts only while pack is alive and unchanged. The first of
// duplicate names wins.
const std::vector<uint8_t>* FindEntry(const std::vector<Entry>& pack, const std::string& name) {
  for (const Entry& entry : pack) {
    if (entry.first == name) return &entry.second;
  }
  return nullptr;
}

std::vector<std::string> ExpectedAssetNames() {
  std::vector<std::string> names = {"data/music.ogg",  "data/headphones.tga", "data/intro.ogg",
                                    "data/push_1.wav", "data/push_2.wav",     "data/level.tga"};
  // Numbers run from 0 to count - 1 without padding; the banks give 183 names, plus the 6 above.
  const std::pair<const char*, int> banks[] = {
      {"data/concrete_walk_%d.wav", 25}, {"data/wet_walk_%d.wav", 25},      {"data/shallow_walk_%d.wav", 25},
      {"data/deep_walk_%d.wav", 25},     {"data/shot_%d.wav", 3},           {"data/casing_%d.wav", 6},
      {"data/casing_water_%d.wav", 3},   {"data/monster_0_death_%d.wav", 6}, {"data/monster_0_%d.wav", 4},
      {"data/nevrin_quest_%d.ogg", 8},   {"data/zavize_h_%d.wav", 12},      {"data/zavize_d_%d_1.wav", 31},
      {"data/zavize_stop_%d.wav", 3},    {"data/ambient_%d.wav", 7}};
  for (const auto& [pattern, count] : banks) {
    for (int i = 0; i < count; ++i) {
      char name[64];
      std::snprintf(name, sizeof name, pattern, i);
      names.push_back(name);
    }
  }
  return names;
}

}  // namespace nevrin::test
