#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "scene/Paraboloid.h"

namespace {

constexpr double slopeStep = 0.1;    // the output window's "+" and "-"
constexpr double centerStep = 0.25;  // one arrow key
// Nine decrements from slope 1 in double arithmetic land just above the floor.
constexpr double slopeAfterNineDecrements = 0.10000000000000014;

struct Height {
    double x, y, expected;
};

TEST(Paraboloid, DefaultsLiftTheSquareFromHeightOneAtTheApex) {
    const Paraboloid paraboloid;
    EXPECT_EQ(paraboloid.slope, 1.0);
    EXPECT_EQ(paraboloid.centerX, 0.0);
    EXPECT_EQ(paraboloid.centerY, 0.0);
    EXPECT_EQ(paraboloid.offset, 1.0);
    const Height heights[] = {
        {0.0, 0.0, 1.0},  {1.0, 1.0, 3.0},   {-1.0, 1.0, 3.0},
        {0.5, 0.0, 1.25}, {0.0, -0.5, 1.25}, {1.0, -0.5, 2.25},
    };
    for (const Height& h : heights) {
        SCOPED_TRACE(testing::Message() << "(" << h.x << ", " << h.y << ")");
        EXPECT_EQ(paraboloid.heightAt(h.x, h.y), h.expected);
    }
}

// Lifts, markers, tangent planes and the mesh must agree to the bit, so the height is always
// (y term + x term) + offset. Summing the offset into the x term first rounds differently for
// some points; the test insists on finding such points, so it can tell the two orders apart.
TEST(Paraboloid, HeightSumsTheYTermThenTheXTermThenTheOffset) {
    const unsigned seed = 20261221;
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 generator(seed);
    std::uniform_real_distribution<double> coordinate(-1.0, 1.0);
    Paraboloid paraboloid;
    paraboloid.changeSlope(3 * slopeStep);
    paraboloid.moveCenter(1.75, -0.5);
    const double a = paraboloid.slope;
    int discriminating = 0;
    for (int i = 0; i < 1000; ++i) {
        const double x = coordinate(generator);
        const double y = coordinate(generator);
        const double yTerm = a * (y - paraboloid.centerY) * (y - paraboloid.centerY);
        const double xTerm = a * (x - paraboloid.centerX) * (x - paraboloid.centerX);
        ASSERT_EQ(paraboloid.heightAt(x, y), (yTerm + xTerm) + paraboloid.offset)
            << "at (" << x << ", " << y << ")";
        if ((yTerm + xTerm) + paraboloid.offset != yTerm + (xTerm + paraboloid.offset)) {
            ++discriminating;
        }
    }
    EXPECT_GT(discriminating, 0);
}

TEST(Paraboloid, NineSlopeDecrementsSucceedAndTheTenthChangesNothing) {
    struct Case {
        const char* name;
        double centerX, centerY;  // where the apex stands while the slope goes down
    };
    const Case cases[] = {{"apex over the square", 0.5, -0.25}, {"apex outside", 1.5, -2.25}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Paraboloid paraboloid;
        paraboloid.moveCenter(c.centerX, c.centerY);
        double previous = paraboloid.slope;
        for (int step = 1; step <= 9; ++step) {
            paraboloid.changeSlope(-slopeStep);
            EXPECT_LT(paraboloid.slope, previous) << "decrement " << step;
            previous = paraboloid.slope;
        }
        EXPECT_EQ(paraboloid.slope, slopeAfterNineDecrements);
        const Paraboloid before = paraboloid;
        paraboloid.changeSlope(-slopeStep);
        EXPECT_EQ(paraboloid.slope, before.slope);
        EXPECT_EQ(paraboloid.centerX, before.centerX);
        EXPECT_EQ(paraboloid.centerY, before.centerY);
        EXPECT_EQ(paraboloid.offset, before.offset);
        // A big step is refused the same way, and an increase still works afterwards.
        paraboloid.changeSlope(-5.0);
        EXPECT_EQ(paraboloid.slope, before.slope);
        paraboloid.changeSlope(slopeStep);
        EXPECT_GT(paraboloid.slope, before.slope);
    }
}

TEST(Paraboloid, SlopeIncreasesWithoutBoundAndKeepsTheOffsetRule) {
    Paraboloid paraboloid;
    paraboloid.moveCenter(-1.5, 0.0);  // 0.5 left of the square
    for (int step = 1; step <= 500; ++step) {
        const double before = paraboloid.slope;
        paraboloid.changeSlope(slopeStep);
        ASSERT_GT(paraboloid.slope, before) << "increment " << step;
        // The nearest point of the square to the apex is (-1, 0).
        ASSERT_NEAR(paraboloid.heightAt(-1.0, 0.0), 1.0, 1e-12) << "increment " << step;
    }
    EXPECT_NEAR(paraboloid.slope, 51.0, 1e-9);
}

// Each case moves the apex (in arrow-key steps or at once) and sets the slope; the offset then
// puts the lowest point of the square at height 1.
struct OffsetCase {
    const char* name;
    double slope;
    double moveX, moveY;
    double expectedOffset;
    double nearestX, nearestY;  // the point of the square nearest the apex
};

class ParaboloidOffset : public testing::TestWithParam<OffsetCase> {};

TEST_P(ParaboloidOffset, LowestPointOfTheSquareStaysAtHeightOne) {
    const OffsetCase& c = GetParam();
    Paraboloid paraboloid;
    paraboloid.slope = c.slope;  // exact slopes; changeSlope's rounding is tested above
    paraboloid.moveCenter(c.moveX, c.moveY);
    EXPECT_EQ(paraboloid.offset, c.expectedOffset);
    EXPECT_EQ(paraboloid.heightAt(c.nearestX, c.nearestY), 1.0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParaboloidOffset,
    testing::Values(OffsetCase{"RightOfTheSquare", 1.0, 1.5, 0.0, 0.75, 1.0, 0.0},
                    OffsetCase{"AboveLeftCorner", 2.0, -1.25, 1.25, 0.75, -1.0, 1.0},
                    OffsetCase{"BelowTheSquare", 1.0, 0.25, -3.0, -3.0, 0.25, -1.0},
                    OffsetCase{"OnTheRightEdge", 4.0, 1.0, 0.0, 1.0, 1.0, 0.0},
                    OffsetCase{"InsideSteep", 8.0, -0.75, 0.5, 1.0, -0.75, 0.5}),
    [](const testing::TestParamInfo<OffsetCase>& info) { return info.param.name; });

TEST(Paraboloid, MovingTheApexBackOverTheSquareRestoresOffsetOneForAnySlope) {
    for (const double slope : {0.1, 1.0, 2.5, 40.0}) {
        SCOPED_TRACE(testing::Message() << "slope " << slope);
        Paraboloid paraboloid;
        paraboloid.slope = slope;
        for (int i = 0; i < 7; ++i)
            paraboloid.moveCenter(centerStep, -centerStep);  // (1.75, -1.75)
        EXPECT_LT(paraboloid.offset, 1.0);
        for (int i = 0; i < 4; ++i)
            paraboloid.moveCenter(-centerStep, centerStep);  // (0.75, -0.75)
        EXPECT_EQ(paraboloid.offset, 1.0);
    }
}

TEST(Paraboloid, SlopeChangeWithTheApexOutsideRecomputesTheOffset) {
    Paraboloid paraboloid;
    paraboloid.moveCenter(0.0, 2.0);  // 1 above the square
    EXPECT_EQ(paraboloid.offset, 0.0);
    paraboloid.changeSlope(slopeStep);
    EXPECT_EQ(paraboloid.offset, 1.0 - paraboloid.slope * 1.0 * 1.0);
    EXPECT_EQ(paraboloid.heightAt(0.0, 1.0), 1.0);
}

// Random slopes and apexes, far outside the square included: nowhere over the square is the
// surface below 1, and it touches 1 at the point nearest the apex.
TEST(Paraboloid, SquareNeverDipsBelowHeightOne) {
    const unsigned seed = 7;
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 generator(seed);
    std::uniform_real_distribution<double> slope(0.1, 20.0);
    std::uniform_real_distribution<double> apex(-60.0, 60.0);
    std::uniform_real_distribution<double> coordinate(-1.0, 1.0);
    for (int trial = 0; trial < 200; ++trial) {
        Paraboloid paraboloid;
        paraboloid.slope = slope(generator);
        paraboloid.moveCenter(apex(generator), apex(generator));
        const double nearestX = std::clamp(paraboloid.centerX, -1.0, 1.0);
        const double nearestY = std::clamp(paraboloid.centerY, -1.0, 1.0);
        const double scale = std::max(1.0, std::fabs(paraboloid.offset));
        SCOPED_TRACE(testing::Message()
                     << "trial " << trial << ": slope " << paraboloid.slope << ", apex ("
                     << paraboloid.centerX << ", " << paraboloid.centerY << ")");
        ASSERT_NEAR(paraboloid.heightAt(nearestX, nearestY), 1.0, 1e-12 * scale);
        for (int i = 0; i < 50; ++i) {
            const double x = coordinate(generator);
            const double y = coordinate(generator);
            ASSERT_GE(paraboloid.heightAt(x, y), 1.0 - 1e-12 * scale)
                << "at (" << x << ", " << y << ")";
        }
    }
}

TEST(Paraboloid, RestoreDefaultsUndoesSlopeAndApex) {
    Paraboloid paraboloid;
    paraboloid.changeSlope(-0.5);
    paraboloid.moveCenter(-3.0, 0.25);
    paraboloid.restoreDefaults();
    EXPECT_EQ(paraboloid.slope, 1.0);
    EXPECT_EQ(paraboloid.centerX, 0.0);
    EXPECT_EQ(paraboloid.centerY, 0.0);
    EXPECT_EQ(paraboloid.offset, 1.0);
    EXPECT_EQ(paraboloid.heightAt(1.0, 1.0), 3.0);
}

}  // namespace
