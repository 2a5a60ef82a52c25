#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <set>
#include <utility>

#include "geometry/hull/HullFace.h"
#include "geometry/kernel/Numeric.h"
#include "geometry/kernel/Vertex.h"
#include "scene/Scene.h"
#include "tests/support/SceneChecks.h"

namespace {

constexpr double slopeStep = 0.1;    // the output window's "+" and "-"
constexpr double centerStep = 0.25;  // one arrow key

double randomCoordinate(std::mt19937& generator) {
    return std::uniform_real_distribution<double>(-1.0, 1.0)(generator);
}

void placeRandomPoint(PointList& points, Scene& scene, std::mt19937& generator) {
    const double x = randomCoordinate(generator);
    placePoint(points, scene, x, randomCoordinate(generator));
}

// A scene over its own point list and a generator seeded with the test's parameter, which the
// test's name shows.
class SceneCrossCheck : public testing::TestWithParam<unsigned> {
  protected:
    std::mt19937 generator{GetParam()};
    PointList points;
    Scene scene{points};
};

TEST_P(SceneCrossCheck, EveryClickKeepsPlaneAndLiftedSideInStep) {
    for (int step = 1; step <= 70; ++step) {
        placeRandomPoint(points, scene, generator);
        ASSERT_TRUE(checkScene(scene)) << "after point " << step;
    }
}

// One paraboloid change as the output window makes it, followed by the relift it triggers.
struct ParaboloidChange {
    const char* name;
    void (*apply)(Paraboloid&);
};

const ParaboloidChange paraboloidChanges[] = {
    {"slope up", [](Paraboloid& p) { p.changeSlope(slopeStep); }},
    {"slope up ten times",
     [](Paraboloid& p) {
         for (int i = 0; i < 10; ++i) p.changeSlope(slopeStep);
     }},
    {"slope down to the floor and beyond",
     [](Paraboloid& p) {
         for (int i = 0; i < 40; ++i) p.changeSlope(-slopeStep);
     }},
    {"apex right", [](Paraboloid& p) { p.moveCenter(centerStep, 0.0); }},
    {"apex up five", [](Paraboloid& p) { p.moveCenter(0.0, 5 * centerStep); }},
    // Far moves go to a fixed place, so a random run of them does not drift off without bound.
    {"apex far outside", [](Paraboloid& p) { p.moveCenter(-40.0 - p.centerX, 25.0 - p.centerY); }},
    {"steep",
     [](Paraboloid& p) {
         for (int i = 0; i < 100; ++i) p.changeSlope(slopeStep);
     }},
    {"defaults", [](Paraboloid& p) { p.restoreDefaults(); }},
};

TEST_P(SceneCrossCheck, ReliftsAfterParaboloidChangesKeepTheSceneConsistent) {
    for (int i = 0; i < 30; ++i) placeRandomPoint(points, scene, generator);
    ASSERT_TRUE(checkScene(scene));
    // Every change once in the listed order, then a seeded random run of them.
    std::uniform_int_distribution<std::size_t> pick(0, std::size(paraboloidChanges) - 1);
    for (int step = 0; step < 30; ++step) {
        const std::size_t index =
            step < static_cast<int>(std::size(paraboloidChanges)) ? step : pick(generator);
        const ParaboloidChange& change = paraboloidChanges[index];
        change.apply(*scene.paraboloid);
        scene.relift();
        ASSERT_TRUE(checkScene(scene))
            << "step " << step << ", after " << change.name << ": slope " << scene.paraboloid->slope
            << ", apex (" << scene.paraboloid->centerX << ", " << scene.paraboloid->centerY << ")";
        // A click between paraboloid changes lifts with the changed surface.
        if (step % 5 == 4) {
            placeRandomPoint(points, scene, generator);
            ASSERT_TRUE(checkScene(scene)) << "click after step " << step;
        }
    }
}

// Clicks, paraboloid changes with their relifts and resets in a seeded random mix.
TEST_P(SceneCrossCheck, RandomSessionOfClicksReliftsAndResets) {
    std::uniform_int_distribution<int> action(0, 99);
    std::uniform_int_distribution<std::size_t> pick(0, std::size(paraboloidChanges) - 1);
    int resets = 0;
    for (int step = 0; step < 250; ++step) {
        const int roll = action(generator);
        if (roll < 80) {
            placeRandomPoint(points, scene, generator);
        } else if (roll < 97) {
            paraboloidChanges[pick(generator)].apply(*scene.paraboloid);
            scene.relift();
        } else {
            scene.reset();
            ++resets;
        }
        ASSERT_TRUE(checkScene(scene)) << "step " << step << " (roll " << roll << "), "
                                       << points.size() << " points, " << resets << " resets";
    }
}

// An apex hundreds of units away makes the lifted points nearly coplanar, at heights in the
// thousands while x and y stay within 1. A visibility test by those heights, with a rounding
// allowance that grew with the largest coordinate cubed, once swallowed real heights, and the
// hull stopped being convex or took the non-Delaunay diagonal. The side test reads only the
// plane points, so the hull's faces may not change with the apex; the normals drawn and the
// envelope's corners are computed from those heights and must still hold. Every slope from 1 up
// to 14 is relifted and checked, for an apex about 470 and 1000 units out. Farther still (2500
// units and more) the hull holds, but the envelope's corners, computed from tangent planes whose
// constant terms grow as slope times the squared distance, no longer meet the circumcentres to
// the checker's relative 1e-7.
TEST_P(SceneCrossCheck, ReliftsWithTheApexHundredsOfUnitsAway) {
    for (int i = 0; i < 30; ++i) placeRandomPoint(points, scene, generator);
    for (const std::pair<double, double>& apex : {std::pair{250.0, -400.0}, {600.0, -800.0}}) {
        scene.paraboloid->restoreDefaults();
        scene.paraboloid->moveCenter(apex.first, apex.second);
        for (int step = 0; step <= 130; ++step) {
            scene.relift();
            ASSERT_TRUE(checkScene(scene)) << "apex (" << apex.first << ", " << apex.second
                                           << "), slope " << scene.paraboloid->slope;
            scene.paraboloid->changeSlope(slopeStep);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, SceneCrossCheck, testing::Values(1u, 42u, 2026u, 90125u));

// A face by the plane places of its corners, in ascending order.
using PlaneCorners = std::array<std::array<double, 2>, 3>;

PlaneCorners planeCorners(const Geometry::Face* f) {
    PlaneCorners corners;
    for (int c = 0; c < 3; ++c) corners[c] = {f->vertices[c]->x(), f->vertices[c]->y()};
    std::sort(corners.begin(), corners.end());
    return corners;
}

// The lower hull faces (clockwise seen from above) are exactly the triangles of the plane
// triangulation without a super corner: both decide by the one in-circle sign and its tie rule,
// so on cocircular points they take the same diagonals. For point sets whose every triangle
// keeps the super corners out of its circle (small sets well inside the square).
testing::AssertionResult lowerFacesAreTheTriangles(const Scene& scene) {
    std::set<PlaneCorners> lower;
    for (const auto& [id, f] : scene.hull->faceMap) {
        if (exactOrientationSign(f->vertices[0]->coords, f->vertices[1]->coords,
                                 f->vertices[2]->coords) < 0) {
            lower.insert(planeCorners(f));
        }
    }
    std::set<PlaneCorners> triangles;
    for (const auto& [id, f] : scene.triangulation->faceMap) {
        if (std::none_of(f->vertices, f->vertices + 3,
                         [](const Vertex* v) { return v->isSuper; })) {
            triangles.insert(planeCorners(f));
        }
    }
    if (lower != triangles) {
        return testing::AssertionFailure() << lower.size() << " lower hull faces and "
                                           << triangles.size() << " triangles, not the same";
    }
    return testing::AssertionSuccess();
}

// Four cocircular clicks (the corners of a lattice square or rectangle) lift to four coplanar
// points; the tie rule makes the first hull a tetrahedron all the same, its two lower faces the
// triangulation's two triangles (the same diagonal). Points added after them, and relifts that
// insert those four first, must give the true hull and an envelope over the circumcentres. A
// point placed before them lies inside their circle, so the plane triangulation is unique.
struct CocircularCase {
    const char* name;
    double halfWidth, halfHeight;  // the rectangle spans +-halfWidth by +-halfHeight
};

class CocircularClicks : public testing::TestWithParam<CocircularCase> {};

TEST_P(CocircularClicks, TrueHullFromTheFourCornersOnThroughMorePointsAndRelifts) {
    const CocircularCase& c = GetParam();
    const unsigned seed = 77;
    SCOPED_TRACE(testing::Message() << c.name << ", seed " << seed);
    std::mt19937 generator(seed);
    PointList points;
    Scene scene(points);
    const double corners[4][2] = {{-c.halfWidth, -c.halfHeight},
                                  {c.halfWidth, -c.halfHeight},
                                  {c.halfWidth, c.halfHeight},
                                  {-c.halfWidth, c.halfHeight}};
    // The four corners first: a closed hull at the fourth, not a flat one.
    for (const auto& corner : corners) placePoint(points, scene, corner[0], corner[1]);
    ASSERT_TRUE(scene.hull->valid);
    ASSERT_FALSE(scene.hull->flat);
    ASSERT_TRUE(checkScene(scene)) << "after the four corners";
    ASSERT_TRUE(lowerFacesAreTheTriangles(scene)) << "after the four corners";
    // The centre, then points in general position.
    placePoint(points, scene, 0.0, 0.0);
    ASSERT_TRUE(checkScene(scene)) << "after the centre";
    ASSERT_TRUE(lowerFacesAreTheTriangles(scene)) << "after the centre";
    for (int i = 0; i < 12; ++i) {
        placeRandomPoint(points, scene, generator);
        ASSERT_TRUE(checkScene(scene)) << "after random point " << i;
    }
    // Relifts insert newest first; a second scene placed in the other order makes the
    // cocircular corners the first four of every relift.
    scene.paraboloid->changeSlope(slopeStep);
    scene.relift();
    ASSERT_TRUE(checkScene(scene)) << "after relift";

    PointList cornersLastPoints;
    Scene cornersLast(cornersLastPoints);
    placePoint(cornersLastPoints, cornersLast, 0.0, 0.0);
    for (int i = 0; i < 12; ++i) placeRandomPoint(cornersLastPoints, cornersLast, generator);
    for (const auto& corner : corners) {
        placePoint(cornersLastPoints, cornersLast, corner[0], corner[1]);
        ASSERT_TRUE(checkScene(cornersLast)) << "corners placed last";
    }
    for (const ParaboloidChange& change : paraboloidChanges) {
        change.apply(*cornersLast.paraboloid);
        cornersLast.relift();
        ASSERT_TRUE(checkScene(cornersLast)) << "relift after " << change.name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lattice, CocircularClicks,
    testing::Values(CocircularCase{"Square", 0.5, 0.5}, CocircularCase{"Rectangle", 0.75, 0.25},
                    // The smallest square a user can click with its centre: corner and centre
                    // differ by more than 0.05 in both coordinates.
                    CocircularCase{"SmallSquare", 0.06, 0.06}),
    [](const testing::TestParamInfo<CocircularCase>& info) { return info.param.name; });

}  // namespace

// The cross-checks must notice a lifted side that does not belong to the plane side.
TEST(SceneChecks, NoticeALiftedSideOutOfStep) {
    std::mt19937 generator(11);
    PointList points;
    Scene scene(points);
    PointList otherPoints;
    Scene other(otherPoints);
    for (int i = 0; i < 15; ++i) {
        placeRandomPoint(points, scene, generator);
        placeRandomPoint(otherPoints, other, generator);
    }
    ASSERT_TRUE(checkScene(scene));
    ASSERT_TRUE(checkScene(other));

    // A paraboloid change without its relift leaves the lifts on the old surface.
    scene.paraboloid->changeSlope(slopeStep);
    EXPECT_FALSE(checkLiftedPoints(scene));
    scene.relift();
    EXPECT_TRUE(checkLiftedPoints(scene));

    // The hull and envelope of other points, lent for the check and given back.
    std::swap(scene.hull, other.hull);
    EXPECT_FALSE(checkLowerHullMatchesTriangulation(scene));
    std::swap(scene.hull, other.hull);
    std::swap(scene.envelope, other.envelope);
    EXPECT_FALSE(checkEnvelopeOverCircumcentres(scene));
    std::swap(scene.envelope, other.envelope);
    EXPECT_TRUE(checkScene(scene));
}
