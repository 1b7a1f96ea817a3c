#include "slow_motion.h"

#include <gtest/gtest.h>

#include <QPointF>
#include <QTransform>

#include <cmath>
#include <numbers>
#include <set>

using namespace slideshow;

namespace {

struct EasedCase {
  int intervalMs;
  int64_t tMs;
  int64_t u;
};

class EasedTime : public ::testing::TestWithParam<EasedCase> {};

TEST_P(EasedTime, FollowsTheSlide) {
  const EasedCase& c = GetParam();
  EXPECT_EQ(SlowMotion::easedTimeMs(c.tMs, c.intervalMs), c.u) << "I " << c.intervalMs << " t " << c.tMs;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EasedTime,
    ::testing::Values(
        // A 5000 ms slide: t²/2 in the first second, one to one, easing out to I − 1000.
        EasedCase{5000, 0, 0}, EasedCase{5000, 500, 125}, EasedCase{5000, 1000, 500}, EasedCase{5000, 2500, 2000},
        EasedCase{5000, 4000, 3500}, EasedCase{5000, 4500, 3875}, EasedCase{5000, 5000, 4000},
        // A slide that stays on (a paused presentation) holds its end position.
        EasedCase{5000, 6000, 4000}, EasedCase{5000, 60000, 4000},
        // A clock that went backwards counts as the start.
        EasedCase{5000, -300, 0},
        // Below 2000 ms u = t, capped at I − 1000.
        EasedCase{1500, 200, 200}, EasedCase{1500, 500, 500}, EasedCase{1500, 1200, 500}, EasedCase{1000, 700, 0},
        // The shortest 2 s slide: one second in, one second out.
        EasedCase{2000, 1000, 500}, EasedCase{2000, 1500, 875}, EasedCase{2000, 2000, 1000}));

SlowMotion::Settings pan() { return {true, false}; }
SlowMotion::Settings tilt() { return {false, true}; }

TEST(SlowMotion, RectangleEndsFourFifthsOfTheWayToEOnAFiveSecondSlide) {
  SlowMotion motion(pan());
  platform::Random random(11);
  const QRect S(100, 40, 800, 600);
  motion.start(S, 1080, random, 10'000);
  ASSERT_NE(motion.E(), S);
  const QRect E = motion.E();
  struct Step {
    int64_t at;
    double fraction;  // u ÷ I
  };
  for (const Step step : {Step{10'000, 0.0}, Step{11'000, 0.1}, Step{14'000, 0.7}, Step{15'000, 0.8}, Step{19'000, 0.8}}) {
    motion.advance(step.at, 5000);
    const QRectF& C = motion.C();
    const auto expect = [&](double s, double e) { return s + (e - s) * step.fraction; };
    EXPECT_DOUBLE_EQ(C.left(), expect(S.left(), E.left())) << step.at;
    EXPECT_DOUBLE_EQ(C.top(), expect(S.top(), E.top())) << step.at;
    EXPECT_DOUBLE_EQ(C.right(), expect(S.x() + S.width(), E.x() + E.width())) << step.at;
    EXPECT_DOUBLE_EQ(C.bottom(), expect(S.y() + S.height(), E.y() + E.height())) << step.at;
    EXPECT_EQ(motion.lastTickMs(), step.at);
  }
}

TEST(SlowMotion, ANextItemCalledInAtOnceLeavesThePictureWhereItIs) {
  SlowMotion motion(pan());
  platform::Random random(3);
  motion.start(QRect(0, 0, 640, 480), 480, random, 0);
  motion.advance(2000, 5000);
  const QRectF before = motion.C();
  motion.advance(2010, 1);  // Next, Back and Play run the slide timer at 1 ms
  EXPECT_EQ(motion.C(), before);
}

// E grows from S by g (and g × height ÷ width): with pan off it grows by the
// same amount on both sides, with pan on anywhere that keeps S inside E.
TEST(SlowMotion, PanOffTiltOnGrowsESymmetrically) {
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    SlowMotion motion(tilt());
    platform::Random random(seed);
    const QRect S(37, 20, 1001 + int(seed) * 13, 500 + int(seed) * 7);
    motion.start(S, 2000, random, 0);
    const QRect& E = motion.E();
    const int g = E.width() - S.width();
    const int gy = E.height() - S.height();
    ASSERT_GE(g, S.width() / 20) << seed;
    ASSERT_LT(g, S.width() / 20 + S.width() / 5) << seed;
    EXPECT_EQ(gy, int(std::nearbyint(double(g) / S.width() * S.height()))) << seed;
    EXPECT_EQ(S.left() - E.left(), g / 2) << seed;
    EXPECT_EQ(S.top() - E.top(), gy / 2) << seed;
  }
}

TEST(SlowMotion, PanKeepsSInsideE) {
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    SlowMotion motion(pan());
    platform::Random random(seed);
    const QRect S(0, 0, 1920, 1080);
    motion.start(S, 1080, random, 0);
    EXPECT_TRUE(motion.E().contains(S)) << seed;
    EXPECT_EQ(motion.targetAngle(), 0);
  }
}

TEST(SlowMotion, BothSettingsOffLeaveThePictureAtS) {
  SlowMotion motion;
  platform::Random random(5);
  const QRect S(10, 20, 300, 200);
  motion.start(S, 600, random, 0);
  motion.advance(3000, 5000);
  EXPECT_EQ(motion.E(), S);
  EXPECT_EQ(motion.C(), QRectF(S));
  EXPECT_FALSE(motion.moves());
  EXPECT_FALSE(motion.moving(100, 5000));
}

// A picture with a band above or below turns by up to 5 degrees either way.
TEST(SlowMotion, TiltOfAPictureWithABandIsWithinFiveDegrees) {
  std::set<int> seen;
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    SlowMotion motion(tilt());
    platform::Random random(seed);
    motion.start(QRect(0, 100, 1920, 880), 1080, random, 0);
    seen.insert(motion.targetAngle());
  }
  EXPECT_EQ(seen, (std::set<int>{-5, -4, -3, -2, -1, 0, 1, 2, 3, 4, 5}));
}

// A picture filling the height turns only until a corner of E, where E
// reaches least beyond S, comes down to the screen's edge: the angle between
// E's half-diagonal and the horizontal, less the angle at which the
// half-diagonal's height equals the free distance d, rounded down.
TEST(SlowMotion, TiltOfAPictureFillingTheHeightKeepsItCovered) {
  for (uint32_t seed = 1; seed <= 30; ++seed) {
    SlowMotion motion(tilt());
    platform::Random random(seed);
    const QRect S(0, 0, 1600, 1000);
    motion.start(S, 1000, random, 0);
    const QRect& E = motion.E();
    const double halfWidth = E.width() / 2.0, halfHeight = E.height() / 2.0;
    const double centre = E.y() + halfHeight;
    // Pan off: E reaches as far above as below (within a pixel); the free
    // distance is measured on the side where it reaches less.
    const double below = E.y() + E.height() - 1000.0, above = -double(E.y());
    const double d = below < above ? 1000.0 - centre : centre;
    const double diagonal = std::atan2(halfHeight, halfWidth);
    const double touching = std::asin(d / std::hypot(halfWidth, halfHeight));
    const int limit = int(std::floor((touching - diagonal) * 180.0 / std::numbers::pi));
    EXPECT_LE(limit, 0) << seed;
    EXPECT_EQ(std::abs(motion.targetAngle()), -limit) << seed;
  }
}

TEST(SlowMotion, AngleGrowsWithTheEasedTime) {
  SlowMotion motion(tilt());
  platform::Random random(9);
  motion.start(QRect(0, 100, 1920, 880), 1080, random, 0);
  for (uint32_t seed = 10; motion.targetAngle() == 0; ++seed) {
    platform::Random again(seed);
    motion.start(QRect(0, 100, 1920, 880), 1080, again, 0);
  }
  motion.advance(4000, 5000);
  EXPECT_DOUBLE_EQ(motion.angle(), 3500.0 / 5000.0 * motion.targetAngle());
}

TEST(SlowMotion, WithoutTiltTheTransformationMapsImageFrameOntoC) {
  SlowMotion motion(pan());
  platform::Random random(21);
  const QRect S(200, 100, 1000, 750);
  motion.start(S, 1080, random, 0);
  motion.advance(2500, 6000);
  const QTransform t = motion.transform(S.size());
  const QRectF mapped = t.mapRect(QRectF(0, 0, S.width(), S.height()));
  const QRectF& C = motion.C();
  EXPECT_NEAR(mapped.left(), C.left(), 1e-9);
  EXPECT_NEAR(mapped.top(), C.top(), 1e-9);
  EXPECT_NEAR(mapped.right(), C.right(), 1e-9);
  // The scale is C's width over S's on both axes; E keeps S's proportions
  // to the pixel, so the bottom lands within a pixel of C's.
  EXPECT_NEAR(mapped.bottom(), C.bottom(), 1.0);
}

TEST(SlowMotion, WithTiltThePictureTurnsAboutImageFramesCentreAndStartsAtS) {
  SlowMotion motion(tilt());
  platform::Random random(4);
  const QRect S(300, 100, 800, 600);
  motion.start(S, 1080, random, 0);
  const QSize frame(S.width() + 2, S.height() + 2);  // the clear one-pixel edge
  // At the start the picture (inside the edge) is exactly at S.
  motion.advance(0, 5000);
  EXPECT_EQ(motion.transform(frame).map(QPointF(1, 1)), QPointF(S.topLeft()));
  // Later, the centre of ImageFrame stays where scaling and moving put it:
  // the rotation turns about it.
  motion.advance(3000, 5000);
  const double s = motion.C().width() / S.width();
  const QPointF centre(frame.width() / 2, frame.height() / 2);
  const QPointF expected = centre * s + motion.C().topLeft() - QPointF(1, 1);
  const QPointF mapped = motion.transform(frame).map(centre);
  EXPECT_NEAR(mapped.x(), expected.x(), 1e-9);
  EXPECT_NEAR(mapped.y(), expected.y(), 1e-9);
}

TEST(SlowMotion, MovesUntilTheEasedTimeStops) {
  SlowMotion motion(pan());
  platform::Random random(2);
  motion.start(QRect(0, 0, 800, 600), 600, random, 1000);
  EXPECT_TRUE(motion.moving(1000, 5000));
  EXPECT_TRUE(motion.moving(5999, 5000));
  EXPECT_FALSE(motion.moving(6000, 5000));
  EXPECT_TRUE(motion.moving(1400, 1500));
  EXPECT_FALSE(motion.moving(1500, 1500));  // 1500 ms slides stop at 500 ms
  EXPECT_EQ(SlowMotion::settleTimeMs(1000), 0);
}

}  // namespace
