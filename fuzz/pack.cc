// The asset pack read from arbitrary bytes, then every asset in it loaded as
// start-up loads it: the music and the intro kept for streaming (and a
// recording that cannot be opened stopping the game), the push sounds, the
// headphones image, the level image with its checks and its plan, and the
// fourteen sound banks with their Ogg voices decoded. The banks load on this
// thread, one after another, rather than on start-up's two.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/sound/sound.h"
#include "fuzz/support/fuzz_host.h"
#include "game/asset_pack.h"
#include "game/game_main.h"
#include "game/load_report.h"

namespace {

void LoadSound(velkor::Sound& sound, const char* name, bool decode_ogg) {
  const std::span<const uint8_t> bytes = nevrin::GetAssetData(name);
  sound.Load(name, decode_ogg, bytes);
  nevrin::ReportSoundLoad(sound, name, bytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace nevrin;
  nevrin::AssetPack& pack = GameAssetPack();
  pack.clear();
  std::string error;
  if (!ParseAssetPack(data, size, pack, error)) return 0;

  Game& game = TheGame();
  game.assets_ = GameAssets();
  velkor::fuzz::RunUntilFatal([&] {
    LoadSound(game.assets_.music_, "data/music.ogg", false);
    const std::span<const uint8_t> headphones = GetAssetData("data/headphones.tga");
    game.assets_.headphones_.Load(headphones.data(), headphones.size(), "data/headphones.tga");
    LoadRecordingsAndLevel(game);
    for (const BankSpec& spec : kSoundBanks) LoadSoundBank(game.assets_.*spec.bank, spec.pattern, spec.count);
  });
  game.assets_ = GameAssets();
  game.plan_ = velkor::Sprite();
  game.level_ = Level();
  pack.clear();
  return 0;
}
