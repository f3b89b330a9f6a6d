// Small levels and fields built in code for the game's unit tests.
#pragma once

#include <cstdint>
#include <vector>

#include "game/level.h"
#include "game/navigation.h"

namespace nevrin::testing {

inline Level MakeLevel(int32_t width, int32_t height, bool floor) {
  Level level;
  level.width_ = width;
  level.height_ = height;
  level.floor_.assign(static_cast<size_t>(width) * height, floor ? 1 : 0);
  return level;
}

// Columns c0..c1 and rows r0..r1, both inclusive.
inline void FillRect(Level& level, int32_t c0, int32_t r0, int32_t c1, int32_t r1, bool floor) {
  for (int32_t row = r0; row <= r1; ++row)
    for (int32_t column = c0; column <= c1; ++column)
      level.floor_[static_cast<size_t>(row) * level.width_ + column] = floor ? 1 : 0;
}

inline NavigationField MakeField(int32_t width, int32_t height, double value) {
  NavigationField field;
  field.width_ = width;
  field.height_ = height;
  field.values_.assign(static_cast<size_t>(width) * height, value);
  return field;
}

inline void SetValue(NavigationField& field, int32_t column, int32_t row, double value) {
  field.values_[static_cast<size_t>(row) * field.width_ + column] = value;
}

// The world position of the middle of a cell.
inline Vec3 CellCentre(int32_t column, int32_t row) {
  return {(static_cast<float>(column) + 0.5f) / 20.0f, 0.0f, -(static_cast<float>(row) + 0.5f) / 20.0f};
}

}  // namespace nevrin::testing
