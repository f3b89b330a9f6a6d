#include "game/screen_lines.h"

#include <string>
#include <vector>

#include "engine/core/file_io.h"
#include "engine/core/log.h"
#include "game/asset_pack.h"

namespace nevrin {
namespace {

void LoadLine(velkor::Sound& line, const AssetPack& pack, const char* name, const char* file_name) {
  const auto it = pack.find(name);
  if (it == pack.end() || it->second.empty()) {
    *velkor::LogStream() << "Error in LoadScreenLines. The pack has no line " << name << ", file_name: " << file_name;
    return;
  }
  line.Load(name, false, it->second);
}

}  // namespace

void LoadScreenLines(ScreenLines& lines, const char* file_name) {
  lines = ScreenLines();
  // The lines are optional: without them the game plays on, but a player who
  // cannot see must be told why the screens say nothing, so the log says it.
  const std::vector<uint8_t> bytes = velkor::ReadFile(file_name, true);
  if (bytes.empty()) {
    *velkor::LogStream() << "Error in LoadScreenLines. The pack is missing or empty, the screens stay silent, file_name: "
                         << file_name;
    return;
  }
  AssetPack pack;
  std::string error;
  if (!ParseAssetPack(bytes.data(), bytes.size(), pack, error)) {
    *velkor::LogStream() << "Error in LoadScreenLines. The pack is damaged, " << error
                         << ", the screens stay silent, file_name: " << file_name;
    return;
  }
  LoadLine(lines.title_, pack, kTitleLineName, file_name);
  LoadLine(lines.intro_, pack, kIntroLineName, file_name);
  LoadLine(lines.death_, pack, kDeathLineName, file_name);
  LoadLine(lines.win_, pack, kWinLineName, file_name);
}

}  // namespace nevrin
