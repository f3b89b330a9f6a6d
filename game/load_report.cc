/*
 * Turns the state of a freshly loaded sound into at most one log line, or a fatal stop, by asking
 * first whether the sound holds anything, then whether its bytes were empty, and last whether
 * decoding failed.
 */
#include "game/load_report.h"

#include "engine/core/fatal.h"
#include "engine/core/log.h"
#include "game/asset_pack.h"

namespace nevrin {
namespace {

bool EndsWith(const std::string& text, const char* suffix) {
  const std::string tail(suffix);
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

void LogWithout(const std::string& name, const std::string& what) {
  *velkor::LogStream() << "Error in InitGame. " << what << "; the game goes on without it, file_name: " << name;
}

}  // namespace

void ReportSoundLoad(const velkor::Sound& sound, const std::string& name, std::span<const uint8_t> bytes) {
  if (!sound.IsEmpty()) {
    const std::string failure = sound.StreamOpenFailure();
    if (!failure.empty()) velkor::FatalError(failure.c_str());
    return;
  }
  // The loader has said why for an empty Ogg file and for every WAV file it
  // could not parse.
  const bool ogg = EndsWith(name, ".ogg");
  if (bytes.empty()) {
    if (ogg) return;
    // A name the pack lacks and an entry of zero length both arrive here as empty bytes; only the
    // lookup tells them apart.
    const bool listed = GameAssetPack().count(name) != 0;
    LogWithout(name, listed ? "The pack's entry for this sound is empty" : "The pack has no entry for this sound");
    return;
  }
  if (ogg && !sound.DecodeFailure().empty()) {
    LogWithout(name, "The sound can't be decoded: " + sound.DecodeFailure());
  }
}

}  // namespace nevrin
