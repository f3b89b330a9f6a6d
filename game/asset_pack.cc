/*
 * Turns the bytes of a pack file into a map from names to views of their data. ReadAssetPack
 * passes the game's file to ParseAssetPack, where PackReader bounds each read, and the result
 * lands in g_asset_pack, which GetAssetData searches. Entries are gathered aside and installed
 * only once the whole file has proved consistent.
 */
#include "game/asset_pack.h"

#include <cstring>
#include <memory>
#include <utility>

#include "engine/core/fatal.h"
#include "engine/core/file_io.h"

namespace nevrin {
namespace {

AssetPack g_asset_pack;

class PackReader {
 public:
  // Keeps only the pointer, so the bytes must outlive the reader and whatever Take returned.
  PackReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  size_t Remaining() const { return size_ - offset_; }

  // Builds the value from the highest byte, at offset 7, down to the lowest. On failure neither
  // the value nor the position changes.
  bool ReadLength(uint64_t& value) {
    if (Remaining() < 8) return false;
    value = 0;
    for (int i = 7; i >= 0; --i) value = value << 8 | data_[offset_ + i];
    offset_ += 8;
    return true;
  }

  // The next `length` bytes, or null when fewer remain.
  const uint8_t* Take(uint64_t length) {
    // Compared before the cast, so that where size_t is narrower an oversized length cannot shrink
    // to one that fits.
    if (length > Remaining()) return nullptr;
    const uint8_t* bytes = data_ + offset_;
    offset_ += static_cast<size_t>(length);
    return bytes;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t offset_ = 0;
};

}  // namespace

bool ParseAssetPack(velkor::FileBytes&& bytes, AssetPack& pack, std::string& error) {
  // Moved into shared ownership before parsing, because the views made below point into this
  // buffer.
  auto kept = std::make_shared<const velkor::FileBytes>(std::move(bytes));
  PackReader reader(kept->data.get(), kept->size);
  uint64_t count = 0;
  if (!reader.ReadLength(count)) {
    error = "the file is too short to hold the entry count";
    return false;
  }
  // Every entry takes at least its two lengths.
  if (count > reader.Remaining() / 16) {
    // With 40 bytes left, a count of 3 already ends here, before any entry is read.
    error = "the entry count " + std::to_string(count) + " runs past the end of the file";
    return false;
  }
  AssetPack::Entries parsed;
  for (uint64_t i = 0; i < count; ++i) {
    const std::string entry = "entry " + std::to_string(i);
    uint64_t name_length = 0;
    if (!reader.ReadLength(name_length)) {
      error = entry + ": the name length runs past the end of the file";
      return false;
    }
    const uint8_t* name = reader.Take(name_length);
    if (name == nullptr) {
      error = entry + ": the name runs past the end of the file";
      return false;
    }
    uint64_t data_length = 0;
    if (!reader.ReadLength(data_length)) {
      error = entry + ": the data length runs past the end of the file";
      return false;
    }
    const uint8_t* data = reader.Take(data_length);
    if (data == nullptr) {
      error = entry + ": the data runs past the end of the file";
      return false;
    }
    parsed[std::string(reinterpret_cast<const char*>(name), static_cast<size_t>(name_length))] =
        std::span<const uint8_t>(data, static_cast<size_t>(data_length));
  }
  if (reader.Remaining() != 0) {
    error = std::to_string(reader.Remaining()) + " bytes follow the last entry";
    return false;
  }
  // The views and the bytes they point into are replaced together; the old bytes live on while
  // another copy of the pack shares them.
  pack.bytes_ = std::move(kept);
  pack.entries_ = std::move(parsed);
  return true;
}

bool ParseAssetPack(const uint8_t* data, size_t size, AssetPack& pack, std::string& error) {
  velkor::FileBytes copy{std::make_unique<uint8_t[]>(size), size};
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
  // An entry stored with no data also gives an empty view, so the caller cannot tell it from a
  // missing name.
  return it == g_asset_pack.end() ? std::span<const uint8_t>() : it->second;
}

AssetPack& GameAssetPack() { return g_asset_pack; }

}  // namespace nevrin
