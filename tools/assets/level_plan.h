// The level: the floor plan of one storey of the block, drawn from the room
// list in level_plan.cc. Floor is pure white; everything else is wall.
#pragma once

#include <string>

#include "tools/datakit/image.h"

namespace nevrin::data {

inline constexpr int kLevelWidth = 1920;
inline constexpr int kLevelHeight = 1704;

struct Cell {
  int column;
  int row;
};

// The places the game puts things at (cells, row 0 at the bottom).
inline constexpr Cell kPlayerStartCell{1400, 1604};
inline constexpr Cell kFirstMonsterCell{1484, 1664};
inline constexpr Cell kAmbushCells[] = {{1486, 1552}, {1399, 1538}};
inline constexpr Cell kTargetBCell{1627, kLevelHeight - 71};
inline constexpr Cell kTargetACell{1757, kLevelHeight - 1040};
inline constexpr Cell kEmitterCells[] = {{1440, 1603}, {1440, 1336}, {1625, 1649}, {1865, 1391},
                                         {1625, 1408}, {1813, 1165}, {1757, 664}};

Image DrawLevelPlan();

}  // namespace nevrin::data

namespace nevrin::data {

inline bool IsFloor(Pixel p) { return p.r > 250 && p.g > 250 && p.b > 250; }

// Empty when every fixed place has floor within `margin` cells around it;
// otherwise names the first place that does not.
std::string FindBadPlace(const Image& level, int margin);

}  // namespace nevrin::data
