/*
 * Checks how ParseAssetPack turns the bytes of a pack file into named views, and how it refuses
 * damaged input. MakePack builds well-formed files, while PutLength writes lengths by hand for the
 * malformed ones. A parse either fills the pack or returns false, and the tests look at the pack
 * and the error text afterwards. Lookup through GetAssetData goes by way of the shared
 * GameAssetPack, which has to be filled first.
 */
#include "game/asset_pack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "pack_bytes.h"

namespace nevrin {
namespace {

using testing::MakePack;
using testing::PutLength;

// Spans have no equality operator, so both sides of a comparison are copied into vectors.
std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }
std::vector<uint8_t> Bytes(std::span<const uint8_t> view) { return {view.begin(), view.end()}; }

// A pack holding the given entries.
AssetPack PackOf(std::initializer_list<std::pair<std::string, std::string>> entries) {
  const std::vector<uint8_t> file = MakePack(entries);
  AssetPack pack;
  std::string error;
  // ASSERT_TRUE would not compile here, as it returns without a value.
  EXPECT_TRUE(ParseAssetPack(file.data(), file.size(), pack, error)) << error;
  return pack;
}

TEST(AssetPackTest, ReadsEntriesByExactNameAndTheLaterDuplicateWins) {
  const std::vector<uint8_t> file = MakePack({{"data/level.tga", "LEVEL"},
                                              {"data/shot_1.wav", "first"},
                                              {"data/empty.wav", ""},
                                              {"data/shot_1.wav", "second"}});
  AssetPack pack;
  std::string error;
  ASSERT_TRUE(ParseAssetPack(file.data(), file.size(), pack, error)) << error;
  // Four entries go in, but two share a name, so three remain.
  EXPECT_EQ(pack.size(), 3u);
  EXPECT_EQ(Bytes(pack.find("data/shot_1.wav")->second), Bytes("second"));
  EXPECT_EQ(pack.count("data/Level.tga"), 0u);
  EXPECT_TRUE(pack.find("data/empty.wav")->second.empty());

  GameAssetPack() = pack;
  EXPECT_EQ(Bytes(GetAssetData("data/level.tga")), Bytes("LEVEL"));
  EXPECT_TRUE(GetAssetData("data/Level.tga").empty());
  // An empty result alone cannot tell an empty entry from a missing one; the find above does.
  EXPECT_TRUE(GetAssetData("data/empty.wav").empty());
  // The pack is global, so its entries would otherwise reach later tests.
  GameAssetPack().clear();
}

// The file is read once: every entry is a view into the bytes the pack keeps,
// and a copy of the pack keeps them too.
TEST(AssetPackTest, EntriesAreViewsIntoTheKeptFile) {
  const std::vector<uint8_t> made = MakePack({{"data/a.wav", "abc"}, {"data/b.wav", "defgh"}});
  velkor::FileBytes file{std::make_unique<uint8_t[]>(made.size()), made.size()};
  std::copy(made.begin(), made.end(), file.data.get());
  // Taken before the move below, which gives the buffer away.
  const uint8_t* const first_byte = file.data.get();
  const size_t size = file.size;
  AssetPack pack;
  std::string error;
  ASSERT_TRUE(ParseAssetPack(std::move(file), pack, error)) << error;
  const std::span<const uint8_t> a = pack.find("data/a.wav")->second;
  const std::span<const uint8_t> b = pack.find("data/b.wav")->second;
  EXPECT_GE(a.data(), first_byte);
  EXPECT_LE(b.data() + b.size(), first_byte + size);
  // The gap is 8 + 10 + 8 = 26 bytes, so b starts 29 bytes after a, whose data take 3.
  EXPECT_EQ(b.data(), a.data() + a.size() + 2 * 8 + 10);  // lengths and "data/b.wav" between them

  const AssetPack copy = pack;
  // With the original emptied, only the copy can still keep the bytes alive.
  pack.clear();
  EXPECT_TRUE(pack.empty());
  EXPECT_EQ(Bytes(copy.find("data/b.wav")->second), Bytes("defgh"));
}

TEST(AssetPackTest, CountZeroIsAValidEmptyPack) {
  const std::vector<uint8_t> file = MakePack({});
  // Starts with an entry, so an empty result proves that parsing replaces the old contents.
  AssetPack pack = PackOf({{"stale", ""}});
  std::string error;
  ASSERT_TRUE(ParseAssetPack(file.data(), file.size(), pack, error));
  EXPECT_TRUE(pack.empty());
}

TEST(AssetPackTest, EveryTruncationAndTrailingBytesAreRejected) {
  const std::vector<uint8_t> file = MakePack({{"data/a.wav", "abc"}, {"data/b.wav", "defgh"}});
  // Cutting the file anywhere short of its end leaves a length or a field
  // running past the data.
  for (size_t size = 0; size < file.size(); ++size) {
    const std::vector<uint8_t> cut(file.begin(), file.begin() + size);
    AssetPack pack = PackOf({{"kept", "k"}});
    std::string error;
    EXPECT_FALSE(ParseAssetPack(cut.data(), cut.size(), pack, error)) << "size " << size;
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(pack.size(), 1u) << "a failed read leaves the pack as it was";
  }
  std::vector<uint8_t> trailing = file;
  trailing.push_back(0);
  AssetPack pack;
  std::string error;
  EXPECT_FALSE(ParseAssetPack(trailing.data(), trailing.size(), pack, error));
  EXPECT_NE(error.find("1 bytes follow"), std::string::npos) << error;
}

TEST(AssetPackTest, HugeLengthsFailWithoutOverflow) {
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
  };
  std::vector<Case> cases;
  {
    std::vector<uint8_t> f;
    PutLength(f, ~0ull);  // count
    cases.push_back({"count", f});
  }
  {
    std::vector<uint8_t> f;
    PutLength(f, 1);
    // Added to the offset 16 behind it, this length wraps to 15, which would look in range.
    PutLength(f, ~0ull);  // name length
    PutLength(f, 0);
    cases.push_back({"name length", f});
  }
  {
    std::vector<uint8_t> f;
    PutLength(f, 1);
    PutLength(f, 1);
    f.push_back('x');
    // The data would start at offset 25, and 25 + (2^64 - 4) wraps to 21, inside the 25-byte file.
    // A bounds check on that sum would pass, so the length must be held against the bytes left.
    PutLength(f, ~0ull - 3);  // data length
    cases.push_back({"data length", f});
  }
  for (const Case& c : cases) {
    AssetPack pack;
    std::string error;
    EXPECT_FALSE(ParseAssetPack(c.file.data(), c.file.size(), pack, error)) << c.what;
  }
}

}  // namespace
}  // namespace nevrin
