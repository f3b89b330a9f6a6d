// The level: one image whose pixels are the cells of a grid (floor or wall),
// the mapping between world positions and cells, the monster and emitter
// records and every fixed place of the game.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/math3d.h"
#include "engine/sound/sound.h"
#include "engine/draw/sprite.h"

namespace nevrin {

using velkor::Quat;
using velkor::Vec3;

inline constexpr float kCellsPerUnit = 20.0f;
inline constexpr float kUnitsPerCell = 0.05f;

struct Cell {
  int32_t column = 0;
  int32_t row = 0;
  friend constexpr bool operator==(Cell, Cell) = default;
};

// The collision grid taken from the level image: 1 for floor, 0 for wall,
// row-major with row 0 at the bottom like the image.
struct Level {
  int32_t width_ = 0;
  int32_t height_ = 0;
  std::vector<uint8_t> floor_;

  bool Contains(int32_t column, int32_t row) const {
    return column >= 0 && row >= 0 && column < width_ && row < height_;
  }
  bool IsFloor(Cell cell) const {
    return floor_[static_cast<size_t>(cell.row) * width_ + cell.column] != 0;
  }
};

// Floor where red, green and blue all exceed 250; alpha plays no part.
inline bool IsFloorColour(velkor::Rgba colour) {
  return colour.r > 250 && colour.g > 250 && colour.b > 250;
}
Level BuildLevel(const velkor::Sprite& image);

// Float to int truncating toward zero; values outside the int32 range (and
// NaN) count as negative, so the clamped mapping puts them on row or column 0.
int32_t TruncateToInt(float value);
int32_t ClampToGrid(int32_t value, int32_t size);
Cell WorldToCell(const Level& level, Vec3 position);
Vec3 CellToWorld(float column, float row);

// The yaw quaternion of `angle` radians (turning left as it grows).
Quat YawQuat(float angle);
Vec3 Facing(Quat orientation);

// True when the 11 points position + delta * k / 10 all lie on floor cells.
bool IsWalkable(const Level& level, Vec3 position, Vec3 delta);

struct Monster {
  Vec3 position;
  float radius = 0.25f;
  velkor::Sound voice;
  bool dead = false;
  double voice_delay = 0;
  bool chasing = false;
};

struct Emitter {
  Vec3 position;
  velkor::Sound sound;
  float volume = 1.0f;
};

void AddMonster(std::vector<Monster>& monsters, Vec3 position, bool chasing);
void AddEmitter(std::vector<Emitter>& emitters, Vec3 position, const velkor::Sound& sound, float volume);

// Fixed places.
inline constexpr Vec3 kPlayerStart{70.0f, 0.0f, -80.2f};
inline constexpr Quat kPlayerStartOrientation{0.70710677f, 0.0f, 0.70710677f, 0.0f};
inline constexpr Cell kStartCell{1400, 1604};
inline constexpr Vec3 kFirstMonster{74.2f, 0.0f, -83.2f};
inline constexpr Vec3 kAmbushMonsters[2] = {{74.3f, 0.0f, -77.6f}, {69.95f, 0.0f, -76.9f}};
// Targets count their rows from the top of the image.
inline constexpr int32_t kTargetAColumn = 1757;
inline constexpr int32_t kTargetARowsFromTop = 1040;
inline constexpr int32_t kTargetBColumn = 1627;
inline constexpr int32_t kTargetBRowsFromTop = 71;
inline Cell TargetACell(const Level& level) { return {kTargetAColumn, level.height_ - kTargetARowsFromTop}; }
inline Cell TargetBCell(const Level& level) { return {kTargetBColumn, level.height_ - kTargetBRowsFromTop}; }
inline constexpr float kTriggerRadius = 20.0f;
// The least image that holds the start and both targets.
inline constexpr int32_t kMinLevelWidth = kTargetAColumn + 1;
inline constexpr int32_t kMinLevelHeight = kStartCell.row + 1;
// The largest image the game takes. The end screens show the plan with its
// top-right corner on the 1920 x 1080 screen's: a wider or taller image
// would push the start mark off the screen (both targets lie nearer the top
// and the right). 3320 x 2684 is 36 MB of pixels, each copy.
inline constexpr int32_t kMaxLevelWidth = 1920 + kStartCell.column;
inline constexpr int32_t kMaxLevelHeight = 1080 + kStartCell.row;

struct EmitterPlace {
  Vec3 position;
  float volume;
};
// Emitter i plays ambient sound i.
inline constexpr EmitterPlace kEmitterPlaces[7] = {
    {{72.0f, 1.0f, -80.15f}, 2.0f}, {{72.0f, 1.0f, -66.8f}, 2.0f},  {{81.25f, 1.0f, -82.45f}, 4.0f},
    {{93.25f, 1.0f, -69.55f}, 3.0f}, {{81.25f, 1.0f, -70.4f}, 2.0f}, {{90.65f, 1.0f, -58.25f}, 2.0f},
    {{87.85f, 1.0f, -33.2f}, 2.0f},
};

}  // namespace nevrin
