// make_game_data: writes the game's asset pack and the pack of the screens'
// spoken lines. Every entry is made here from code (drawn, synthesised, or
// spoken by espeak-ng), the same on every run.
//
//   make_game_data [--pack data/ruvar.bor] [--screen-pack data/screens.bor] [--dump DIR] [--jobs N]
//
// At least one pack is named. --dump also writes every entry as a file under
// DIR, by its pack name.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "game/screen_line_names.h"
#include "game/screen_texts.h"
#include "game/sound_banks.h"
#include "tools/assets/headphones.h"
#include "tools/assets/level_plan.h"
#include "tools/assets/music.h"
#include "tools/assets/sound_effects.h"
#include "tools/assets/speech.h"
#include "tools/assets/voice_lines.h"
#include "tools/datakit/image.h"
#include "tools/datakit/ogg_vorbis.h"
#include "tools/datakit/pack_writer.h"
#include "tools/datakit/wav_file.h"

namespace nevrin::data {
namespace {

struct Job {
  std::string name;
  std::function<Bytes()> make;
};

// An empty signal means its maker failed: no file then, and the run fails.
Bytes Wav(const Signal& s) { return s.empty() ? Bytes{} : EncodeWav(ToPcm16(s), 1, kSampleRate); }
Bytes Wav(const StereoSignal& s) { return s.left.empty() ? Bytes{} : EncodeWav(ToPcm16(s), 2, kSampleRate); }
Bytes Ogg(const StereoSignal& s, float quality, int serial) {
  return s.left.empty() ? Bytes{} : EncodeOggVorbis(s, quality, serial);
}

const SpeechVoice kRadioOperator{"ru+m3", 185, 42};
const SpeechVoice kNarrator{"ru", 150, 36};
// Outside the story: a different, calmer voice than the radio and the tape.
const SpeechVoice kAnnouncer{"ru+f3", 155, 48};
// Peak of a screen line: the music peaks at about 0.7, so the two together
// stay below full scale under the master volume of 0.7.
constexpr float kScreenLinePeak = 0.6f;

std::string Numbered(const char* pattern, int i) {
  char name[128];
  std::snprintf(name, sizeof name, pattern, i);
  return name;
}

// Every entry, in the order the game lists its assets.
std::vector<Job> ListJobs(const char* story_text) {
  std::vector<Job> jobs;
  jobs.push_back({"data/music.ogg", [] { return Ogg(MakeMusic(), 0.3f, 1001); }});
  jobs.push_back({"data/headphones.tga", [] { return EncodeTga(DrawHeadphones()); }});
  jobs.push_back({"data/intro.ogg", [story_text] {
                    return Ogg(Briefing(Speak(story_text, kNarrator)), 0.35f, 1002);
                  }});
  jobs.push_back({"data/push_1.wav", [] { return Wav(MakePush(0)); }});
  jobs.push_back({"data/push_2.wav", [] { return Wav(MakePush(1)); }});
  jobs.push_back({"data/level.tga", [] { return EncodeTga(DrawLevelPlan()); }});

  // Each bank's entries, named and counted by the game's bank table.
  auto add_bank = [&jobs](SoundBankIndex bank, const std::function<Bytes(int)>& make) {
    for (int i = 0; i < kSoundBankNames[bank].count; ++i) {
      jobs.push_back({Numbered(kSoundBankNames[bank].pattern, i), [make, i] { return make(i); }});
    }
  };
  const std::pair<SoundBankIndex, Surface> surfaces[] = {{kConcreteBank, Surface::kConcrete},
                                                         {kWetBank, Surface::kWetFloor},
                                                         {kShallowBank, Surface::kShallowWater},
                                                         {kDeepBank, Surface::kDeepWater}};
  for (const auto& [bank, surface] : surfaces) {
    add_bank(bank, [s = surface](int i) { return Wav(MakeFootstep(s, i)); });
  }
  add_bank(kShotBank, [](int i) { return Wav(MakeShot(i)); });
  add_bank(kCasingBank, [](int i) { return Wav(MakeCasing(i)); });
  add_bank(kCasingWaterBank, [](int i) { return Wav(MakeCasingInWater(i)); });
  add_bank(kMonsterDeathBank, [](int i) { return Wav(MakeMonsterDeath(i)); });
  add_bank(kMonsterBank, [](int i) { return Wav(MakeGrowl(i)); });
  add_bank(kQuestBank, [](int i) {
    const Signal radio = Radio(Speak(QuestLine(i), kRadioOperator), 0x0E570000ull + i);
    return Ogg({radio, radio}, 0.3f, 2000 + i);
  });
  add_bank(kDirectionBank, [](int i) {
    return Wav(Radio(SpeakWithin(DirectionLine(i), kRadioOperator, 1.4), 0xD1500000ull + i));
  });
  add_bank(kDistanceBank, [](int i) {
    return Wav(Radio(SpeakWithin(DistanceLine(i), kRadioOperator, 1.9), 0xD1570000ull + i));
  });
  add_bank(kStopBank, [](int i) { return Wav(Radio(Speak(StopLine(i), kRadioOperator), 0x5709000ull + i)); });
  add_bank(kAmbientBank, [](int i) { return Wav(MakeAmbientLoop(i)); });
  return jobs;
}

// The screens' spoken lines, in the order of kScreenLineNames.
std::vector<Job> ListScreenJobs() {
  std::vector<Job> jobs;
  for (int i = 0; i < static_cast<int>(std::size(kScreenLineNames)); ++i) {
    jobs.push_back({kScreenLineNames[i], [i] { return Wav(Announcement(Speak(ScreenLine(i), kAnnouncer), kScreenLinePeak)); }});
  }
  return jobs;
}

bool DumpFile(const std::filesystem::path& dir, const std::string& name, const Bytes& bytes) {
  const std::filesystem::path path = dir / name;
  std::error_code error;
  std::filesystem::create_directories(path.parent_path(), error);
  return WriteFileAtomically(path.string(), bytes);
}

// Makes every job on `workers` threads and adds the results to `pack` in
// list order; false after a message when one fails.
bool MakeEntries(const std::vector<Job>& jobs, unsigned workers, PackWriter& pack) {
  std::vector<Bytes> results(jobs.size());
  std::atomic<size_t> next{0};
  // The slow entries (music, intro) are listed first, so they start first.
  auto work = [&] {
    for (size_t i = next++; i < jobs.size(); i = next++) results[i] = jobs[i].make();
  };
  std::vector<std::thread> threads;
  for (unsigned i = 1; i < workers; ++i) threads.emplace_back(work);
  work();
  for (std::thread& t : threads) t.join();
  for (size_t i = 0; i < jobs.size(); ++i) {
    if (results[i].empty()) {
      std::fprintf(stderr, "make_game_data: could not make %s\n", jobs[i].name.c_str());
      return false;
    }
    if (!pack.Add(jobs[i].name, std::move(results[i]))) {
      std::fprintf(stderr, "make_game_data: %s listed twice\n", jobs[i].name.c_str());
      return false;
    }
  }
  return true;
}

// The level must hold the game's fixed places with room around them.
bool CheckLevel(const PackWriter& pack) {
  for (const auto& [name, contents] : pack.Entries()) {
    if (name != "data/level.tga") continue;
    Image level = DrawLevelPlan();
    const std::string bad = FindBadPlace(level, 12);
    if (!bad.empty()) {
      std::fprintf(stderr, "make_game_data: the level has no floor around the %s\n", bad.c_str());
      return false;
    }
  }
  return true;
}

bool WritePack(const PackWriter& pack, const std::string& path, const std::string& dump_dir) {
  if (!dump_dir.empty()) {
    for (const auto& [name, contents] : pack.Entries()) {
      if (!DumpFile(dump_dir, name, contents)) {
        std::fprintf(stderr, "make_game_data: cannot write %s under %s\n", name.c_str(), dump_dir.c_str());
        return false;
      }
    }
  }
  if (!pack.WriteFile(path)) {
    std::fprintf(stderr, "make_game_data: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

}  // namespace
}  // namespace nevrin::data

int main(int argc, char** argv) {
  using namespace nevrin::data;
  const char* const usage = "usage: make_game_data [--pack FILE] [--screen-pack FILE] [--dump DIR] [--jobs N]\n";
  std::string pack_path, screen_pack_path, dump_dir;
  unsigned jobs_wanted = std::max(1u, std::thread::hardware_concurrency());
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--pack" && i + 1 < argc) {
      pack_path = argv[++i];
    } else if (arg == "--screen-pack" && i + 1 < argc) {
      screen_pack_path = argv[++i];
    } else if (arg == "--dump" && i + 1 < argc) {
      dump_dir = argv[++i];
    } else if (arg == "--jobs" && i + 1 < argc) {
      jobs_wanted = static_cast<unsigned>(std::max(1, std::atoi(argv[++i])));
    } else {
      std::fprintf(stderr, "%s", usage);
      return 2;
    }
  }
  if (pack_path.empty() && screen_pack_path.empty()) {
    std::fprintf(stderr, "%s", usage);
    return 2;
  }
  const struct {
    const std::string& path;
    std::vector<Job> (*list)();
    bool (*check)(const PackWriter&);
  } packs[] = {
      {pack_path, [] { return ListJobs(nevrin::kStoryText); }, CheckLevel},
      {screen_pack_path, ListScreenJobs, [](const PackWriter&) { return true; }},
  };
  for (const auto& wanted : packs) {
    if (wanted.path.empty()) continue;
    const auto started = std::chrono::steady_clock::now();
    PackWriter pack;
    if (!MakeEntries(wanted.list(), jobs_wanted, pack) || !wanted.check(pack) ||
        !WritePack(pack, wanted.path, dump_dir)) {
      return 1;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("make_game_data: %zu entries in %s (%.1f s)\n", pack.Size(), wanted.path.c_str(), seconds);
  }
  return 0;
}
