/*
 * Turns the level image into a floor grid and maps world positions onto it, columns along x and
 * rows along -z. WorldToCell truncates, then clamps, so on a grid that isn't empty every position
 * gives a cell inside it; IsWalkable relies on this to probe a move point by point.
 */
#include "game/level.h"

#include <cmath>

namespace nevrin {

Level BuildLevel(const velkor::Sprite& image) {
  Level level;
  const velkor::Rgba* pixels = image.Pixels();
  if (pixels == nullptr) return level;
  level.width_ = image.Width();
  level.height_ = image.Height();
  level.floor_.resize(static_cast<size_t>(level.width_) * level.height_);
  for (int32_t row = 0; row < level.height_; ++row) {
    // The image advances by its stride and the grid by its width, so the grid's rows stay packed
    // even where the two differ.
    const velkor::Rgba* line = pixels + static_cast<size_t>(row) * image.Stride();
    uint8_t* out = level.floor_.data() + static_cast<size_t>(row) * level.width_;
    for (int32_t column = 0; column < level.width_; ++column) out[column] = IsFloorColour(line[column]);
  }
  return level;
}

// The range test comes first because casting a float outside the int32 range is undefined; NaN
// fails both comparisons and so gives -1 too.
int32_t TruncateToInt(float value) {
  // 2^31 is exactly representable; anything at or beyond it (or NaN) is out of range.
  if (!(value > -2147483648.0f && value < 2147483648.0f)) return -1;
  return static_cast<int32_t>(value);
}

int32_t ClampToGrid(int32_t value, int32_t size) {
  if (value < 0) return 0;
  if (value > size - 1) return size - 1 < 0 ? 0 : size - 1;
  return value;
}

// For example, x 70.03 and z -80.27 scale to 1400.6 and 1605.4, which is column 1400, row 1605.
Cell WorldToCell(const Level& level, Vec3 position) {
  return {ClampToGrid(TruncateToInt(position.x * kCellsPerUnit), level.width_),
          ClampToGrid(TruncateToInt(-position.z * kCellsPerUnit), level.height_)};
}

Vec3 CellToWorld(float column, float row) { return {column * kUnitsPerCell, 0.0f, row * -kUnitsPerCell}; }

Quat YawQuat(float angle) {
  const float half = angle * 0.5f;
  return {std::cos(half), 0.0f, std::sin(half), 0.0f};
}

Vec3 Facing(Quat orientation) { return velkor::Rotate(orientation, {0.0f, 0.0f, 1.0f}); }

bool IsWalkable(const Level& level, Vec3 position, Vec3 delta) {
  // On an empty grid ClampToGrid still returns 0, and IsFloor would read past the end of floor_.
  if (level.width_ <= 0 || level.height_ <= 0) return false;
  for (int k = 0; k <= 10; ++k) {
    const float f = static_cast<float>(k);
    const Vec3 point{position.x + delta.x * f / 10.0f, position.y + delta.y * f / 10.0f,
                     position.z + delta.z * f / 10.0f};
    if (!level.IsFloor(WorldToCell(level, point))) return false;
  }
  return true;
}

void AddMonster(std::vector<Monster>& monsters, Vec3 position, bool chasing) {
  Monster monster;
  monster.position = position;
  monster.chasing = chasing;
  monsters.push_back(std::move(monster));
}

void AddEmitter(std::vector<Emitter>& emitters, Vec3 position, const velkor::Sound& sound, float volume) {
  emitters.push_back(Emitter{position, sound, volume});
}

}  // namespace nevrin
