// The asset pack holds exactly what the game loads, and every entry passes
// the engine's own loaders without a single log line.
#include <gtest/gtest.h>

#include "data/game_data.h"
#include "engine/sound/sound.h"
#include "engine/draw/sprite.h"
#include "graphics/graphics_fixtures.h"

namespace nevrin::test {
namespace {

TEST(GamePack, HoldsExactlyTheNamesTheGameLoadsInItsOrder) {
  const std::vector<Entry> pack = ReadPack();
  std::vector<std::string> names;
  for (const Entry& entry : pack) names.push_back(entry.first);
  EXPECT_EQ(names.size(), 189u);
  EXPECT_EQ(names, ExpectedAssetNames());
}

TEST(GamePack, EveryEntryLoadsThroughTheEngineWithoutALogLine) {
  const std::vector<Entry> pack = ReadPack();
  ASSERT_FALSE(pack.empty());
  velkor::test::LogCapture log;
  for (const auto& [name, bytes] : pack) {
    SCOPED_TRACE(name);
    ASSERT_FALSE(bytes.empty());
    if (name.ends_with(".tga")) {
      velkor::Sprite sprite;
      sprite.Load(bytes.data(), bytes.size(), name.c_str());
      EXPECT_TRUE(sprite.HasStorage());
      continue;
    }
    // Streamed as the game streams them, and decoded whole as the banks are.
    for (bool decode : {false, true}) {
      velkor::Sound sound;
      sound.Load(name.c_str(), decode, &bytes);
      ASSERT_FALSE(sound.IsEmpty());
      if (decode || name.ends_with(".wav")) {
        EXPECT_GT(sound.instance_->FrameCount(), 0);
      }
    }
  }
  EXPECT_EQ(log.Lines(), std::vector<std::string>{});
}

}  // namespace
}  // namespace nevrin::test
