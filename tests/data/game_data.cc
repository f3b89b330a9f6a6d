/*
 * Reads a pack from the data directory into owned name and bytes pairs, finds entries in it by
 * name, and builds the list of asset names to compare a pack against. Parsing is left to the
 * engine's own pack reader.
 */
#include "data/game_data.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "engine/formats/pack_format.h"
#include "support/test_host.h"

namespace nevrin::test {

std::string DataDirectory() { return NEVRIN_DATA_DIR; }

std::vector<Entry> ReadPack(const std::string& file_name) {
  const std::string bytes = velkor::test::ReadWholeFile(DataDirectory() + "/" + file_name);
  std::vector<velkor::PackEntryView> views;
  std::string error;
  // ADD_FAILURE lets the function go on and return a value, which a fatal ASSERT could not do
  // here.
  if (!velkor::ReadPackEntries(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), views, error)) {
    ADD_FAILURE() << "data/" << file_name << ": " << error;
  }
  std::vector<Entry> entries;
  for (const velkor::PackEntryView& view : views) {
    // Copied, since `bytes` is gone once this returns.
    entries.emplace_back(std::string(view.name), std::vector<uint8_t>(view.data.begin(), view.data.end()));
  }
  return entries;
}

// The first match wins; the pointer reaches into `pack`, so it must not outlive it.
const std::vector<uint8_t>* FindEntry(const std::vector<Entry>& pack, const std::string& name) {
  for (const Entry& entry : pack) {
    if (entry.first == name) return &entry.second;
  }
  return nullptr;
}

std::vector<std::string> ExpectedAssetNames() {
  std::vector<std::string> names = {"data/music.ogg",  "data/headphones.tga", "data/intro.ogg",
                                    "data/push_1.wav", "data/push_2.wav",     "data/level.tga"};
  // Each count is exclusive: shot with 3 gives shot_0 to shot_2. The banks add 183 names to the
  // six above.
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
