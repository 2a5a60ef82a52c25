// Where the envelope's unbounded cells end, on the scene as clicks build it: far points beyond
// the clip box for nearly cocircular clicks, and an envelope beside the vertical hull faces of
// rows of clicks with equal jitter.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <functional>
#include <iostream>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "geometry/envelope/UpperEnvelope.h"
#include "geometry/hull/HullFace.h"
#include "geometry/kernel/Vertex.h"
#include "scene/PointList.h"
#include "scene/Scene.h"
#include "tests/support/ClickLattice.h"
#include "tests/support/EnvelopeChecker.h"
#include "tests/support/SceneChecks.h"

namespace {

using Envelope::Point;

// A click at the pixel of the 400-pixel input window nearest (x, y), moved by `jitter` thirds
// of a pixel in each coordinate, as the window places it.
Point clickAt(double x, double y, int jitterX, int jitterY) {
    return {ClickLattice::viewCoordinate(ClickLattice::nearestPixel(x), jitterX),
            ClickLattice::viewCoordinate(ClickLattice::nearestPixel(y), jitterY), 0.0};
}

Point pointOf(const Vertex* v) { return {v->x(), v->y(), v->z()}; }

bool hasCornerAt(const Geometry::HullFace* face, const Point& at) {
    for (int c = 0; c < face->vertexCount; ++c) {
        if (pointOf(face->vertices[c]) == at) return true;
    }
    return false;
}

// What the far points of one scene showed.
struct FarPointCount {
    int unchanged = 0;  // exactly A + 100(A - B), which lay outside the clip box
    int movedOn = 0;    // A + 100(A - B) lay inside; the far point went on along its ray
    int besideVertical = 0;
};

// For every cell edge of every envelope face (a lower face with dual point A beside a face with
// dual point B in the owning vertex's ring): the face has a corner at A, bit for bit, and a far
// corner outside the clip box on v's tangent plane and on the ray from A away from B, which is
// A + 100(A - B) bit for bit wherever that lies outside. The duals come from the build's own
// step (the envelope checker holds them to the circumcentres).
::testing::AssertionResult farPointsOnTheirRays(const Scene& scene, FarPointCount& count) {
    const LiftSurface s = scene.paraboloid->surface();
    auto faceIt = scene.envelope.begin();
    for (const auto& [id, v] : scene.hull->vertexMap) {
        const Geometry::HullFace* face = *faceIt++;
        const Envelope::Plane plane = Envelope::tangentPlane(v, s);
        const std::vector<const Geometry::HullFace*> ring = Envelope::ringOf(v);
        const std::size_t m = ring.size();
        for (std::size_t i = 0; i < m; ++i) {
            const Envelope::FaceDual lower = Envelope::dualOf(ring[i], s);
            if (!lower.lower()) continue;
            const Point& a = lower.at;
            if (!hasCornerAt(face, a)) {
                return ::testing::AssertionFailure() << "vertex " << id << " lacks a corner at a "
                                                     << "dual point of its ring";
            }
            for (const std::size_t j : {(i + m - 1) % m, (i + 1) % m}) {
                const Envelope::FaceDual beyond = Envelope::dualOf(ring[j], s);
                if (beyond.lower()) continue;
                if (!beyond.exists) {
                    ++count.besideVertical;
                    continue;
                }
                const Point& b = beyond.at;
                const Point extended = {a[0] + (a[0] - b[0]) * Envelope::farPointFactor,
                                        a[1] + (a[1] - b[1]) * Envelope::farPointFactor,
                                        a[2] + (a[2] - b[2]) * Envelope::farPointFactor};
                if (Envelope::outsideClipBox(extended)) {
                    if (!hasCornerAt(face, extended)) {
                        return ::testing::AssertionFailure()
                               << "vertex " << id << " lacks the far point A + 100(A - B), "
                               << "which lies outside the clip box";
                    }
                    ++count.unchanged;
                    continue;
                }
                // On the ray from A away from B, beyond A + 100(A - B), outside the box.
                const Point d = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
                const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
                bool found = false;
                for (int c = 0; c < face->vertexCount && !found; ++c) {
                    const Point f = pointOf(face->vertices[c]);
                    if (!Envelope::outsideClipBox(f)) continue;
                    const Point e = {f[0] - a[0], f[1] - a[1], f[2] - a[2]};
                    const double reach = std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]);
                    const double along = (e[0] * d[0] + e[1] * d[1] + e[2] * d[2]) / length;
                    const double residual = plane[0] * f[0] + plane[1] * f[1] - f[2] + plane[3];
                    found = along > Envelope::farPointFactor * length &&
                            along >= reach * (1.0 - 1e-9) &&
                            std::fabs(residual) <= 1e-9 * (1.0 + reach + std::fabs(f[2]));
                }
                if (!found) {
                    return ::testing::AssertionFailure()
                           << "vertex " << id << " has no far point outside the clip box on the "
                           << "ray from A away from B";
                }
                ++count.movedOn;
            }
        }
    }
    return ::testing::AssertionSuccess();
}

struct PolygonCase {
    int corners;
    double radius;
};

class RegularPolygonOfClicks : public testing::TestWithParam<PolygonCase> {};

// Nearly cocircular clicks have nearly coincident dual points A and B, so A + 100(A - B) fell
// well inside the clip box: with six clicks on a circle of radius 0.8 every envelope face ended
// within 1.5 units of the origin, the cells drawn bounded.
TEST_P(RegularPolygonOfClicks, FarPointsLieBeyondTheClipBoxOnTheirRays) {
    const PolygonCase polygon = GetParam();
    const unsigned seed = 1201u + static_cast<unsigned>(polygon.corners);
    SCOPED_TRACE(testing::Message()
                 << polygon.corners << "-gon of radius " << polygon.radius << ", seed " << seed);
    std::mt19937 generator(seed);
    std::uniform_int_distribution<int> jitter(-1, 1);
    PointList points;
    Scene scene(points);
    FarPointCount count;
    int checked = 0;
    const double turn = 2.0 * std::acos(-1.0) / polygon.corners;
    for (int k = 0; k < polygon.corners; ++k) {
        const Point p =
            clickAt(polygon.radius * std::cos(k * turn), polygon.radius * std::sin(k * turn),
                    jitter(generator), jitter(generator));
        placePoint(points, scene, p[0], p[1]);
        SCOPED_TRACE(testing::Message() << "after click " << k + 1);
        ASSERT_TRUE(checkScene(scene));
        if (!scene.hull->valid || scene.hull->flat) continue;
        ++checked;
        count = FarPointCount{};
        ASSERT_TRUE(farPointsOnTheirRays(scene, count));
    }
    EXPECT_GT(checked, 0) << "the hull was never solid";
    EXPECT_EQ(count.besideVertical, 0);
    // The last hull has every click on its boundary: each face has two far points (counted on
    // the last scene).
    EXPECT_EQ(count.unchanged + count.movedOn, 2 * polygon.corners);
    std::cout << "[ far points ] " << polygon.corners << "-gon, radius " << polygon.radius << ": "
              << count.unchanged << " at A + 100(A - B), " << count.movedOn << " moved on\n";
    if (polygon.corners == 6 && polygon.radius == 0.8) {
        EXPECT_GT(count.movedOn, 0) << "the case that showed the fault needs no move";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Circles, RegularPolygonOfClicks,
    testing::Values(PolygonCase{6, 0.3}, PolygonCase{6, 0.8}, PolygonCase{6, 0.95},
                    PolygonCase{8, 0.3}, PolygonCase{8, 0.8}, PolygonCase{8, 0.95},
                    PolygonCase{12, 0.3}, PolygonCase{12, 0.8}, PolygonCase{12, 0.95}),
    [](const testing::TestParamInfo<PolygonCase>& info) {
        return std::to_string(info.param.corners) + "gonRadius" +
               std::to_string(static_cast<int>(std::lround(info.param.radius * 100)));
    });

// --- Rows of clicks with equal jitter on the boundary -----------------------------------------

struct RowCase {
    const char* name;
    std::vector<Point> (*clicks)();
    bool relifts;
};

// A row at the bottom, all with the same jitter, then points above it.
std::vector<Point> rowThenAbove() {
    std::vector<Point> clicks;
    for (int i = 0; i < 8; ++i) clicks.push_back(clickAt(-0.8 + 0.22 * i, -0.7, 1, 1));
    const double above[][2] = {{-0.5, 0.1}, {0.3, 0.6}, {0.0, -0.2}, {0.7, 0.2}, {-0.2, 0.8}};
    for (const auto& p : above) clicks.push_back(clickAt(p[0], p[1], 0, -1));
    return clicks;
}

// A 5 x 5 lattice with one jitter: its bottom row, its left column, then nothing else.
std::vector<Point> latticeBottomRowAndLeftColumn() {
    std::vector<Point> clicks;
    for (int column = 0; column < 5; ++column) {
        clicks.push_back(clickAt(-0.8 + 0.4 * column, -0.8, -1, 0));
    }
    for (int row = 1; row < 5; ++row) clicks.push_back(clickAt(-0.8, -0.8 + 0.4 * row, -1, 0));
    return clicks;
}

// The whole lattice, row by row.
std::vector<Point> fullLattice() {
    std::vector<Point> clicks;
    for (int row = 0; row < 5; ++row) {
        for (int column = 0; column < 5; ++column) {
            clicks.push_back(clickAt(-0.8 + 0.4 * column, -0.8 + 0.4 * row, 1, -1));
        }
    }
    return clicks;
}

class RowsOfClicksOnTheBoundary : public testing::TestWithParam<RowCase> {};

// Three collinear clicks on the boundary of the point set make a vertical hull face without a
// dual point, which used to empty the whole envelope for as long as the row stayed on the
// boundary. After every click and relift that leaves the hull solid, the envelope checker
// holds: one face per hull vertex, its corners on their tangent planes, and each far point
// beside a vertical face on the shared edge's tangent line, leaving it perpendicularly away
// from the lower face, outside the clip box.
TEST_P(RowsOfClicksOnTheBoundary, EnvelopeStandsBesideTheVerticalFaces) {
    const RowCase& rows = GetParam();
    SCOPED_TRACE(rows.name);
    PointList points;
    Scene scene(points);
    FarPointCount count;
    int withVerticalFace = 0;
    const auto check = [&](const std::string& step) {
        SCOPED_TRACE(step);
        if (!scene.hull->valid || scene.hull->flat) return;
        ASSERT_TRUE(checkScene(scene));
        ASSERT_TRUE(
            EnvelopeChecker::check(*scene.hull, scene.envelope, scene.paraboloid->surface()));
        ASSERT_TRUE(farPointsOnTheirRays(scene, count));
        for (const auto& [faceId, f] : scene.hull->faceMap) {
            if (!Envelope::dualOf(f, scene.paraboloid->surface()).exists) {
                ++withVerticalFace;
                break;
            }
        }
    };
    int clicks = 0;
    for (const Point& p : rows.clicks()) {
        placePoint(points, scene, p[0], p[1]);
        ASSERT_NO_FATAL_FAILURE(check("click " + std::to_string(++clicks)));
    }
    if (rows.relifts) {
        const std::vector<std::function<void(Paraboloid&)>> keys = {
            [](Paraboloid& p) { p.changeSlope(-0.1); }, [](Paraboloid& p) { p.changeSlope(0.3); },
            [](Paraboloid& p) { p.moveCenter(0.25, 0.0); },
            [](Paraboloid& p) { p.moveCenter(2.0, -3.0); },
            [](Paraboloid& p) { p.restoreDefaults(); }};
        int relift = 0;
        for (const auto& key : keys) {
            key(*scene.paraboloid);
            scene.relift();
            ASSERT_NO_FATAL_FAILURE(check("relift " + std::to_string(++relift)));
        }
    }
    EXPECT_GT(withVerticalFace, 0) << "no step had a vertical hull face";
    EXPECT_GT(count.besideVertical, 0) << "no far point stood beside a vertical face";
}

INSTANTIATE_TEST_SUITE_P(
    Rows, RowsOfClicksOnTheBoundary,
    testing::Values(RowCase{"RowThenAbove", rowThenAbove, false},
                    RowCase{"LatticeBottomRowAndLeftColumn", latticeBottomRowAndLeftColumn, false},
                    RowCase{"FullLattice", fullLattice, false},
                    RowCase{"FullLatticeWithRelifts", fullLattice, true},
                    RowCase{"RowThenAboveWithRelifts", rowThenAbove, true}),
    [](const testing::TestParamInfo<RowCase>& info) { return std::string(info.param.name); });

// Four clicks on one circle with the apex far out: every tangent plane passes through one point
// and the dual points of all four hull faces (two lower, two upper) are that point, apart only
// by rounding that grows with the apex's distance. The far points beside an upper face once
// took their direction from that rounding and left both tangent planes by several units. The
// circles are pixel circles, which the clicks' coordinates meet up to their rounding (exact
// signs decide those near ties), and an axis-parallel rectangle, exactly on its circle (the tie
// rule decides). Each set is clicked in every rotation of its order, in both directions.
struct CircleCase {
    const char* name;
    std::array<Point, 4> clicks;  // pixel-exact, on one circle
    double apexX;
    double apexY;
};

void PrintTo(const CircleCase& circle, std::ostream* os) { *os << circle.name; }

// A square standing on a corner, and four points of a pixel circle that a regular polygon's
// rounding leaves on it (mirror images across the line x + y = 0.375).
constexpr std::array<Point, 4> diamond = {Point{0.175, -0.055, 0.0}, Point{-0.32, -0.55, 0.0},
                                          Point{-0.815, -0.055, 0.0}, Point{-0.32, 0.44, 0.0}};
constexpr std::array<Point, 4> mirrored = {Point{0.29, 0.455, 0.0}, Point{0.24, 0.27, 0.0},
                                           Point{0.105, 0.135, 0.0}, Point{-0.08, 0.085, 0.0}};
constexpr std::array<Point, 4> rectangle = {Point{-0.6, -0.3, 0.0}, Point{0.455, -0.3, 0.0},
                                            Point{0.455, 0.7, 0.0}, Point{-0.6, 0.7, 0.0}};

// The four clicks of `clicks` from `first` on, `step` apart (1 or 3: either direction), into a
// fresh scene with the apex at (apexX, apexY).
void clickInRotation(PointList& points, Scene& scene, const std::array<Point, 4>& clicks, int first,
                     int step, double apexX, double apexY) {
    scene.paraboloid->moveCenter(apexX, apexY);
    scene.relift();
    for (int k = 0; k < 4; ++k) {
        const Point& p = clicks[static_cast<std::size_t>((first + k * step) % 4)];
        placePoint(points, scene, p[0], p[1]);
    }
}

class CocircularClicksWithTheApexFarOut : public testing::TestWithParam<CircleCase> {};

TEST_P(CocircularClicksWithTheApexFarOut, EnvelopeCornersStayOnTheirTangentPlanes) {
    const CircleCase& circle = GetParam();
    for (int first = 0; first < 4; ++first) {
        for (int step : {1, 3}) {
            SCOPED_TRACE(testing::Message() << "from click " << first << ", step " << step);
            PointList points;
            Scene scene(points);
            clickInRotation(points, scene, circle.clicks, first, step, circle.apexX, circle.apexY);
            ASSERT_TRUE(scene.hull->valid);
            ASSERT_FALSE(scene.hull->flat) << "four clicks on one circle left the hull flat";
            ASSERT_EQ(scene.envelope.size(), 4u);
            // The hull and envelope checkers: among them every envelope corner on its tangent
            // plane, and each far point on the tangent plane of its edge's other end.
            EXPECT_TRUE(checkScene(scene));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Circles, CocircularClicksWithTheApexFarOut,
    testing::Values(CircleCase{"DiamondApexEastSouth", diamond, 300.0, -250.0},
                    CircleCase{"DiamondApexWest", diamond, -400.0, 120.0},
                    CircleCase{"DiamondApexFarCorner", diamond, 1000.0, 1000.0},
                    CircleCase{"MirroredApexEastSouth", mirrored, 300.0, -250.0},
                    CircleCase{"MirroredApexWest", mirrored, -400.0, 120.0},
                    CircleCase{"MirroredApexFarCorner", mirrored, 1000.0, 1000.0},
                    CircleCase{"DiamondApexOverTheSquare", diamond, 0.0, 0.0},
                    CircleCase{"RectangleApexEastSouth", rectangle, 300.0, -250.0},
                    CircleCase{"RectangleApexFarCorner", rectangle, 1000.0, 1000.0}),
    [](const testing::TestParamInfo<CircleCase>& info) { return std::string(info.param.name); });

// Four clicks exactly on one line (a pixel row with equal jitter, the main diagonal) with the
// apex far out: every lift stands in one vertical plane, so the hull is flat and the envelope
// empty (the cells are strips without a corner). A fifth click off the line makes the hull
// solid and gives every click its envelope face.
TEST(ClicksOnOneLineWithTheApexFarOut, LeaveTheHullFlatAndTheEnvelopeEmpty) {
    struct Line {
        const char* name;
        std::array<Point, 4> clicks;
    };
    const Line lines[] = {{"row",
                           {Point{-0.815, -0.055, 0.0}, Point{0.175, -0.055, 0.0},
                            Point{-0.32, -0.055, 0.0}, Point{0.6, -0.055, 0.0}}},
                          {"diagonal",
                           {Point{0.25, 0.25, 0.0}, Point{-0.5, -0.5, 0.0},
                            Point{0.875, 0.875, 0.0}, Point{-0.125, -0.125, 0.0}}}};
    for (const Line& line : lines) {
        for (const auto& apex : {std::array<double, 2>{300.0, -250.0}, {1000.0, 1000.0}}) {
            for (int first = 0; first < 4; ++first) {
                for (int step : {1, 3}) {
                    SCOPED_TRACE(testing::Message()
                                 << line.name << ", apex (" << apex[0] << ", " << apex[1]
                                 << "), from click " << first << ", step " << step);
                    PointList points;
                    Scene scene(points);
                    clickInRotation(points, scene, line.clicks, first, step, apex[0], apex[1]);
                    ASSERT_TRUE(scene.hull->valid);
                    EXPECT_TRUE(scene.hull->flat) << "four clicks on one line left a solid hull";
                    EXPECT_TRUE(scene.envelope.empty());
                    EXPECT_TRUE(checkScene(scene));
                    placePoint(points, scene, -0.2, 0.6);
                    EXPECT_FALSE(scene.hull->flat);
                    EXPECT_EQ(scene.envelope.size(), 5u);
                    EXPECT_TRUE(checkScene(scene)) << "after a click off the line";
                }
            }
        }
    }
}

}  // namespace
