// Whole games of NEVRIN 3D in the headless host, each in a forked child that
// ends the process itself (frame limit, fatal path or the bot's verdict).
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/engine.h"
#include "engine/present/screen.h"
#include "engine/hosts/headless/headless_host.h"
#include "engine/core/keys.h"
#include "game/game.h"
#include "game/navigation.h"
#include "whole/bot.h"
#include "whole/test_data.h"

namespace nevrin::testing {
namespace {

namespace fs = std::filesystem;
using velkor::headless::KeyEvent;
using velkor::headless::Options;

using Entries = std::vector<std::pair<std::string, Bytes>>;

// The pack entries are built once per process, since encoding the voices and images again for each
// test would only cost time.
const Entries& TestEntries() {
  static const Entries entries = MakeTestPackEntries();
  return entries;
}

// A file that can't be opened gives an empty text, so a check for a log line then fails as if the
// line were missing.
std::string ReadText(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// Ends the child at once with a code and a text for EXPECT_EXIT, which matches what was written to
// stderr. _Exit runs no destructors or exit handlers and need not flush, hence the flush before
// it.
[[noreturn]] void Verdict(int code, const std::string& text) {
  std::fprintf(stderr, "%s\n", text.c_str());
  std::fflush(stderr);
  std::_Exit(code);
}

// Gives each test a folder of its own and makes it the current one, because the game opens its
// data by relative names. The font is written for every test; the pack is left to the test, as
// many of them want a changed one or none.
class WholeGameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep runs at the same time out of each other's folders.
    directory_ = fs::temp_directory_path() /
                 ("nevrin_whole_" + std::to_string(::getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an earlier run under the same name may have left, such as an old log or pack.
    fs::remove_all(directory_);
    fs::create_directories(directory_ / "data");
    previous_ = fs::current_path();
    fs::current_path(directory_);
    WriteTestFont(directory_);
  }
  void TearDown() override {
    // The test leaves the folder before deleting it, so the process isn't left in a directory that
    // is gone.
    fs::current_path(previous_);
    fs::remove_all(directory_);
  }
  void WritePack(const Entries& entries) { WriteFile(directory_ / "data" / "ruvar.bor", EncodePack(entries)); }

  fs::path directory_;
  fs::path previous_;
};

// Menus: Enter now and then (any key on the title, Enter on the intro and
// the end screens).
void MenuKeys(int64_t frame, std::set<int32_t>& keys) {
  // Enter is down for two frames and up for 18, so each screen gets a new press and not one long
  // hold.
  if (frame % 20 < 2) keys.insert(velkor::kKeyEnter);
}

TEST_F(WholeGameTest, EscapeOnTheFirstPlayFrameShowsThePlanThenEnterGoesBackToTheTitle) {
  WritePack(TestEntries());
  Options options;
  options.frame_limit = 2000;
  KeyBoard board;
  int phase = 0;  // 0 menus, 1 Esc sent, 2 death screen seen
  options.on_frame = [&](int64_t frame, const std::vector<int16_t>&) {
    Game& game = TheGame();
    const velkor::Sprite& screen = velkor::CurrentScreen()->backbuffer_;
    std::set<int32_t> keys;
    if (phase == 0) {
      if (InPlay(game)) {
        keys.insert(velkor::kKeyEscape);
        phase = 1;
      } else {
        MenuKeys(frame, keys);
      }
    } else if (phase == 1) {
      // The plan's top-right corner is the screen's: cell (c, r) shows at
      // (c + 1920 - W, r + 1080 - H).
      const int32_t dx = screen.Width() - game.plan_.Width();
      const int32_t dy = screen.Height() - game.plan_.Height();
      auto pixel = [&](int32_t column, int32_t row) {
        return screen.Pixels()[(row + dy) * screen.Stride() + column + dx];
      };
      if (pixel(1400, 1604) == velkor::Rgba{255, 64, 64, 255}) {
        if (pixel(1360, 1520).r != 255 || pixel(1360, 1520).g != 255) Verdict(3, "floor of the plan is not white");
        if (pixel(1000, 1200).r != 0) Verdict(3, "wall of the plan is not black");
        if (pixel(1400 + 6, 1604).g != 255) Verdict(3, "start mark larger than radius 5");
        phase = 2;
        keys.insert(velkor::kKeyEnter);
      } else if (game.state_ != 1) {
        Verdict(3, "the game went on after Esc");
      }
    } else if (phase == 2) {
      if (game.emitters_.empty()) Verdict(0, "back at the title");
      if (frame % 4 < 2) keys.insert(velkor::kKeyEnter);
    }
    return board.Change(keys);
  };
  EXPECT_EXIT(velkor::headless::RunHeadless(options), ::testing::ExitedWithCode(0), "back at the title");
}

// Plays the story from state 1 to the win screen, then checks that the next
// game starts clean.
class RouteBot {
 public:
  std::vector<KeyEvent> operator()(int64_t frame, const std::vector<int16_t>& samples) {
    Game& game = TheGame();
    heard_ += samples.size();
    std::set<int32_t> keys;
    if (!InPlay(game)) {
      if (won_) second_game_menus_ = true;
      MenuKeys(frame, keys);
      return board_.Change(keys);
    }
    if (won_ && second_game_menus_) CheckSecondGame(game);
    if (game.state_ != last_state_) {
      std::fprintf(stderr, "frame %lld: state %d\n", static_cast<long long>(frame), game.state_);
      if (game.state_ == 3) state3_frame_ = frame;
      last_state_ = game.state_;
    }
    if (game.state_ >= 4 && footprint_.column == 0) RememberFootprint(game);
    if (game.state_ == 3 && !game.frozen_ && unfrozen_frame_ < 0) {
      unfrozen_frame_ = frame;
      std::fprintf(stderr, "frame %lld: free again\n", static_cast<long long>(frame));
    }
    // Enter skips quest voice 3.
    if (PlayFirstStates(game, frame, /*skip_frozen_voice=*/true, pacer_, keys)) return board_.Change(keys);
    switch (game.state_) {
      case 5:
      case 6:
        if (!HuntNearest(game, 4.0f, frame, keys)) Travel(game, frame, keys);
        break;
      case 7:
        won_ = true;
        MenuKeys(frame, keys);
        break;
    }
    return board_.Change(keys);
  }

  int64_t state3_frame_ = -1;
  int64_t unfrozen_frame_ = -1;

 private:
  // Towards the current target along the navigation field; stands still
  // inside the trigger radius until the radio is quiet.
  void Travel(const Game& game, int64_t frame, std::set<int32_t>& keys) {
    const Cell player = PlayerCell(game);
    const Cell target = game.current_target_;
    const float dc = static_cast<float>(player.column - target.column);
    const float dr = static_cast<float>(player.row - target.row);
    // Adding no keys makes the bot stand, because the keyboard then releases everything. Twelve
    // cells are 0.6 units.
    if (std::sqrt(dc * dc + dr * dr) < 12.0f) return;
    // The fields become readable once the game itself has needed one.
    if (game.field_builds_) return;
    if (frame >= next_plan_ || game.current_target_ != planned_target_) {
      // A choice of waypoint looks in hundreds of directions, so it is kept for 20 frames unless
      // the target changes.
      waypoint_ = ChooseWaypoint(*game.field_, player, game.player_.orientation);
      // Getting the player's own cell back means that no better cell was found, and the bot then
      // heads straight for the target.
      if (waypoint_ == player) waypoint_ = target;
      planned_target_ = game.current_target_;
      next_plan_ = frame + 20;
    }
    // The added halves aim at the middle of the cell and not at its corner, which keeps the bot
    // away from walls beside it.
    SteerTowards(game, CellToWorld(waypoint_.column + 0.5f, waypoint_.row + 0.5f), true, keys);
  }

  // A footprint well away from the start mark.
  void RememberFootprint(const Game& game) {
    const Cell cell = PlayerCell(game);
    const int32_t dc = cell.column - kStartCell.column;
    const int32_t dr = cell.row - kStartCell.row;
    const velkor::Rgba pixel = game.plan_.Pixels()[cell.row * game.plan_.Stride() + cell.column];
    // More than 15 cells away, the red can't come from the start mark, whose radius is 5. An
    // offset of 12 and 10 gives 244, above 225, and counts.
    if (dc * dc + dr * dr > 15 * 15 && pixel == velkor::Rgba{255, 64, 64, 255}) footprint_ = cell;
  }

  // Looks at the first play frame after the win and its menus. The first check that fails ends the
  // process, so its text names the earliest difference. With no footprint remembered, the plan
  // check would prove nothing, which is why that comes first.
  void CheckSecondGame(const Game& game) {
    if (footprint_.column == 0) Verdict(3, "no footprint seen in the first game");
    if (game.state_ != 1) Verdict(3, "second game: state " + std::to_string(game.state_));
    if (game.monsters_.size() != 1) Verdict(3, "second game: monsters " + std::to_string(game.monsters_.size()));
    if (game.current_target_ != game.target_b_) Verdict(3, "second game: target is not B");
    const velkor::Rgba mark = game.plan_.Pixels()[footprint_.row * game.plan_.Stride() + footprint_.column];
    // A floor cell is white again if the plan was drawn anew; a footprint left over has green 64.
    if (mark.g != 255) Verdict(3, "second game: footprints of the first game are still on the plan");
    if (heard_ == 0) Verdict(3, "no sound was mixed");
    Verdict(0, "won; second game clean");
  }

  KeyBoard board_;
  int last_state_ = 0;
  bool won_ = false;
  bool second_game_menus_ = false;
  // To and fro across the room for footsteps, east first.
  Pacer pacer_{CellToWorld(1560, 1600), CellToWorld(1420, 1600)};
  Cell footprint_{0, 0};
  Cell waypoint_;
  Cell planned_target_{-1, -1};
  int64_t next_plan_ = 0;
  size_t heard_ = 0;
};

TEST_F(WholeGameTest, RouteThroughAllSevenStatesWinsAndTheNextGameStartsClean) {
  WritePack(TestEntries());
  Options options;
  options.frame_limit = 40000;
  // A fixed seed makes a failed route repeatable.
  options.seed = 12345;
  options.trace_path = (directory_ / "trace.txt").string();
  RouteBot bot;
  options.on_frame = [&](int64_t frame, const std::vector<int16_t>& samples) {
    // The bot goes first, as it sets the two frame numbers compared below.
    std::vector<KeyEvent> events = bot(frame, samples);
    // Quest voice 3 lasts 6 seconds in the test pack, 360 frames at 60 a second. Being free within
    // 300 frames therefore means that Enter cut it short.
    if (bot.unfrozen_frame_ >= 0 && bot.state3_frame_ >= 0 && bot.unfrozen_frame_ - bot.state3_frame_ > 300) {
      Verdict(3, "Enter did not cut quest voice 3 short");
    }
    return events;
  };
  EXPECT_EXIT(velkor::headless::RunHeadless(options), ::testing::ExitedWithCode(0), "won; second game clean");
}

// Reaches the title, starts play and walks a little; Esc ends it.
std::function<std::vector<KeyEvent>(int64_t, const std::vector<int16_t>&)> ShortGame() {
  // The keyboard and the counter are shared pointers because the returned function outlives this
  // call and may be copied, and all copies have to see the same state.
  auto board = std::make_shared<KeyBoard>();
  auto played = std::make_shared<int>(0);
  return [board, played](int64_t frame, const std::vector<int16_t>&) {
    std::set<int32_t> keys;
    Game& game = TheGame();
    if (!InPlay(game)) {
      // The title counts only after some play. Before that, the same condition just means that the
      // game hasn't started.
      if (*played > 0) Verdict(0, "played and back at the title");
      MenuKeys(frame, keys);
    } else if (++*played < 40) {
      // Walks for 39 frames, with one shot on the twentieth.
      keys.insert(velkor::kKeyUp);
      if (*played == 20) keys.insert(velkor::kKeySpace);
    } else {
      // Esc stays down from frame 40 on. Enter joins it only after frame 60, to leave the screen
      // that Esc brings up.
      keys.insert(velkor::kKeyEscape);
      if (*played > 60) MenuKeys(frame, keys);
    }
    return board->Change(keys);
  };
}

// Plays a short game from the title and back (exit 0); returns log.txt.
std::string ShortGameLog(const fs::path& directory) {
  Options options;
  options.frame_limit = 300;
  options.on_frame = ShortGame();
  EXPECT_EXIT(velkor::headless::RunHeadless(options), ::testing::ExitedWithCode(0), "played and back at the title");
  return ReadText(directory / "log.txt");
}

// The first log line that names `name` and reports an error, or "".
std::string ErrorLineNaming(const std::string& log, const std::string& name) {
  // The word has to stand at the start of the line, so a line that merely mentions an error
  // doesn't count.
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("Error", 0) == 0 && line.find(name) != std::string::npos) return line;
  return "";
}

// A pack without any one entry still plays, and the log names what is
// missing: a game played by ear must not lose a sound without a word.
TEST_F(WholeGameTest, EveryPackEntryMissingInTurnStillReachesTheTitleAndPlays) {
  // The corridor level is used because this test starts the game 188 times and its fields build
  // faster.
  static const Entries all = MakeTestPackEntries(true);
  // Guards the loop: if an entry were dropped from the list, its case would go untested without a
  // sign.
  ASSERT_EQ(all.size(), 189u);
  for (size_t skip = 0; skip < all.size(); ++skip) {
    if (all[skip].first == "data/level.tga") continue;  // required: covered below
    Entries entries;
    for (size_t i = 0; i < all.size(); ++i)
      if (i != skip) entries.push_back(all[i]);
    WritePack(entries);
    // The old log goes first, or a line from an earlier round could pass for one from this round.
    fs::remove(directory_ / "log.txt");
    Options options;
    options.frame_limit = 300;
    options.on_frame = ShortGame();
    EXPECT_EXIT(velkor::headless::RunHeadless(options), ::testing::ExitedWithCode(0), "played and back at the title")
        << "without " << all[skip].first;
    // The child's memory is gone by now, but its log file remains for the parent to read.
    EXPECT_NE(ErrorLineNaming(ReadText(directory_ / "log.txt"), all[skip].first), "")
        << "no log line names the missing " << all[skip].first;
  }
}

// Entries that are there but empty, or of the wrong kind, are named too,
// each with its reason, and the game plays on without them.
TEST_F(WholeGameTest, EmptyOrUndecodableSoundsAreNamedInTheLog) {
  const Bytes wav = MakeWav(0.2, 440);
  const struct {
    const char* name;
    Bytes bytes;
    const char* line;
  } cases[] = {
      {"data/push_2.wav", {},
       "Error in InitGame. The pack's entry for this sound is empty; the game goes on without it, file_name: "
       "data/push_2.wav"},
      {"data/nevrin_quest_0.ogg", wav,
       "Error in InitGame. The sound can't be decoded: the file is not Ogg Vorbis"},
      {"data/nevrin_quest_7.ogg", wav,
       "Error in InitGame. The sound can't be decoded: the file is not Ogg Vorbis"},
  };
  Entries entries = MakeTestPackEntries(true);
  for (auto& entry : entries)
    for (const auto& c : cases)
      if (entry.first == c.name) entry.second = c.bytes;
  WritePack(entries);
  const std::string log = ShortGameLog(directory_);
  for (const auto& c : cases) {
    const std::string line = ErrorLineNaming(log, c.name);
    EXPECT_EQ(line.rfind(c.line, 0), 0u) << c.name << ": " << line;
  }
}

// Two threads load the sound banks, yet the log names what they lack in the
// order of the banks, as one thread would: here the last sound of a bank and
// the first of the next, which the second thread reaches at once.
TEST_F(WholeGameTest, SoundBankErrorsComeInBankOrder) {
  const std::vector<std::string> missing = {"data/concrete_walk_24.wav", "data/wet_walk_0.wav",
                                            "data/nevrin_quest_7.ogg", "data/zavize_h_0.wav",
                                            "data/ambient_6.wav"};
  Entries entries;
  for (auto& entry : MakeTestPackEntries(true))
    if (std::find(missing.begin(), missing.end(), entry.first) == missing.end()) entries.push_back(entry);
  WritePack(entries);
  const std::string log = ShortGameLog(directory_);
  size_t previous = 0;
  for (const std::string& name : missing) {
    const std::string line = ErrorLineNaming(log, name);
    ASSERT_NE(line, "") << name;
    const size_t at = log.find(line);
    EXPECT_GE(at, previous) << name << " is logged before the bank before it";
    previous = at;
  }
}

// A damaged music or intro file is found while loading, before the title
// shows, with the stream's own text and a reason in words.
TEST_F(WholeGameTest, DamagedStreamedFilesStopTheGameBeforeTheTitle) {
  const Bytes ogg = MakeOgg(1.0, 330);
  // The search starts at 4 to pass over the mark of the first page and stop at that of the second.
  // The cut file then holds one whole page: it can be recognised as Vorbis but lacks the rest of
  // its headers.
  size_t first_page = 4;
  while (first_page + 4 < ogg.size() && std::memcmp(ogg.data() + first_page, "OggS", 4) != 0) ++first_page;
  const Bytes cut(ogg.begin(), ogg.begin() + static_cast<std::ptrdiff_t>(first_page));
  const struct {
    const char* name;
    Bytes bytes;
    const char* reason;
  } cases[] = {
      {"data/music.ogg", MakeWav(0.5, 220), "the file is not Ogg Vorbis"},
      {"data/music.ogg", cut, "the file is damaged"},
      {"data/intro.ogg", cut, "the file is damaged"},
  };
  for (const auto& c : cases) {
    // A fresh copy for each case leaves exactly one entry changed.
    Entries entries = TestEntries();
    for (auto& entry : entries)
      if (entry.first == c.name) entry.second = c.bytes;
    WritePack(entries);
    Options options;
    options.frame_limit = 600;
    options.on_frame = [](int64_t frame, const std::vector<int16_t>&) -> std::vector<KeyEvent> {
      // If loading lets the file through, the child ends with code 0, and the expected code of 1
      // fails the test at once.
      if (frame >= 1) Verdict(0, "the title screen showed");
      return {};
    };
    // The text is a pattern, so the brackets are escaped and the decoder's number may be any. The
    // byte count ties the message to this case's data.
    EXPECT_EXIT(velkor::headless::RunHeadless(options), ::testing::ExitedWithCode(1),
                std::string("StreamOut encountered error: ") + c.reason + " \\(decoder error [0-9]+\\) while opening "
                "sound file: \"" + c.name + "\", vorbis data: not 0 size: " + std::to_string(c.bytes.size()))
        << c.name << ": " << c.reason;
  }
}

TEST_F(WholeGameTest, MissingOrTooSmallLevelStopsStartUpWithAMessage) {
  Entries entries;
  for (const auto& entry : TestEntries())
    if (entry.first != "data/level.tga") entries.push_back(entry);
  WritePack(entries);
  Options options;
  options.frame_limit = 100;
  // Without an image the size is reported as 0 x 0, so a missing level takes the same path as one
  // that is too small.
  EXPECT_EXIT(velkor::headless::RunHeadless(options), ::testing::ExitedWithCode(1),
              "Error in InitGame. The level image is 0 x 0");
  // All of it is floor, so only the size can be the reason for refusing it.
  entries.emplace_back("data/level.tga", MakeGreyTga(1757, 1605, [](int32_t, int32_t) { return true; }));
  WritePack(entries);
  EXPECT_EXIT(velkor::headless::RunHeadless(options), ::testing::ExitedWithCode(1),
              "Error in InitGame. The level image is 1757 x 1605");
}

// Started from a folder without the game's data, the message says where the
// game looked for the pack, not only its relative name.
TEST_F(WholeGameTest, NoPackSaysWhichFolderTheGameLookedIn) {
  // No pack is written here, but SetUp has made the data folder, so the message can name a folder
  // that exists.
  Options options;
  options.frame_limit = 100;
  // The same text serves as a pattern for the exit check and as plain text for the log; its dots
  // match themselves in both.
  const std::string text = "Error in ReadFile. Can't open the file, file_name: data/ruvar.bor: No such file or "
                           "directory. Looked for it in the folder " + (directory_ / "data").string();
  EXPECT_EXIT(velkor::headless::RunHeadless(options), ::testing::ExitedWithCode(1), text);
  EXPECT_NE(ReadText(directory_ / "log.txt").find(text), std::string::npos);
}

TEST_F(WholeGameTest, EmptyPackFailsOnTheLevelButNeverCrashes) {
  // This pack is whole and merely lists nothing, so reading it succeeds and start-up fails later,
  // on the level.
  WritePack({});
  Options options;
  options.frame_limit = 100;
  EXPECT_EXIT(velkor::headless::RunHeadless(options), ::testing::ExitedWithCode(1), "Error in InitGame");
}

TEST_F(WholeGameTest, TruncatedPackIsFatalWithItsMessageInTheLog) {
  Bytes pack = EncodePack(TestEntries());
  // The last of the 189 entries, number 188 counted from zero, now claims one byte more than the
  // file has.
  pack.resize(pack.size() - 1);
  // Written directly, because WritePack would encode the entries again and give a whole pack.
  WriteFile(directory_ / "data" / "ruvar.bor", pack);
  Options options;
  options.frame_limit = 100;
  EXPECT_EXIT(velkor::headless::RunHeadless(options), ::testing::ExitedWithCode(1),
              "Error in ReadAssetPack. The pack is damaged, entry 188: the data runs past the end of the file");
  EXPECT_NE(ReadText(directory_ / "log.txt").find("Error in ReadAssetPack"), std::string::npos);
}

}  // namespace
}  // namespace nevrin::testing

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
