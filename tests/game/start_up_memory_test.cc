// What start-up does with images and sounds that ask for more memory than
// the game can use or the machine can give: a message naming the file and
// exit code 1, never an abort.
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/stress.h"
#include "engine/draw/sprite.h"
#include "engine/sound/sound.h"
#include "game/asset_pack.h"
#include "game/game_main.h"
#include "game/level.h"
#include "pack_bytes.h"
#include "sound/sound_test_util.h"

namespace nevrin {
namespace {

// An 18-byte TGA header of a blank image (type 0) of the given size.
std::string BlankTga(int width, int height) {
  std::string header(18, '\0');
  header[2] = 0;
  header[12] = char(width & 0xFF);
  header[13] = char(width >> 8);
  header[14] = char(height & 0xFF);
  header[15] = char(height >> 8);
  header[16] = 32;
  return header;
}

void UsePack(const std::vector<std::pair<std::string, std::string>>& entries) {
  const std::vector<uint8_t> file = testing::MakePack(entries);
  std::string error;
  ASSERT_TRUE(ParseAssetPack(file.data(), file.size(), GameAssetPack(), error)) << error;
}

TEST(StartUpMemoryDeathTest, LevelImageBeyondWhatThePlanShowsEndsBeforeItIsDecoded) {
  struct Case {
    int width, height;
  };
  for (const Case c : {Case{kMaxLevelWidth + 1, 1704}, Case{1920, kMaxLevelHeight + 1}, Case{16383, 16383}}) {
    UsePack({{"data/level.tga", BlankTga(c.width, c.height)}});
    velkor::Sprite image;
    EXPECT_EXIT(LoadLevelImage(image), ::testing::ExitedWithCode(1),
                "Error in InitGame. The level image is " + std::to_string(c.width) + " x " + std::to_string(c.height) +
                    ", it may be at most 3320 x 2684 for the plan on the end screens to show the start and both "
                    "targets, file_name: data/level.tga");
  }
  // The largest still loads.
  UsePack({{"data/level.tga", BlankTga(kMaxLevelWidth, kMaxLevelHeight)}});
  velkor::Sprite image;
  LoadLevelImage(image);
  EXPECT_EQ(image.Width(), 3320);
  EXPECT_EQ(image.Height(), 2684);
}

// The process's address space limited to what it uses now plus `extra`.
void LimitAddressSpace(size_t extra) {
  size_t pages = 0;
  std::ifstream("/proc/self/statm") >> pages;
  const rlim_t limit = rlim_t(pages) * 4096 + extra;
  const rlimit value{limit, limit};
  setrlimit(RLIMIT_AS, &value);
}

TEST(StartUpMemoryDeathTest, OutOfMemoryWhileLoadingEndsNamingTheFile) {
#ifdef VELKOR_TEST_SANITIZED
  GTEST_SKIP() << "the sanitizers reserve their shadow memory beyond any small address-space limit";
#endif
  constexpr size_t kRoom = size_t{64} << 20;
  // A 1 GiB blank image from 18 bytes.
  const std::string image = BlankTga(16384, 16383);
  EXPECT_EXIT(
      {
        LimitAddressSpace(kRoom);
        velkor::Sprite sprite;
        sprite.Load(reinterpret_cast<const uint8_t*>(image.data()), image.size(), "data/big.tga");
      },
      ::testing::ExitedWithCode(1), "Error in Sprite::Load, not enough memory to load the image: data/big.tga");
  // 1 MB of 8-bit mono at 1000 Hz is 176 MB at 44100 Hz in stereo.
  const std::vector<uint8_t> wav = velkor::test::MakeWav(1, 1000, 8, std::vector<uint8_t>(1 << 20, 128));
  EXPECT_EXIT(
      {
        LimitAddressSpace(kRoom);
        velkor::Sound sound;
        sound.Load("data/long.wav", true, &wav);
      },
      ::testing::ExitedWithCode(1), "Error in Sound::Load, not enough memory to load the file: data/long.wav");
  // A copy of a sprite (the plan is one of the level image).
  EXPECT_EXIT(
      {
        velkor::Sprite level;
        level.Create(8000, 8000);
        LimitAddressSpace(kRoom);
        velkor::Sprite plan;
        plan.Clone(level);
      },
      ::testing::ExitedWithCode(1), "Error in Sprite::Create, not enough memory for 8000 x 8000 pixels.");
}

}  // namespace
}  // namespace nevrin
