// The fast navigation field and waypoint choice against the versions as
// written, on the real level with both real targets.
#include <gtest/gtest.h>

#include "data/game_data.h"
#include "engine/draw/sprite.h"
#include "game/distance_field.h"
#include "game/game.h"
#include "game/game_main.h"
#include "game/navigation.h"
#include "game/reference_navigation.h"

namespace nevrin::test {
namespace {

// The Game is built once for the suite and shared through a static pointer, since the test only
// reads the prepared level and targets.
class RealLevel : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const std::vector<Entry> pack = ReadPack();
    const std::vector<uint8_t>* bytes = FindEntry(pack, "data/level.tga");
    ASSERT_NE(bytes, nullptr);
    game_ = new Game;
    game_->assets_.level_image_.Load(bytes->data(), bytes->size(), "data/level.tga");
    // Needs the level image loaded above; the test then reads level_ and both targets from the
    // result.
    PrepareLevel(*game_);
  }
  static void TearDownTestSuite() {
    delete game_;
    game_ = nullptr;
  }
  static Game* game_;
};
Game* RealLevel::game_ = nullptr;

TEST_F(RealLevel, FieldsAndWaypointsEqualTheVersionsAsWritten) {
  for (const Cell target : {game_->target_a_, game_->target_b_}) {
    const NavigationField expected = nevrin::testing::ReferenceField(game_->level_, target);
    const NavigationField built = BuildDistanceField(game_->level_, target);
    // Compares every cell exactly and stops on a mismatch, so the waypoint checks below run only
    // on a field equal to the reference.
    ASSERT_EQ(built.values_, expected.values_) << "target " << target.column << ", " << target.row;

    // Waypoints from reachable cells all over, facing every which way.
    int calls = 0;
    for (int32_t row = 5; row < built.height_; row += 97) {
      for (int32_t column = 3; column < built.width_; column += 89) {
        if (!built.IsReachable({column, row})) continue;
        // Each reachable sample turns 0.37 radians further, so 17 samples make about one full
        // turn.
        const Quat orientation = YawQuat(0.37f * static_cast<float>(calls++));
        ASSERT_EQ(ChooseWaypoint(built, {column, row}, orientation),
                  nevrin::testing::ReferenceWaypoint(built, {column, row}, orientation))
            << "player " << column << ", " << row;
      }
    }
    // Guards against a pass with hardly any reachable samples; 21 calls reach 7.4 radians, beyond
    // a full turn.
    EXPECT_GT(calls, 20);
  }
}

}  // namespace
}  // namespace nevrin::test
