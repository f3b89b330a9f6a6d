// The plan on the end screens: its top-right corner on the screen's, whatever
// the pivot the level image's TGA origin gave it.
#include "game/plan.h"

#include "engine/core/engine.h"
#include "engine/present/screen.h"
#include "game_fixture.h"

namespace nevrin::testing {
namespace {

using PlanTest = GameTest;

TEST_F(PlanTest, PlanSitsInTheTopRightCornerWhateverItsPivot) {
  velkor::Sprite& screen = velkor::CurrentScreen()->backbuffer_;
  for (const velkor::Point pivot : {velkor::Point{0, 0}, velkor::Point{1, 2}, velkor::Point{-3, 5}}) {
    screen.Create(16, 8);
    game_.plan_.Create(4, 3);
    for (velkor::Rgba& pixel : game_.plan_.storage_->pixels_) pixel = {255, 255, 255, 255};
    game_.plan_.storage_->pixels_[0] = {255, 64, 64, 255};  // the lower-left cell
    game_.plan_.SetPivot(pivot.x, pivot.y);
    DrawPlanOnScreen(game_);
    for (int32_t y = 0; y < 8; ++y) {
      for (int32_t x = 0; x < 16; ++x) {
        const uint32_t word = screen.Pixels()[y * screen.Stride() + x].Word();
        const bool on_plan = x >= 12 && y >= 5;
        const uint32_t expected = x == 12 && y == 5 ? 0xFF4040FFu : on_plan ? 0xFFFFFFFFu : 0u;
        ASSERT_EQ(word, expected) << "pixel " << x << ", " << y << ", pivot " << pivot.x << ", " << pivot.y;
      }
    }
  }
}

}  // namespace
}  // namespace nevrin::testing
