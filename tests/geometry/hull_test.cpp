#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "geometry/hull/ConvexHull.h"
#include "geometry/hull/HullFace.h"
#include "geometry/hull/HullRecords.h"
#include "geometry/kernel/LiftSurface.h"
#include "geometry/kernel/Numeric.h"
#include "geometry/kernel/Vertex.h"
#include "tests/geometry/AddressOrderedVertices.h"
#include "tests/support/ClickLattice.h"
#include "tests/support/HullChecker.h"

namespace {

constexpr LiftSurface unitSurface{1.0, 0.0, 0.0, 1.0};

Vertex* lift(double x, double y, const LiftSurface& s) {
    const double dx = x - s.centerX;
    const double dy = y - s.centerY;
    return new Vertex(new double[3]{x, y, s.slope * (dx * dx + dy * dy) + s.offset}, 3);
}

// A point of the click lattice in units of a third of a pixel: view coordinate 2t/400 - 1 of
// pixel t, plus a jitter of j/600. Kept as integers so that tests can decide cocircularity
// exactly.
struct LatticePoint {
    int pixelX;
    int pixelY;
    int jitterX = 0;
    int jitterY = 0;

    std::int64_t unitsX() const { return 3 * pixelX + jitterX - 600; }
    std::int64_t unitsY() const { return 3 * pixelY + jitterY - 600; }
    double x() const { return ClickLattice::viewCoordinate(pixelX, jitterX); }
    double y() const { return ClickLattice::viewCoordinate(pixelY, jitterY); }
};

// Exact: the plane points all lie on one line, so that their lifts stand in one vertical plane
// and the hull is flat. Decided by the orientation determinant on the integer lattice.
bool allCollinear(const std::vector<LatticePoint>& points) {
    for (std::size_t l = 2; l < points.size(); ++l) {
        const std::int64_t ux = points[1].unitsX() - points[0].unitsX();
        const std::int64_t uy = points[1].unitsY() - points[0].unitsY();
        const std::int64_t wx = points[l].unitsX() - points[0].unitsX();
        const std::int64_t wy = points[l].unitsY() - points[0].unitsY();
        if (ux * wy - uy * wx != 0) return false;
    }
    return true;
}

// Exact: the plane points all lie on one circle or one line, so that their lifts lie in one
// plane on every paraboloid. Decided by the in-circle determinant on the integer lattice.
bool allCocircular(const std::vector<LatticePoint>& points) {
    auto row = [](const LatticePoint& p) {
        const std::int64_t x = p.unitsX();
        const std::int64_t y = p.unitsY();
        return std::array<std::int64_t, 3>{x, y, x * x + y * y};
    };
    for (std::size_t l = 3; l < points.size(); ++l) {
        const auto d = row(points[l]);
        std::int64_t m[3][3];
        for (int r = 0; r < 3; ++r) {
            const auto p = row(points[r]);
            for (int k = 0; k < 3; ++k) m[r][k] = p[k] - d[k];
        }
        const std::int64_t det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                                 m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                                 m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
        if (det != 0) return false;
    }
    return true;
}

// A face by the coordinates of its corners, rotated to start at the smallest, so that faces of
// two builds over the same points compare equal whatever corner each starts with.
using CornerCycle = std::array<std::array<double, 3>, 3>;

CornerCycle cornerCycle(const Geometry::HullFace* f) {
    CornerCycle cycle;
    for (int c = 0; c < 3; ++c) {
        const double* p = f->vertices[c]->coords;
        cycle[c] = {p[0], p[1], p[2]};
    }
    std::rotate(cycle.begin(), std::min_element(cycle.begin(), cycle.end()), cycle.end());
    return cycle;
}

std::set<CornerCycle> cornerCycles(const ConvexHull& hull) {
    std::set<CornerCycle> cycles;
    for (const auto& entry : hull.faceMap) cycles.insert(cornerCycle(entry.second));
    return cycles;
}

std::uint32_t smallestFaceId(const ConvexHull& hull) { return hull.faceMap.begin()->first; }

// Clicks as the input window takes them: on the pixel lattice with a jitter of -1, 0 or 1
// thirds of a pixel, dropped when an earlier point lies within 0.05 in both coordinates.
enum class Pattern { scatter, row, column, diagonal, cluster };

std::vector<LatticePoint> clicks(std::mt19937& random, Pattern pattern, std::size_t count) {
    constexpr double dropDistance = 0.05;
    std::uniform_int_distribution<int> pixel(0, 399);
    std::uniform_int_distribution<int> near(180, 219);
    std::uniform_int_distribution<int> jitter(-1, 1);
    const int line = pixel(random);
    std::vector<LatticePoint> points;
    for (int attempt = 0; points.size() < count && attempt < 100000; ++attempt) {
        LatticePoint p{pixel(random), pixel(random), jitter(random), jitter(random)};
        if (pattern == Pattern::row) p.pixelY = line;
        if (pattern == Pattern::column) p.pixelX = line;
        if (pattern == Pattern::diagonal) p.pixelY = p.pixelX;
        if (pattern == Pattern::cluster) {
            // Mostly a tight group near the middle, a few far out.
            if (attempt % 5 != 0) p = {near(random), near(random), jitter(random), jitter(random)};
        }
        const bool tooNear = std::any_of(points.begin(), points.end(), [&](const LatticePoint& q) {
            return std::fabs(q.x() - p.x()) <= dropDistance &&
                   std::fabs(q.y() - p.y()) <= dropDistance;
        });
        if (!tooNear) points.push_back(p);
    }
    return points;
}

// ---------------------------------------------------------------------------------------------

TEST(ConvexHull, StoresTheFirstThreePointsWithoutFaces) {
    ConvexHull hull;
    const double plane[3][2] = {{-0.5, -0.4}, {0.6, -0.3}, {0.1, 0.7}};
    for (int i = 0; i < 3; ++i) {
        Vertex* v = lift(plane[i][0], plane[i][1], unitSurface);
        hull.insert(v);
        EXPECT_FALSE(hull.valid);
        EXPECT_TRUE(hull.faceMap.empty());
        EXPECT_EQ(hull.vertexMap.size(), static_cast<std::size_t>(i + 1));
        EXPECT_EQ(hull.vertexMap.at(v->id), v);
        EXPECT_TRUE(v->incidentFaces.empty());
    }
}

TEST(ConvexHull, FourthPointClosesTheTetrahedron) {
    ConvexHull hull;
    const double plane[4][2] = {{-0.5, -0.4}, {0.6, -0.3}, {0.1, 0.7}, {0.05, 0.0}};
    for (const auto& p : plane) hull.insert(lift(p[0], p[1], unitSurface));

    ASSERT_TRUE(hull.valid);
    ASSERT_EQ(hull.faceMap.size(), 4u);
    const std::uint32_t first = smallestFaceId(hull);
    std::uint32_t expected = first;
    for (const auto& entry : hull.faceMap) EXPECT_EQ(entry.first, expected++);
    for (const auto& entry : hull.vertexMap) EXPECT_EQ(entry.second->incidentFaces.size(), 3u);

    double* g = hull.centroid();
    for (const auto& entry : hull.faceMap) {
        const Geometry::HullFace* f = entry.second;
        const double* k0 = f->vertices[0]->coords;
        const double towardsCentroid = (g[0] - k0[0]) * f->normal[0] +
                                       (g[1] - k0[1]) * f->normal[1] +
                                       (g[2] - k0[2]) * f->normal[2];
        EXPECT_LT(towardsCentroid, 0.0) << "face " << f->id;
    }
    delete[] g;
    EXPECT_TRUE(HullChecker::check(hull));
}

struct RandomCase {
    unsigned seed;
    Pattern pattern;
    LiftSurface surface;
    std::size_t count;
};

class RandomLatticeHull : public ::testing::TestWithParam<RandomCase> {};

// Every step of a long click sequence leaves the closed convex hull of all points so far.
TEST_P(RandomLatticeHull, IsTheConvexHullAfterEveryInsertion) {
    const RandomCase& c = GetParam();
    SCOPED_TRACE(::testing::Message() << "seed " << c.seed);
    std::mt19937 random(c.seed);
    const std::vector<LatticePoint> points = clicks(random, c.pattern, c.count);
    ConvexHull hull;
    std::vector<LatticePoint> placed;
    for (const LatticePoint& p : points) {
        hull.insert(lift(p.x(), p.y(), c.surface));
        placed.push_back(p);
        if (placed.size() < 4) continue;
        // Flat exactly while every point lies on one line; on one circle the tie rule makes a
        // closed hull all the same.
        if (allCollinear(placed)) {
            ASSERT_TRUE(hull.flat) << "after " << placed.size() << " points on one line";
            continue;
        }
        ASSERT_FALSE(hull.flat) << "after " << placed.size() << " points";
        ASSERT_TRUE(HullChecker::check(hull)) << "after " << placed.size() << " points";
    }
    EXPECT_EQ(hull.faceMap.size(), 2 * points.size() - 4);
}

std::string patternName(const ::testing::TestParamInfo<RandomCase>& info) {
    static const char* const names[] = {"scatter", "row", "column", "diagonal", "cluster"};
    return std::string(names[static_cast<int>(info.param.pattern)]) + "Seed" +
           std::to_string(info.param.seed);
}

INSTANTIATE_TEST_SUITE_P(
    Scattered, RandomLatticeHull,
    ::testing::Values(RandomCase{1, Pattern::scatter, unitSurface, 80},
                      RandomCase{2, Pattern::scatter, {0.1, 0.0, 0.0, 1.0}, 80},
                      RandomCase{3, Pattern::scatter, {6.0, 1.5, -0.5, 1.0}, 80},
                      RandomCase{9, Pattern::cluster, {0.1, 0.0, 0.0, 1.0}, 40},
                      RandomCase{10, Pattern::cluster, unitSurface, 40}),
    patternName);

// Clicks along one row, column or diagonal of the lattice lift onto a few vertical planes: many
// faces share a plane, points arrive in the plane of a face, and horizon vertices line up as
// seen from the new point. On the flattest paraboloid (slope 0.1) the hull is also thin, its
// lifts ten times flatter than on the unit one.
INSTANTIATE_TEST_SUITE_P(
    ClicksInALine, RandomLatticeHull,
    ::testing::Values(RandomCase{4, Pattern::row, unitSurface, 30},
                      RandomCase{5, Pattern::row, {0.1, 0.0, 0.0, 1.0}, 30},
                      RandomCase{6, Pattern::column, {0.1, -2.0, 1.0, 1.0}, 30},
                      RandomCase{7, Pattern::diagonal, unitSurface, 30},
                      RandomCase{8, Pattern::diagonal, {0.1, 0.0, 0.0, 1.0}, 30}),
    patternName);

// The points (-0.5, -0.5), (0.5, -0.5), (0.5, 0.5) and (-0.5, 0.5) lie on one circle and lift
// exactly, without rounding, onto one plane: the top face over the first three. The tie rule
// puts the fourth behind that face, so the face stays, and the new face beside it on the
// horizon edge lies in its plane.
TEST(ConvexHull, PointOnAFacePlaneLeavesThatFace) {
    ConvexHull hull;
    Vertex* a = lift(-0.5, -0.5, unitSurface);
    Vertex* b = lift(0.5, -0.5, unitSurface);
    Vertex* c = lift(0.5, 0.5, unitSurface);
    hull.insert(a);
    hull.insert(b);
    hull.insert(c);
    hull.insert(lift(0.0, -0.1, unitSurface));  // inside a, b, c: below their top face
    const Geometry::HullFace* top = nullptr;
    for (const auto& entry : hull.faceMap) {
        const std::set<Vertex*> corners(entry.second->vertices, entry.second->vertices + 3);
        if (corners == std::set<Vertex*>{a, b, c}) top = entry.second;
    }
    ASSERT_NE(top, nullptr);
    const std::uint32_t topId = top->id;

    Vertex* onPlane = lift(-0.5, 0.5, unitSurface);
    hull.insert(onPlane);
    ASSERT_TRUE(HullChecker::check(hull));
    ASSERT_EQ(hull.faceMap.count(topId), 1u) << "the face in p's plane was replaced";
    EXPECT_EQ(hull.faceMap.at(topId), top);

    // The new face on the edge a-c that the top face shares with the horizon lies in its plane.
    const Geometry::HullFace* besideTop = nullptr;
    for (const auto& entry : hull.faceMap) {
        const std::set<Vertex*> corners(entry.second->vertices, entry.second->vertices + 3);
        if (corners == std::set<Vertex*>{a, c, onPlane}) besideTop = entry.second;
    }
    ASSERT_NE(besideTop, nullptr);
    const double* n = top->normal;
    const double* m = besideTop->normal;
    EXPECT_DOUBLE_EQ(n[0] * m[1] - n[1] * m[0], 0.0);
    EXPECT_DOUBLE_EQ(n[1] * m[2] - n[2] * m[1], 0.0);
    EXPECT_GT(n[0] * m[0] + n[1] * m[1] + n[2] * m[2], 0.0);
}

TEST(ConvexHull, FreshLiftsOfTheSamePointsGiveTheSameCornersWithNewIds) {
    std::mt19937 random(11);
    SCOPED_TRACE("seed 11");
    const std::vector<LatticePoint> points = clicks(random, Pattern::scatter, 40);
    ConvexHull hull;
    for (const LatticePoint& p : points) hull.insert(lift(p.x(), p.y(), unitSurface));
    const std::set<CornerCycle> before = cornerCycles(hull);
    const std::uint32_t largestBefore = hull.faceMap.rbegin()->first;
    const std::uint32_t largestVertexBefore = hull.vertexMap.rbegin()->first;

    hull.clear();
    EXPECT_FALSE(hull.valid);
    EXPECT_TRUE(hull.faceMap.empty());
    EXPECT_TRUE(hull.vertexMap.empty());
    for (const LatticePoint& p : points) hull.insert(lift(p.x(), p.y(), unitSurface));

    ASSERT_TRUE(HullChecker::check(hull));
    EXPECT_EQ(cornerCycles(hull), before);
    EXPECT_GT(smallestFaceId(hull), largestBefore);
    EXPECT_GT(hull.vertexMap.begin()->first, largestVertexBefore);
}

// The hull's own lifts (makeVertex, in its pool) and lifts made with new may be mixed; clear()
// releases both kinds, and the pool's memory is used again by the next relift.
TEST(ConvexHull, PooledAndHeapLiftsGiveTheSameHullAcrossRelifts) {
    std::mt19937 random(23);
    const std::vector<LatticePoint> points = clicks(random, Pattern::scatter, 60);
    ConvexHull hull;
    for (const LatticePoint& p : points) hull.insert(lift(p.x(), p.y(), unitSurface));
    const std::set<CornerCycle> expected = cornerCycles(hull);

    // Every lift pooled, then every other one, then every third made with new.
    for (int heapEvery : {0, 2, 3}) {
        SCOPED_TRACE("heap lift every " + std::to_string(heapEvery));
        hull.clear();
        const std::uint32_t firstId = nextVertexId;
        std::vector<Vertex*> lifted;
        for (std::size_t i = 0; i < points.size(); ++i) {
            const double x = points[i].x();
            const double y = points[i].y();
            if (heapEvery > 0 && i % static_cast<std::size_t>(heapEvery) == 0) {
                lifted.push_back(lift(x, y, unitSurface));
            } else {
                lifted.push_back(hull.makeVertex(x, y, x * x + y * y + 1.0));
            }
        }
        hull.insertAll(lifted);
        ASSERT_TRUE(HullChecker::check(hull));
        EXPECT_EQ(cornerCycles(hull), expected);
        EXPECT_EQ(hull.vertexMap.begin()->first, firstId);
        EXPECT_EQ(hull.vertexMap.rbegin()->first, firstId + points.size() - 1);
    }
}

// --- Cocircular clicks -----------------------------------------------------------------------
//
// Four cocircular clicks lift to four points in one plane. The tie rule still makes the
// tetrahedron on them a proper one: two lower faces and two upper faces, one diagonal of the
// quadrilateral below and the other above, though all four faces lie in that plane. A later
// point off the plane used to see an arbitrary subset of those faces, and the fan over them left
// a hull with an edge on one face, a dent, or the new point missing; a later point on the circle
// is again decided by the tie rule alone. Every sequence below starts with such clicks (a square
// or rectangle on the pixel lattice, jittered so that it stays one) and goes on with points off
// the circle, points on it, or a second rectangle on the same circle.

struct CocircularCase {
    const char* name;
    std::vector<LatticePoint> points;
};

// A square of side 200 pixels around pixel (200, 200): its circle also runs through the
// lattice points (200 +- 140, 200 +- 20) and (200 +- 20, 200 +- 140), two more rectangles.
const std::vector<LatticePoint> square = {{100, 100}, {300, 100}, {300, 300}, {100, 300}};

std::vector<LatticePoint> join(std::vector<LatticePoint> a, const std::vector<LatticePoint>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const CocircularCase cocircularCases[] = {
    {"square then a centre point", join(square, {{200, 200}, {20, 380}, {390, 210}})},
    {"square then points outside", join(square, {{380, 30}, {10, 200}, {200, 395}, {205, 5}})},
    {"jittered rectangle then more",
     {{50, 120, 1, 0},
      {330, 120, -1, 0},
      {330, 260, -1, 1},
      {50, 260, 1, 1},
      {190, 190},
      {360, 360, 1, -1},
      {10, 10}}},
    {"thin rectangle along a row",
     {{20, 200}, {380, 200}, {380, 215}, {20, 215}, {200, 100}, {200, 300}, {100, 207}}},
    {"second rectangle on the same circle",
     join(square, {{340, 220}, {60, 220}, {60, 180}, {340, 180}, {200, 200}, {390, 390}})},
    {"all three rectangles of the circle, then the centre", join(square, {{340, 220},
                                                                          {60, 180},
                                                                          {220, 340},
                                                                          {180, 60},
                                                                          {340, 180},
                                                                          {60, 220},
                                                                          {220, 60},
                                                                          {180, 340},
                                                                          {200, 200}})},
    {"off-circle point, then points on the circle (coplanar with faces)",
     join(square, {{200, 170}, {340, 220}, {220, 340}, {60, 180}, {180, 60}})},
    {"concentric squares", join(square, {{50, 50},
                                         {350, 50},
                                         {350, 350},
                                         {50, 350},
                                         {200, 200},
                                         {150, 150},
                                         {250, 150},
                                         {250, 250},
                                         {150, 250}})},
    {"two squares side by side",
     {{0, 0},
      {100, 0},
      {100, 100},
      {0, 100},
      {200, 0},
      {300, 0},
      {300, 100},
      {200, 100},
      {150, 300}}},
};

// The faces of `hull` whose corners run counterclockwise seen from above (upper faces) and
// clockwise (lower faces); a vertical face counts as neither.
struct FaceSides {
    std::size_t upper = 0;
    std::size_t lower = 0;
};

FaceSides faceSides(const ConvexHull& hull) {
    FaceSides sides;
    for (const auto& entry : hull.faceMap) {
        const Geometry::HullFace* f = entry.second;
        const int turn = exactOrientationSign(f->vertices[0]->coords, f->vertices[1]->coords,
                                              f->vertices[2]->coords);
        if (turn > 0) ++sides.upper;
        if (turn < 0) ++sides.lower;
    }
    return sides;
}

// The lifts of `points`, newest first when `newestFirst`, into a cleared hull, checking after
// every insertion from the fourth on that the hull is closed: none of these sets lies on one
// line. While all points so far lie on one circle their polygon is triangulated once below and
// once above, k - 2 faces each for k points.
void insertChecking(ConvexHull& hull, const std::vector<LatticePoint>& points, bool newestFirst,
                    const LiftSurface& surface) {
    std::vector<LatticePoint> order = points;
    if (newestFirst) std::reverse(order.begin(), order.end());
    std::vector<LatticePoint> placed;
    for (const LatticePoint& p : order) {
        hull.insert(lift(p.x(), p.y(), surface));
        placed.push_back(p);
        SCOPED_TRACE(::testing::Message() << placed.size() << " points, last at pixel (" << p.pixelX
                                          << ", " << p.pixelY << ")");
        if (placed.size() < 4) continue;
        ASSERT_FALSE(allCollinear(placed));
        ASSERT_FALSE(hull.flat);
        ASSERT_TRUE(HullChecker::check(hull));
        if (allCocircular(placed)) {
            const FaceSides sides = faceSides(hull);
            EXPECT_EQ(sides.lower, placed.size() - 2) << "lower faces on one circle";
            EXPECT_EQ(sides.upper, placed.size() - 2) << "upper faces on one circle";
        }
    }
}

class CocircularClicks : public ::testing::TestWithParam<CocircularCase> {};

TEST_P(CocircularClicks, LaterPointsNoLongerLeaveTheHullOpen) {
    ConvexHull hull;
    insertChecking(hull, GetParam().points, false, unitSurface);
}

// Relifting empties the hull and inserts fresh lifts newest first, on a changed paraboloid.
TEST_P(CocircularClicks, RelitHullIsClosedOnEveryParaboloid) {
    const LiftSurface surfaces[] = {
        {0.1, 0.0, 0.0, 1.0}, {2.5, 0.0, 0.0, 1.0}, {1.0, 0.7, -0.3, 1.0}, {0.1, -3.0, 2.0, 1.0}};
    ConvexHull hull;
    insertChecking(hull, GetParam().points, false, unitSurface);
    for (const LiftSurface& surface : surfaces) {
        SCOPED_TRACE(::testing::Message() << "slope " << surface.slope << ", centre ("
                                          << surface.centerX << ", " << surface.centerY << ")");
        hull.clear();
        EXPECT_FALSE(hull.valid);
        insertChecking(hull, GetParam().points, true, surface);
    }
}

INSTANTIATE_TEST_SUITE_P(Lattice, CocircularClicks, ::testing::ValuesIn(cocircularCases),
                         [](const ::testing::TestParamInfo<CocircularCase>& info) {
                             std::string name;
                             for (const char* c = info.param.name; *c; ++c) {
                                 if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                             }
                             return name;
                         });

// Four cocircular points: a tetrahedron by the tie rule, not a flat hull, two faces below and
// two above, all four in the points' common plane.
TEST(ConvexHull, FourCocircularPointsGiveTwoLowerAndTwoUpperFacesInTheirPlane) {
    ConvexHull hull;
    for (const LatticePoint& p : square) hull.insert(lift(p.x(), p.y(), unitSurface));
    ASSERT_TRUE(hull.valid);
    EXPECT_FALSE(hull.flat);
    ASSERT_TRUE(HullChecker::check(hull));
    ASSERT_EQ(hull.faceMap.size(), 4u);
    const FaceSides sides = faceSides(hull);
    EXPECT_EQ(sides.lower, 2u);
    EXPECT_EQ(sides.upper, 2u);
    for (const auto& entry : hull.vertexMap) EXPECT_EQ(entry.second->incidentFaces.size(), 3u);
    // The square's lifts lie in a horizontal plane: every normal is vertical.
    for (const auto& entry : hull.faceMap) {
        const double* n = entry.second->normal;
        EXPECT_NEAR(n[0], 0.0, 1e-12 * std::fabs(n[2]));
        EXPECT_NEAR(n[1], 0.0, 1e-12 * std::fabs(n[2]));
        EXPECT_NE(n[2], 0.0);
    }
}

}  // namespace
