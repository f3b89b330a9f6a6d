/*
 * Each Run function holds the game in its own frame loop until its key goes down: any key for the
 * title, Enter for the rest. Keys are tested after EndFrame, so a screen is drawn at least once.
 * On the way out the spoken line is silenced and a random push sound plays. The screens also hand
 * sounds on: the title starts the intro recording, and the intro screen stops it and starts quest
 * voice 1.
 */
#include "game/screens.h"

#include "engine/draw/bitmap_font.h"
#include "engine/core/clock.h"
#include "engine/core/engine.h"
#include "engine/present/screen.h"
#include "engine/present/backbuffer_draw.h"
#include "engine/core/input.h"
#include "game/game_flow.h"
#include "game/plan.h"
#include "game/screen_texts.h"
#include "game/screen_voice.h"

namespace nevrin {
namespace {

constexpr velkor::Rgba kWhite{255, 255, 255, 255};
constexpr int32_t kHalfHeight = kScreenHeight / 2;

void Text(const char* text, int32_t x, int32_t y, velkor::TextAnchor anchor = velkor::kAnchorBottom) {
  velkor::DrawText(text, x, y, anchor, kWhite);
}

void DrawHeadphones(const Game& game) {
  const velkor::Sprite& image = game.assets_.headphones_;
  velkor::DrawOnBackbuffer(image, (kScreenWidth - image.Width()) / 2, (kScreenHeight - image.Height()) / 2, kWhite);
}

void PlayRandomPush(const Game& game) { RandomSound(game.assets_.push_).Play(1.0f); }

// Called once a frame, this loops the music: it starts again on the first frame that finds it
// ended, and the test keeps a playing track from restarting every frame.
void PlayMusicIfQuiet(const Game& game) {
  if (!game.assets_.music_.IsPlaying()) game.assets_.music_.Play(1.0f);
}

// The lines sit at y 540, 510 and 450; the win screen puts its own heading above them at 570.
void DrawEndTexts() {
  Text(kTracesText, 30, kHalfHeight);
  Text(kTracesOnPlanText, 30, kHalfHeight - 30);
  Text(kBackToMenuText, 30, kHalfHeight - 90);
}

}  // namespace

void DrawLoadingScreen(const Game& game) {
  DrawHeadphones(game);
  Text(kLoadingText, 100, 100);
}

void RunTitleScreen(Game& game) {
  game.screen_black_ = false;  // drawn on below
  ScreenVoice voice(game.assets_.screen_lines_.title_);
  do {
    PlayMusicIfQuiet(game);
    voice.Update(velkor::GetTime(), true);
    velkor::ClearScreen();
    DrawHeadphones(game);
    Text(kTitleText, 100, kScreenHeight - 100);
    Text(kTitleHintText, 100, 100);
    EndFrame(game);
  } while (!velkor::IsAnyKeyDownward());
  voice.Stop();
  game.assets_.music_.Stop();
  PlayRandomPush(game);
  game.assets_.intro_.Play(1.0f);
}

void RunIntroScreen(Game& game) {
  game.screen_black_ = false;  // drawn on below
  // The start prompt is spoken once the intro recording has ended.
  ScreenVoice voice(game.assets_.screen_lines_.intro_);
  for (;;) {
    // Read once per frame, so that the prompt on screen and the spoken one switch together.
    const bool intro_playing = game.assets_.intro_.IsPlaying();
    voice.Update(velkor::GetTime(), !intro_playing);
    velkor::ClearScreen();
    Text(kStoryText, 100, kScreenHeight - 100, velkor::kAnchorFirstBaseline);
    Text(intro_playing ? kSkipIntroText : kStartGameText, 100, 100);
    EndFrame(game);
    // Enter is tested first: it leaves the loop, and the push sound then plays once, below.
    // Another key only makes the sound, and the screen stays.
    if (velkor::IsKeyDownward(velkor::kKeyEnter)) break;
    if (velkor::IsAnyKeyDownward()) PlayRandomPush(game);
  }
  velkor::ClearKeyEdges();
  voice.Stop();
  game.assets_.intro_.Stop();
  PlayRandomPush(game);
  if (game.assets_.quest_.size() > 1) game.assets_.quest_[1].Play(1.0f);
}

void RunDeathScreen(Game& game) {
  game.screen_black_ = false;  // drawn on below
  game.assets_.intro_.Stop();
  // Play can end in mid-sentence, so voices still running are cut off before the death line
  // starts.
  for (const velkor::Sound& quest : game.assets_.quest_) quest.Stop();
  game.guidance_.distance_voice_.Stop();
  game.guidance_.direction_voice_.Stop();
  for (const Monster& monster : game.monsters_) monster.voice.Stop();
  ScreenVoice voice(game.assets_.screen_lines_.death_);
  do {
    PlayMusicIfQuiet(game);
    voice.Update(velkor::GetTime(), true);
    velkor::ClearScreen();
    DrawPlanOnScreen(game);
    DrawEndTexts();
    EndFrame(game);
  } while (!velkor::IsKeyDownward(velkor::kKeyEnter));
  voice.Stop();
  PlayRandomPush(game);
}

void RunWinScreen(Game& game) {
  game.screen_black_ = false;  // drawn on below
  game.state_ = 7;
  if (game.assets_.quest_.size() > 7) game.assets_.quest_[7].Play(1.0f);
  game.guidance_.on_ = false;
  // The line waits for quest voice 7 to end, so as not to talk over it.
  ScreenVoice voice(game.assets_.screen_lines_.win_);
  do {
    velkor::ClearScreen();
    // With 7 or fewer quest voices there is no index 7, and the voice counts as over at once.
    // While it does play, the screen shows no text or plan, but Enter already leaves.
    const bool quest_over = game.assets_.quest_.size() <= 7 || !game.assets_.quest_[7].IsPlaying();
    voice.Update(velkor::GetTime(), quest_over);
    if (quest_over) {
      PlayMusicIfQuiet(game);
      DrawPlanOnScreen(game);
      Text(kGameCompletedText, 30, kHalfHeight + 30);
      DrawEndTexts();
    }
    EndFrame(game);
  } while (!velkor::IsKeyDownward(velkor::kKeyEnter));
  voice.Stop();
  // A voice of the ended game must not run on into the next one.
  if (game.assets_.quest_.size() > 7 && game.assets_.quest_[7].IsPlaying()) game.assets_.quest_[7].Stop();
  PlayRandomPush(game);
}

}  // namespace nevrin
