// The click placement on its own: conversion with a given viewport, the range test, the jitter
// and the near-point rule, with a point list the test controls.

#include "app/ClickPlacement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ostream>
#include <random>
#include <set>

#include "scene/PointList.h"
#include "scene/Scene.h"
#include "tests/app/AppWindowsFixture.h"
#include "tests/support/ClickLattice.h"

namespace {

constexpr double viewSize = ClickLattice::defaultViewSize;
const double jitterStep = ClickLattice::jitterStep(viewSize);
constexpr int centrePixel = 200;  // maps to exactly 0 in a 400-pixel view without offset

// A seed after which the next two draws of rand() give the jitter steps stepX and stepY
// (-1, 0 or +1), found by trying seeds in order, so the same seed on every run.
unsigned seedForJitter(int stepX, int stepY) {
    for (unsigned seed = 1;; ++seed) {
        std::srand(seed);
        const int drawnX = std::rand() % 3 - 1;
        const int drawnY = std::rand() % 3 - 1;
        if (drawnX == stepX && drawnY == stepY) {
            std::srand(seed);
            return seed;
        }
    }
}

struct NearPointCase {
    const char* name;
    double placedX;
    double placedY;
    bool added;
};

// Failure messages and test listings show the case by its description.
void PrintTo(const NearPointCase& c, std::ostream* out) { *out << c.name; }

// The candidate lands exactly on (0, 0): centre pixel, no jitter.
const NearPointCase nearPointCases[] = {
    {"both at the limit", 0.05, -0.05, false},
    {"both at the limit, other side", -0.05, 0.05, false},
    {"one at the limit, one on the spot", 0.0, -0.05, false},
    {"x beyond the limit", 0.06, 0.0, true},
    {"y beyond the limit", 0.0, 0.06, true},
    {"x at the limit, y beyond", 0.05, 0.06, true},
    {"just beyond the limit", 0.0500001, 0.0, true},
};

class NearPointRule : public ::testing::TestWithParam<NearPointCase> {};

TEST_P(NearPointRule, LimitIsInclusiveInBothCoordinates) {
    const NearPointCase& c = GetParam();
    PointList points;
    Scene scene(points);
    points.pushFront(InputPoint{c.placedX, c.placedY});
    const unsigned seed = seedForJitter(0, 0);
    SCOPED_TRACE(::testing::Message() << "rand seed " << seed);

    const bool added = placeClick(viewSize, 0.0, 0.0, centrePixel, centrePixel, points, scene);

    EXPECT_EQ(added, c.added);
    EXPECT_EQ(points.size(), c.added ? 2u : 1u);
    if (c.added) {
        EXPECT_EQ(points.begin()->x, 0.0);
        EXPECT_EQ(points.begin()->y, 0.0);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, NearPointRule, ::testing::ValuesIn(nearPointCases), CaseNamer());

TEST(ClickJitter, ClickOnTheRightEdgeCanLandPastOne) {
    // Pixel 400 of a 400-pixel view is x = 1 exactly, inside the square; the jitter comes after
    // the range test and may push it a third of a pixel further.
    PointList points;
    Scene scene(points);
    const unsigned seed = seedForJitter(+1, 0);
    SCOPED_TRACE(::testing::Message() << "rand seed " << seed);

    ASSERT_TRUE(placeClick(viewSize, 0.0, 0.0, 400, centrePixel, points, scene));

    EXPECT_DOUBLE_EQ(points.begin()->x, 1.0 + jitterStep);
    EXPECT_GT(points.begin()->x, 1.0);
    EXPECT_EQ(points.begin()->y, 0.0);
}

TEST(ClickJitter, EveryCoordinateMovesByMinusZeroOrPlusOneThirdOfAPixel) {
    // Clicks on a lattice 15 pixels apart (never near each other), each compared with the
    // unjittered position of its pixel. All three steps must occur in both coordinates.
    std::mt19937 generator(20240611u);
    SCOPED_TRACE("mt19937 seed 20240611");
    std::srand(generator());
    PointList points;
    Scene scene(points);
    std::set<int> stepsX;
    std::set<int> stepsY;
    for (int row = 0; row < 8; ++row) {
        for (int column = 0; column < 8; ++column) {
            const int x = 40 + 15 * column;
            const int y = 40 + 15 * row;
            ASSERT_TRUE(placeClick(viewSize, 0.0, 0.0, x, y, points, scene));
            const double offX =
                (points.begin()->x - ClickLattice::viewCoordinate(x, 0, viewSize)) / jitterStep;
            const double offY =
                (points.begin()->y - ClickLattice::viewCoordinate(y, 0, viewSize)) / jitterStep;
            const int stepX = static_cast<int>(std::lround(offX));
            const int stepY = static_cast<int>(std::lround(offY));
            EXPECT_NEAR(offX, stepX, 1e-6);
            EXPECT_NEAR(offY, stepY, 1e-6);
            EXPECT_LE(std::abs(stepX), 1);
            EXPECT_LE(std::abs(stepY), 1);
            stepsX.insert(stepX);
            stepsY.insert(stepY);
        }
    }
    EXPECT_EQ(stepsX.size(), 3u);
    EXPECT_EQ(stepsY.size(), 3u);
    EXPECT_EQ(points.size(), 64u);
}

TEST(ClickPlacement, AddedPointReachesTheSceneAsANewPlaneVertex) {
    PointList points;
    Scene scene(points);
    const std::size_t cornersBefore = scene.triangulation->vertexMap.size();
    const unsigned seed = seedForJitter(-1, +1);
    SCOPED_TRACE(::testing::Message() << "rand seed " << seed);

    ASSERT_TRUE(placeClick(viewSize, 0.0, 0.0, 300, 100, points, scene));

    ASSERT_EQ(scene.triangulation->vertexMap.size(), cornersBefore + 1);
    const Vertex* newest = scene.triangulation->vertexMap.rbegin()->second;
    EXPECT_FALSE(newest->isSuper);
    EXPECT_EQ(newest->coordCount, 2);
    EXPECT_EQ(newest->x(), points.begin()->x);
    EXPECT_EQ(newest->y(), points.begin()->y);
    EXPECT_DOUBLE_EQ(points.begin()->x, 0.5 - jitterStep);
    EXPECT_DOUBLE_EQ(points.begin()->y, -0.5 + jitterStep);
    // The coordinates are two copies, not one shared array.
    EXPECT_NE(static_cast<const void*>(newest->coords),
              static_cast<const void*>(&points.begin()->x));
}

TEST(ClickPlacement, ConversionTruncatesThePixelDistanceFromAHalfPixelOffset) {
    // A 401 x 400 window keeps the offset 0.5; pixel 100 is 99.5 pixels in, truncated to 99.
    PointList points;
    Scene scene(points);
    const unsigned seed = seedForJitter(0, 0);
    SCOPED_TRACE(::testing::Message() << "rand seed " << seed);

    ASSERT_TRUE(placeClick(viewSize, 0.5, 0.0, 100, centrePixel, points, scene));

    EXPECT_DOUBLE_EQ(points.begin()->x, ClickLattice::viewCoordinate(99, 0, viewSize));
}

}  // namespace
