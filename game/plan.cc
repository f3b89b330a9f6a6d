/*
 * Paints red marks into game.plan_ in level cell coordinates and shows the result; RemakePlan
 * replaces the whole picture, so marks made before it are lost.
 */
#include "game/plan.h"

#include "engine/core/engine.h"
#include "engine/present/screen.h"
#include "engine/draw/primitives.h"

namespace nevrin {

void RemakePlan(Game& game) { game.plan_.Clone(game.assets_.level_image_); }

void DrawStartMark(Game& game) {
  velkor::DrawCircle(game.plan_, {kStartCell.column, kStartCell.row}, 5, kFootprintColour);
}

void DrawFootprint(Game& game) {
  const Cell cell = PlayerCell(game);
  velkor::DrawCircle(game.plan_, {cell.column, cell.row}, 1, kFootprintColour);
}

void DrawPlanOnScreen(const Game& game) {
  const velkor::Sprite& screen = velkor::CurrentScreen()->backbuffer_;
  // The pivot lands on the given point; place the lower-left corner instead.
  const int32_t x = screen.Width() - game.plan_.Width() + game.plan_.PivotX();
  // For a plan 1684 high on a 1080 screen the lower edge lands at -604, so the start mark's row
  // 1604 shows at y 1000.
  const int32_t y = screen.Height() - game.plan_.Height() + game.plan_.PivotY();
  game.plan_.Draw(screen, x, y,
                  velkor::kBlendAlpha, velkor::kSampleNearest, velkor::Rgba{255, 255, 255, 255});
}

}  // namespace nevrin
