/*
 * Runs a table of placements through placeByPositionKind and compares the returned top-left corner
 * with the expected point. Offsets count inwards from the edge that the kind names, or are added
 * to the centred position. The last rows cover unknown kinds, rounding and offsets at the integer
 * limits.
 */
#include "position_kind.h"

#include <gtest/gtest.h>

#include <climits>
#include <ostream>

using namespace slideshow;

namespace {

struct PlacementCase {
  const char* name;
  int kind;
  QSize content;
  QSize target;
  int x;
  int y;
  QPoint expected;
};

// gtest prints the parameter with this when a case fails, so the message shows the case name.
std::ostream& operator<<(std::ostream& out, const PlacementCase& c) { return out << c.name; }

class PositionKindTest : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(PositionKindTest, PlacesTheTopLeftCorner) {
  const PlacementCase& c = GetParam();
  EXPECT_EQ(placeByPositionKind(c.kind, c.content, c.target, c.x, c.y), c.expected);
}

// Centring this pair gives (1024 - 200) / 2 = 412 across and (768 - 20) / 2 = 374 down, the base
// of the centred rows.
const QSize kText(200, 20);
const QSize kScreen(1024, 768);

// Halves drop the fraction: (11 - 4) / 2 is 3 and (3 - 8) / 2 is -2. The generator returns the
// index because gtest refuses parameter names with blanks or slashes.
INSTANTIATE_TEST_SUITE_P(
    Kinds, PositionKindTest,
    ::testing::Values(
        PlacementCase{"top-left", kTopLeft, kText, kScreen, 50, 50, {50, 50}},
        PlacementCase{"top-right", kTopRight, kText, kScreen, 50, 50, {1024 - 200 - 50, 50}},
        PlacementCase{"top-center", kTopCenter, kText, kScreen, 50, 50, {412 + 50, 50}},
        PlacementCase{"bottom-left", kBottomLeft, kText, kScreen, 50, 50, {50, 768 - 20 - 50}},
        PlacementCase{"bottom-right 10/10", kBottomRight, kText, kScreen, 10, 10, {1024 - 200 - 10, 768 - 20 - 10}},
        PlacementCase{"bottom-center", kBottomCenter, kText, kScreen, 50, 50, {462, 698}},
        PlacementCase{"center 50/50", kCenter, kText, kScreen, 50, 50, {462, 424}},
        PlacementCase{"7 is centre too", 7, kText, kScreen, 50, 50, {462, 424}},
        PlacementCase{"a negative kind is centre", -1, kText, kScreen, 0, 0, {412, 374}},
        PlacementCase{"negative offsets move outwards", kBottomRight, kText, kScreen, -10, -5, {834, 753}},
        PlacementCase{"odd halves round down", kCenter, QSize(4, 4), QSize(11, 11), 0, 0, {3, 3}},
        PlacementCase{"content wider than the target halves towards zero", kCenter, QSize(8, 8), QSize(3, 3), 0, 0,
                      {-2, -2}},
        PlacementCase{"offsets at the integer limits stay far off screen", kTopRight, kText, kScreen, INT_MIN,
                      INT_MAX, {kFarOffScreen, kFarOffScreen}},
        PlacementCase{"and on the other side", kBottomLeft, kText, kScreen, INT_MIN, INT_MIN,
                      {-kFarOffScreen, kFarOffScreen}}),
    [](const auto& info) { return std::to_string(info.index); });

}  // namespace
