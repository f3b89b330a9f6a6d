// The asset pack: one file mapping names to file contents, read whole at
// start-up. The file's layout is in engine/formats/pack_format.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>

#include "engine/core/file_io.h"

namespace nevrin {

// The pack in memory: the file's bytes, kept whole, and each name's contents
// as a view into them, so that nothing is copied between reading the file
// and the loaders. Copies of a pack share the bytes.
class AssetPack {
 public:
  using Entries = std::unordered_map<std::string, std::span<const uint8_t>>;

  Entries::const_iterator find(const std::string& name) const { return entries_.find(name); }
  Entries::const_iterator begin() const { return entries_.begin(); }
  Entries::const_iterator end() const { return entries_.end(); }
  size_t count(const std::string& name) const { return entries_.count(name); }
  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  void clear() { *this = AssetPack(); }

 private:
  friend bool ParseAssetPack(velkor::FileBytes&& bytes, AssetPack& pack, std::string& error);
  std::shared_ptr<const velkor::FileBytes> bytes_;
  Entries entries_;
};

inline constexpr const char* kAssetPackFileName = "data/ruvar.bor";

// Fills `pack` from the bytes of a pack file, which it keeps. On a truncated
// or inconsistent file returns false with the reason in `error` and leaves
// `pack` unchanged; nothing is read beyond the bytes. A name given twice
// keeps the later data.
bool ParseAssetPack(velkor::FileBytes&& bytes, AssetPack& pack, std::string& error);
// The same from bytes held elsewhere, which the pack copies once.
bool ParseAssetPack(const uint8_t* data, size_t size, AssetPack& pack, std::string& error);

// Reads the game's pack file; every failure ends the process.
void ReadAssetPack(const char* file_name);

// The contents stored under exactly `name`, or an empty view: a view into the
// game's pack, valid until the pack is read again.
std::span<const uint8_t> GetAssetData(const std::string& name);

// The pack the game reads from (filled by ReadAssetPack).
AssetPack& GameAssetPack();

}  // namespace nevrin
