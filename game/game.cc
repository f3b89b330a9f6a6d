/*
 * Keeps the one game object and the helpers around it that pick sounds, switch the working field
 * and wait for its build.
 */
#include "game/game.h"

#include "engine/core/random.h"

namespace nevrin {

Game& TheGame() {
  static Game* game = new Game;  // lives until the process ends
  return *game;
}

const velkor::Sound& RandomSound(const SoundBank& bank) {
  static const velkor::Sound kNoSound;
  if (bank.empty()) return kNoSound;
  return bank[static_cast<size_t>(velkor::GetRandom(0, static_cast<int64_t>(bank.size()) - 1))];
}

void SetCurrentTarget(Game& game, Cell target, const NavigationField& field) {
  game.current_target_ = target;
  game.field_ = &field;
}

const NavigationField& WorkingField(Game& game) {
  // Finish moves the results into field_a_ and field_b_ in place, so a field_ set earlier then
  // points at a filled field.
  if (game.field_builds_) {
    game.field_builds_->Finish(game.field_a_, game.field_b_);
    game.field_builds_.reset();
  }
  return *game.field_;
}

Cell PlayerCell(const Game& game) { return WorldToCell(game.level_, game.player_.position); }

}  // namespace nevrin
