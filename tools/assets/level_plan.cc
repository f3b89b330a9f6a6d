#include "tools/assets/level_plan.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "tools/datakit/random.h"

namespace nevrin::data {
namespace {

constexpr Pixel kOutside{14, 16, 20, 255};
constexpr Pixel kWall{64, 66, 74, 255};
constexpr Pixel kFloor{255, 255, 255, 255};
constexpr Pixel kWindow{150, 162, 180, 255};
constexpr Pixel kSealedDoor{196, 120, 60, 255};
constexpr Pixel kStairs{178, 180, 186, 255};
constexpr Pixel kStairEdge{84, 86, 94, 255};
constexpr Pixel kShaft{34, 36, 42, 255};
constexpr Pixel kShaftCross{118, 120, 130, 255};
constexpr Pixel kWater{34, 62, 104, 255};
constexpr Pixel kWave{96, 138, 190, 255};
constexpr Pixel kBurnt{28, 28, 32, 255};
constexpr Pixel kBurntHatch{48, 48, 54, 255};

constexpr int kInnerWall = 6;
constexpr int kDoor = 26;
constexpr int kMinRoom = 64;

// Half-open cell rectangle [x0, x1) x [y0, y1).
struct Rect {
  int x0, y0, x1, y1;
  int Width() const { return x1 - x0; }
  int Height() const { return y1 - y0; }
};

// Where the corridor a flat opens onto lies, seen from the flat.
enum class Side { kAbove, kBelow };

struct Flat {
  Rect area;
  Side corridor_side;
  int corridor_edge;  // the corridor's boundary row on that side
};

// The route of play: start hall, the switch room (target B), the corridors
// south to the evacuation lock (target A). The hall's door to the switch room
// and the main corridor east of the hall are shut, so the way to B runs
// through the pump room, the pipe gallery and up the south corridor: long
// enough for the radio's briefing and its first calls before B.
constexpr Rect kRouteFloor[] = {
    {1330, 1454, 1556, 1688},  // lift hall: start, first monster, ambush
    {1570, 1454, 1722, 1688},  // switch room (target B)
    {1592, 1440, 1664, 1454},  // passage from the switch room to the main corridor
    {1400, 1440, 1470, 1454},  // passage from the hall to the main corridor
    {1736, 1572, 1902, 1688},  // store behind the switch room
    {1722, 1604, 1736, 1646},
    {30, 1370, 1902, 1440},    // main corridor
    {1360, 1240, 1540, 1356},  // pump room
    {1410, 1356, 1470, 1370},  // pump room door
    {1540, 1244, 1776, 1290},  // pipe gallery from the pump room east to the south corridor
    {1776, 740, 1850, 1370},   // south corridor (it floods)
    {1660, 560, 1890, 740},    // evacuation lock (target A)
    {30, 1006, 1776, 1076},    // second corridor
    {30, 560, 1660, 626},      // third corridor
    {30, 280, 1902, 350},      // fourth corridor
    {1864, 1180, 1902, 1356},  // technical rooms east of the south corridor
    {1850, 1240, 1864, 1282},
    {1864, 760, 1902, 1166},
    {1850, 900, 1864, 942},
};

constexpr Rect kLiftShafts[] = {{1220, 1624, 1318, 1688}, {1220, 1560, 1318, 1612}};
constexpr Rect kStairwells[] = {{1220, 1454, 1318, 1546}, {1736, 1454, 1902, 1558}, {1700, 1100, 1764, 1230}, {1678, 18, 1780, 266}};
constexpr Rect kFloodedShaft{1560, 760, 1764, 992};
// A sector gutted by an earlier catastrophe; dark, so the end screens' texts
// that lie over it on the plan stay legible.
constexpr Rect kBurntSector{18, 1090, 1346, 1358};
// Hermetic bulkheads, shut: they close the corridors off from the route, and
// the hall's door to the switch room and the main corridor east of the hall.
constexpr Rect kBulkheads[] = {{1230, 1370, 1242, 1440}, {1748, 1006, 1760, 1076}, {1640, 560, 1652, 626},
                               {1556, 1580, 1570, 1650}, {1520, 1370, 1532, 1440}};

class PlanPainter {
 public:
  explicit PlanPainter(Image& image) : image_(image) {}

  void Fill(Rect r, Pixel colour) {
    const int x0 = std::max(r.x0, 0), x1 = std::min(r.x1, image_.width_);
    const int y0 = std::max(r.y0, 0), y1 = std::min(r.y1, image_.height_);
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) image_.At(x, y) = colour;
    }
  }
  void Dot(int x, int y, Pixel colour) {
    if (image_.Contains(x, y)) image_.At(x, y) = colour;
  }
  // A line `thickness` cells wide, clipped to `clip`.
  void Line(double x0, double y0, double x1, double y1, int thickness, Pixel colour, Rect clip) {
    const int steps = static_cast<int>(std::max(std::fabs(x1 - x0), std::fabs(y1 - y0))) + 1;
    for (int i = 0; i <= steps; ++i) {
      const double t = static_cast<double>(i) / steps;
      const int cx = static_cast<int>(std::lround(x0 + (x1 - x0) * t));
      const int cy = static_cast<int>(std::lround(y0 + (y1 - y0) * t));
      for (int dy = 0; dy < thickness; ++dy) {
        for (int dx = 0; dx < thickness; ++dx) {
          const int x = cx + dx - thickness / 2, y = cy + dy - thickness / 2;
          if (x >= clip.x0 && x < clip.x1 && y >= clip.y0 && y < clip.y1) Dot(x, y, colour);
        }
      }
    }
  }

 private:
  Image& image_;
};

// Splits a flat into rooms joined by doors, binary-space style.
void SplitRooms(PlanPainter& painter, Rect r, int depth, Rng& rng) {
  const bool can_split_x = r.Width() >= 2 * kMinRoom + kInnerWall;
  const bool can_split_y = r.Height() >= 2 * kMinRoom + kInnerWall;
  if (depth == 0 || (!can_split_x && !can_split_y)) {
    painter.Fill(r, kFloor);
    return;
  }
  const bool split_x = can_split_x && (!can_split_y || r.Width() * rng.Range(0.7, 1.3) > r.Height());
  if (split_x) {
    const int at = r.x0 + kMinRoom + rng.Int(0, r.Width() - 2 * kMinRoom - kInnerWall);
    SplitRooms(painter, {r.x0, r.y0, at, r.y1}, depth - 1, rng);
    SplitRooms(painter, {at + kInnerWall, r.y0, r.x1, r.y1}, depth - 1, rng);
    const int door = r.y0 + 4 + rng.Int(0, r.Height() - kDoor - 8);
    painter.Fill({at, door, at + kInnerWall, door + kDoor}, kFloor);
  } else {
    const int at = r.y0 + kMinRoom + rng.Int(0, r.Height() - 2 * kMinRoom - kInnerWall);
    SplitRooms(painter, {r.x0, r.y0, r.x1, at}, depth - 1, rng);
    SplitRooms(painter, {r.x0, at + kInnerWall, r.x1, r.y1}, depth - 1, rng);
    const int door = r.x0 + 4 + rng.Int(0, r.Width() - kDoor - 8);
    painter.Fill({door, at, door + kDoor, at + kInnerWall}, kFloor);
  }
}

// A row of flats between x0 and x1, each opening onto the corridor.
void AddFlats(std::vector<Flat>& flats, int x0, int x1, int y0, int y1, int count, Side side, int edge) {
  const int wall = 12;
  const int width = (x1 - x0 - (count - 1) * wall) / count;
  for (int i = 0; i < count; ++i) {
    const int left = x0 + i * (width + wall);
    flats.push_back({{left, y0, i == count - 1 ? x1 : left + width, y1}, side, edge});
  }
}

// The flats' hermetic doors are shut: they show on the plan, but nobody
// walks through them (and the radio's field stays within the public space).
void DrawFlat(PlanPainter& painter, const Flat& flat, Rng& rng) {
  SplitRooms(painter, flat.area, 3, rng);
  const int door = flat.area.x0 + 10 + rng.Int(0, flat.area.Width() - kDoor - 20);
  const int y0 = flat.corridor_side == Side::kBelow ? flat.corridor_edge : flat.area.y1;
  const int y1 = flat.corridor_side == Side::kBelow ? flat.area.y0 : flat.corridor_edge;
  const int middle = (y0 + y1) / 2;
  painter.Fill({door, middle - 2, door + kDoor, middle + 2}, kSealedDoor);
}

void DrawStairwell(PlanPainter& painter, Rect r) {
  painter.Fill(r, kStairs);
  const bool vertical = r.Height() > r.Width();
  const int step = 9;
  if (vertical) {
    const int mid = (r.x0 + r.x1) / 2;
    for (int y = r.y0 + 10; y < r.y1 - 10; y += step) painter.Line(r.x0, y, r.x1 - 1, y, 1, kStairEdge, r);
    painter.Fill({mid - 2, r.y0 + 4, mid + 2, r.y1 - 4}, kStairEdge);
  } else {
    const int mid = (r.y0 + r.y1) / 2;
    for (int x = r.x0 + 10; x < r.x1 - 10; x += step) painter.Line(x, r.y0, x, r.y1 - 1, 1, kStairEdge, r);
    painter.Fill({r.x0 + 4, mid - 2, r.x1 - 4, mid + 2}, kStairEdge);
  }
  // Frame, so the flight reads as a unit.
  painter.Line(r.x0, r.y0, r.x1 - 1, r.y0, 2, kStairEdge, r);
  painter.Line(r.x0, r.y1 - 1, r.x1 - 1, r.y1 - 1, 2, kStairEdge, r);
  painter.Line(r.x0, r.y0, r.x0, r.y1 - 1, 2, kStairEdge, r);
  painter.Line(r.x1 - 1, r.y0, r.x1 - 1, r.y1 - 1, 2, kStairEdge, r);
}

void DrawShaft(PlanPainter& painter, Rect r) {
  painter.Fill(r, kShaft);
  painter.Line(r.x0 + 4, r.y0 + 4, r.x1 - 5, r.y1 - 5, 2, kShaftCross, r);
  painter.Line(r.x0 + 4, r.y1 - 5, r.x1 - 5, r.y0 + 4, 2, kShaftCross, r);
}

void DrawWater(PlanPainter& painter, Rect r) {
  painter.Fill(r, kWater);
  for (int row = r.y0 + 12; row < r.y1 - 8; row += 16) {
    const double shift = (row / 16 % 2) * 9.0;
    for (int x = r.x0; x < r.x1 - 1; ++x) {
      const double y0 = row + 3.0 * std::sin((x + shift) * 2 * 3.14159265 / 18);
      const double y1 = row + 3.0 * std::sin((x + 1 + shift) * 2 * 3.14159265 / 18);
      painter.Line(x, y0, x + 1, y1, 2, kWave, {r.x0 + 3, r.y0 + 3, r.x1 - 3, r.y1 - 3});
    }
  }
}

void DrawBurntSector(PlanPainter& painter, Rect r) {
  painter.Fill(r, kBurnt);
  for (int x = r.x0 - r.Height(); x < r.x1; x += 22) painter.Line(x, r.y0, x + r.Height(), r.y1, 2, kBurntHatch, r);
}

// Window marks along the outer wall, wherever a room lies behind it.
void DrawWindows(PlanPainter& painter, const Image& image) {
  const int top = kLevelHeight - 10, bottom = 11, left = 11, right = kLevelWidth - 12;
  for (int x = 40; x + 48 < kLevelWidth - 40; x += 150) {
    if (image.At(x + 24, kLevelHeight - 19) == kFloor) painter.Fill({x, top - 1, x + 48, top + 1}, kWindow);
    if (image.At(x + 24, 18) == kFloor) painter.Fill({x, bottom - 1, x + 48, bottom + 1}, kWindow);
  }
  for (int y = 40; y + 48 < kLevelHeight - 40; y += 150) {
    if (image.At(30, y + 24) == kFloor) painter.Fill({left - 1, y, left + 1, y + 48}, kWindow);
    if (image.At(kLevelWidth - 19, y + 24) == kFloor) painter.Fill({right - 1, y, right + 1, y + 48}, kWindow);
  }
}

}  // namespace

Image DrawLevelPlan() {
  Image image(kLevelWidth, kLevelHeight, kOutside);
  PlanPainter painter(image);
  painter.Fill({6, 6, kLevelWidth - 6, kLevelHeight - 4}, kWall);

  std::vector<Flat> flats;
  // North of the main corridor, west of the lifts.
  AddFlats(flats, 30, 1206, 1454, 1688, 6, Side::kBelow, 1440);
  // Between the main and the second corridor (the west part burnt out, below).
  flats.push_back({{1360, 1100, 1540, 1226}, Side::kBelow, 1076});
  flats.push_back({{1554, 1302, 1764, 1356}, Side::kAbove, 1370});
  flats.push_back({{1554, 1100, 1686, 1230}, Side::kAbove, 1244});
  // Between the second and the third corridor: two tiers.
  AddFlats(flats, 30, 1546, 830, 992, 7, Side::kAbove, 1006);
  AddFlats(flats, 30, 1546, 640, 816, 7, Side::kBelow, 626);
  // The lowest part of the storey.
  AddFlats(flats, 30, 1650, 364, 546, 7, Side::kAbove, 560);
  flats.push_back({{1664, 364, 1902, 546}, Side::kAbove, 560});
  AddFlats(flats, 30, 1664, 18, 266, 7, Side::kAbove, 280);
  flats.push_back({{1794, 18, 1902, 266}, Side::kAbove, 280});

  Rng rng(0x5EED1E7E1ull);
  for (const Flat& flat : flats) DrawFlat(painter, flat, rng);
  for (const Rect& r : kRouteFloor) painter.Fill(r, kFloor);
  for (const Rect& r : kBulkheads) {
    painter.Fill(r, kWall);
    painter.Fill({(r.x0 + r.x1) / 2 - 2, r.y0 - 4, (r.x0 + r.x1) / 2 + 2, r.y1 + 4}, kSealedDoor);
  }
  DrawBurntSector(painter, kBurntSector);
  for (const Rect& r : kLiftShafts) DrawShaft(painter, r);
  for (const Rect& r : kStairwells) DrawStairwell(painter, r);
  DrawWater(painter, kFloodedShaft);
  DrawWindows(painter, image);
  return image;
}

}  // namespace nevrin::data

namespace nevrin::data {

std::string FindBadPlace(const Image& level, int margin) {
  struct Named {
    const char* name;
    Cell cell;
  };
  std::vector<Named> places = {{"player start", kPlayerStartCell},
                               {"first monster", kFirstMonsterCell},
                               {"ambush 1", kAmbushCells[0]},
                               {"ambush 2", kAmbushCells[1]},
                               {"target B", kTargetBCell},
                               {"target A", kTargetACell}};
  for (const Named& place : places) {
    for (int dy = -margin; dy <= margin; ++dy) {
      for (int dx = -margin; dx <= margin; ++dx) {
        const int x = place.cell.column + dx, y = place.cell.row + dy;
        if (!level.Contains(x, y) || !IsFloor(level.At(x, y))) {
          return std::string(place.name) + " (" + std::to_string(place.cell.column) + ", " +
                 std::to_string(place.cell.row) + ")";
        }
      }
    }
  }
  return {};
}

}  // namespace nevrin::data
