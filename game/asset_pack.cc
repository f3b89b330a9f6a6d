/*
 * Turns a pack file's bytes into views looked up by name, and holds the game's pack in one global.
 * ReadAssetPack fills that global through ParseAssetPack, and GetAssetData then hands out its
 * views without copying. The views stay usable only while the buffer they point into is alive, so
 * the pack holds both.
 */
#include "game/asset_pack.h"

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/fatal.h"
#include "engine/core/file_io.h"
#include "engine/formats/pack_format.h"

namespace nevrin {
namespace {

AssetPack g_asset_pack;

}  // namespace

bool ParseAssetPack(velkor::FileBytes&& bytes, AssetPack& pack, std::string& error) {
  // Shared ownership is set up before parsing because the entries point into this buffer; moving
  // the pointer into the pack later does not move the bytes.
  auto kept = std::make_shared<const velkor::FileBytes>(std::move(bytes));
  std::vector<velkor::PackEntryView> entries;
  if (!velkor::ReadPackEntries(kept->data.get(), kept->size, entries, error)) return false;
  AssetPack::Entries parsed;
  // A name given twice keeps the later data.
  for (const velkor::PackEntryView& entry : entries) parsed[std::string(entry.name)] = entry.data;
  pack.bytes_ = std::move(kept);
  pack.entries_ = std::move(parsed);
  return true;
}

bool ParseAssetPack(const uint8_t* data, size_t size, AssetPack& pack, std::string& error) {
  velkor::FileBytes copy{std::make_unique<uint8_t[]>(size), size};
  // An empty input may come with a null pointer, which memcpy must not be given.
  if (size > 0) std::memcpy(copy.data.get(), data, size);
  return ParseAssetPack(std::move(copy), pack, error);
}

void ReadAssetPack(const char* file_name) {
  std::string error;
  if (!ParseAssetPack(velkor::ReadFileBytes(file_name, false), g_asset_pack, error)) {
    const std::string message = "Error in ReadAssetPack. The pack is damaged, " + error + ", file_name: ";
    velkor::FatalError(message.c_str(), file_name);
  }
}

std::span<const uint8_t> GetAssetData(const std::string& name) {
  auto it = g_asset_pack.find(name);
  return it == g_asset_pack.end() ? std::span<const uint8_t>() : it->second;
}

AssetPack& GameAssetPack() { return g_asset_pack; }

}  // namespace nevrin
