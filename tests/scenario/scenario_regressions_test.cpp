#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "geometry/kernel/Face.h"
#include "geometry/hull/HullFace.h"
#include "geometry/kernel/Vertex.h"
#include "scene/Scene.h"
#include "tests/geometry/AddressOrderedVertices.h"
#include "tests/support/ClickFamilies.h"
#include "tests/support/ClickLattice.h"
#include "tests/support/ScenarioDriver.h"
#include "tests/support/SceneChecks.h"
#include "tests/support/TriangulationChecker.h"

// Faults the scenario driver found, each pinned by the smallest case that showed it.

namespace {

// Orders the six corners clockwise seen from far above, once for every order of their records'
// addresses, and expects the cycle `expectedCycle` (indices into `corners`) up to rotation. The
// corners `pairFirst` and `pairSecond` are two computations of one dual point, each known to
// the tolerance the envelope gives it (here: half their distance, the least that makes them one
// place), so they may come either way round.
void expectCycleForEveryAddressOrder(const std::vector<std::array<double, 3>>& corners,
                                     const std::vector<int>& expectedCycle, int pairFirst,
                                     int pairSecond) {
    constexpr double farAbove[3] = {0.0, 0.0, 1e9};
    const auto mergePair = [&](std::vector<int>& cycle) {
        for (int& index : cycle) index = index == pairSecond ? pairFirst : index;
    };
    std::vector<int> expected = expectedCycle;
    mergePair(expected);
    std::vector<int> order = {0, 1, 2, 3, 4, 5};
    do {
        SCOPED_TRACE(testing::Message() << "address order " << order[0] << order[1] << order[2]
                                        << order[3] << order[4] << order[5]);
        std::vector<std::array<double, 3>> placed;
        for (int index : order) placed.push_back(corners[index]);
        AddressOrderedVertices vertices(placed, 3);
        const double apart = std::hypot(corners[pairFirst][0] - corners[pairSecond][0],
                                        corners[pairFirst][1] - corners[pairSecond][1],
                                        corners[pairFirst][2] - corners[pairSecond][2]);
        for (std::size_t i = 0; i < order.size(); ++i) {
            if (order[i] == pairFirst || order[i] == pairSecond) {
                vertices[i]->placeTolerance = apart / 2.0;
            }
        }
        Vertex** cycle = Geometry::orderCyclically(vertices.asSet(), farAbove, false);
        std::vector<int> found;
        for (int i = 0; i < 6; ++i) found.push_back(order[vertices.indexOf(cycle[i])]);
        delete[] cycle;
        mergePair(found);
        const auto start = std::find(found.begin(), found.end(), expected[0]);
        std::rotate(found.begin(), start, found.end());
        EXPECT_EQ(found, expected);
    } while (std::next_permutation(order.begin(), order.end()));
}

// A column of clicks 11 pixels apart, placed bottom to top, then four clicks beside it. The
// column's thin triangles are Delaunay only edge by edge within the tolerance, and a flip at the
// last point made an edge at that point whose far corner lay 2.9e-5 inside the circle; only the
// edges opposite the new point were ever tested.
TEST(ScenarioRegression, EdgeAtTheNewPointLeftNonDelaunayBesideAColumnOfClicks) {
    ScenarioDriver driver(213813u, {400, 0, 0});
    std::vector<ScenarioStep> steps;
    for (int row = 396; row >= 0; row -= 11) steps.push_back(ScenarioStep::click(186, row));
    for (const auto& pixel : {std::array<int, 2>{194, 349}, {43, 35}, {96, 218}, {329, 178}}) {
        steps.push_back(ScenarioStep::click(pixel[0], pixel[1]));
    }
    for (const ScenarioStep& step : steps) {
        SCOPED_TRACE(testing::Message() << step);
        ASSERT_TRUE(driver.play(step));
        ASSERT_TRUE(TriangulationChecker::check(*driver.scene().triangulation));
    }
}

// Envelope corners over two lower faces on one circle (a lattice square) stand at one place, a
// few units in the last place apart. Seen from far above, those units gave the triples through
// the pair a sign, and a far corner was put between the two: the face folded over itself. The
// corners are those of that face; every address order of the six records must give the convex
// polygon, clockwise seen from above.
TEST(ScenarioRegression, CoincidingEnvelopeCornersFoldedTheFaceForSomeAddressOrders) {
    const std::vector<std::array<double, 3>> corners = {
        {-0.64416666666666622, 0.59416666666666795, 1.0954116666666667},
        {-0.64583333333289739, 714.3858333333402, 131.00568833333486},
        {0.19426089517077533, 80.114690812719658, 15.470889464075203},
        {-0.64583333333333481, 0.59583333333333455, 1.0959083333333339},
        {-0.016668877099912004, 0.59416666666666662, 1.0226219230769229},
        {-0.016668877099910637, 0.59416666666666729, 1.0226219230769233}};
    // Clockwise seen from above, the pair (4, 5) in either order.
    const std::vector<int> expectedCycle = {1, 2, 4, 5, 0, 3};
    expectCycleForEveryAddressOrder(corners, expectedCycle, 4, 5);
}

// The same along a jittered lattice column: the dual points of two thin triangles on one circle
// some hundred units wide came out 1e-11 apart, relative, beyond what the corner order took for
// one place, and for some address orders one of them went into a wrong gap. The corners are
// those of that face, the pair (3, 4) far out to the left.
TEST(ScenarioRegression, CoincidingFarCornersOfThinTrianglesFoldedTheFace) {
    const std::vector<std::array<double, 3>> corners = {
        {-0.76000000000000345, 0.45833333333332593, 22.394222222222222},
        {-0.76166223416729262, 0.14417107571365306, 20.098495099578706},
        {-0.76250443262410306, 0.1433333333333309, 20.101537375886387},
        {-179.05166666668836, 0.1433333333334802, 1970.3472533335744},
        {-179.05166666690573, 0.14333333333334483, 1970.3472533359497},
        {-60.296666666605027, 0.45833333333257209, 673.64597333265078}};
    const std::vector<int> expectedCycle = {0, 1, 2, 3, 4, 5};  // clockwise seen from above
    expectCycleForEveryAddressOrder(corners, expectedCycle, 3, 4);
}

// Three clicks in one pixel row with equal jitter lie exactly on one line, so the hull has a
// vertical face whose tangent planes meet in no point. The weight of their meeting point came out
// as rounding noise instead of 0, and the envelope got a corner some 1e16 units away, in a
// direction set by that noise. The face has no dual point; the envelope is built around it, its
// far points beside the face leaving the row perpendicularly (the checker holds each to its
// ray). A row at several heights and spacings, with points above it.
struct CollinearRowCase {
    double y;
    double spacing;
};

class ExactlyCollinearClicks : public testing::TestWithParam<CollinearRowCase> {};

TEST_P(ExactlyCollinearClicks, RoundingNoiseGaveTheEnvelopeACornerFarOffInARandomDirection) {
    const CollinearRowCase& row = GetParam();
    SCOPED_TRACE(testing::Message() << "row at y " << row.y << ", spacing " << row.spacing);
    PointList points;
    Scene scene(points);
    for (int i = -1; i <= 1; ++i) placePoint(points, scene, 0.1 + i * row.spacing, row.y);
    placePoint(points, scene, 0.05, row.y + 0.6);
    placePoint(points, scene, -0.3, row.y + 0.3);
    // The row is the lower edge of the point set, so its lifts span a vertical hull face.
    EXPECT_EQ(scene.envelope.size(), 5u);
    EXPECT_TRUE(checkScene(scene));
    // Every corner stays within reach: the dual points lie near the points, the far points just
    // beyond the clip box.
    for (const Geometry::HullFace* face : scene.envelope) {
        for (int c = 0; c < face->vertexCount; ++c) {
            EXPECT_LT(std::fabs(face->vertices[c]->x()), 100.0);
            EXPECT_LT(std::fabs(face->vertices[c]->y()), 100.0);
        }
    }
    // A point below the row puts it inside the point set.
    placePoint(points, scene, 0.12, row.y - 0.2);
    EXPECT_EQ(scene.envelope.size(), 6u);
    EXPECT_TRUE(checkScene(scene));
}

INSTANTIATE_TEST_SUITE_P(Rows, ExactlyCollinearClicks,
                         testing::Values(CollinearRowCase{-0.5, 0.2}, CollinearRowCase{-0.35, 0.15},
                                         CollinearRowCase{-0.71, 0.3},
                                         CollinearRowCase{-0.2366666666666667, 0.0583333333333},
                                         CollinearRowCase{0.1, 0.25}));

// The ring walk of an envelope vertex assumes a closed ring of faces. Two faces that share no
// edge at the vertex (an open ring) must still come back each exactly once, without a loop.
TEST(ScenarioRegression, RingWalkWithoutANextFaceNeitherLoopsNorRepeats) {
    Vertex* v = new Vertex(new double[3]{0.0, 0.0, 0.0}, 3);
    std::vector<Vertex*> others;
    for (int i = 0; i < 4; ++i) {
        others.push_back(new Vertex(new double[3]{std::cos(i * 1.5), std::sin(i * 1.5), 1.0}, 3));
    }
    std::vector<Geometry::Face*> faces;
    for (int i = 0; i < 4; i += 2) {  // (v, o0, o1) and (v, o2, o3): no edge at v in common
        auto* face = new Geometry::Face();
        face->vertices = new Vertex* [3] { v, others[i], others[i + 1] };
        face->vertexCount = 3;
        faces.push_back(face);
        v->incidentFaces.insert(face);
    }
    Geometry::Face** ring = v->orderIncidentFaces();
    std::vector<Geometry::Face*> walked(ring, ring + faces.size());
    delete[] ring;
    std::sort(walked.begin(), walked.end());
    std::vector<Geometry::Face*> expected = faces;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(walked, expected);
    for (Geometry::Face* face : faces) delete face;
    for (Vertex* other : others) delete other;
    delete v;
}

}  // namespace

namespace {

// Four clicks in one pixel column of a maximised (1080-pixel) window with equal jitter across
// the column lie exactly on one line: the hull gets vertical faces, which must yield no dual
// point. Once one did, from rounding noise in the weight of its planes' meeting point, and the
// envelope had a corner some 2.6e16 units away. Every column jitter, several columns and
// spacings; the corners stay within a few units of the box (far points end where their rays
// leave the box grown by the margin).
TEST(ScenarioRegression, CollinearColumnInAMaximisedWindowGivesNoCornerFarAway) {
    constexpr double viewSize = 1080.0;
    for (int column : {97, 540, 1001}) {
        for (int jitterX = -1; jitterX <= 1; ++jitterX) {
            for (int spacing : {29, 57, 83}) {
                SCOPED_TRACE(testing::Message() << "column " << column << ", jitter " << jitterX
                                                << ", spacing " << spacing);
                PointList points;
                Scene scene(points);
                for (int k = 0; k < 4; ++k) {
                    placePoint(
                        points, scene, ClickLattice::viewCoordinate(column, jitterX, viewSize),
                        ClickLattice::viewCoordinate(300 + k * spacing, k % 3 - 1, viewSize));
                    ASSERT_TRUE(checkScene(scene)) << "after click " << k;
                }
                for (const Geometry::HullFace* face : scene.envelope) {
                    for (int i = 0; i < face->vertexCount; ++i) {
                        for (int axis = 0; axis < 3; ++axis) {
                            EXPECT_LT(std::fabs(face->vertices[i]->coords[axis]), 1e6);
                        }
                    }
                }
            }
        }
    }
}

}  // namespace

namespace {

// The program's own first five clicks (the standard generator unseeded, as seed 1) in one
// column of a 1000-pixel window: the last one folded the triangulation, and the Voronoi diagram
// drew an edge through the fourth point and lost two bisectors.
TEST(ScenarioRegression, FiveClicksInAColumnOfA1000PixelWindowKeepTheDiagramsSound) {
    ScenarioDriver driver(1u, {1000.0, 0.0, 0.0});
    for (int row : {333, 359, 385, 411, 437})
        ASSERT_TRUE(driver.play(ScenarioStep::click(530, row)));
    EXPECT_EQ(driver.clicksAccepted(), 5u);
}

}  // namespace

namespace {

// '+' held for 3,000 presses (slope 300) and the apex moved 500 units out along both axes, then
// a rectangle of four clicks in a 1000-pixel window, all but cocircular: two dual points lie
// 6e-7 apart at heights near half a million, and the far points are reached along the ray
// through them, out to where it leaves the grown clip box. The rounding of that short
// difference, carried out a million times its length, left far corners 0.1 off their faces'
// tangent planes (1e-7 of the sizes there); they now take their height from the plane.
TEST(ScenarioRegression, FarCornersStayOnTheirPlanesWithASteepSlopeAndTheApexFarOut) {
    ScenarioDriver driver(229651u, {1000, 0, 0});
    ASSERT_TRUE(driver.play({ScenarioStep::slopeKey(+1, 3000), ScenarioStep::arrowKey(+1, +1, 2000),
                             ScenarioStep::click(263, 540), ScenarioStep::click(653, 540),
                             ScenarioStep::click(653, 930), ScenarioStep::click(263, 930),
                             ScenarioStep::slopeKey(-1, 40)}));
    EXPECT_EQ(driver.clicksAccepted(), 4u);
}

}  // namespace

namespace {

// '+' held 7,000 times (slope 700) in a 4,000-pixel window, then a lattice of clicks in rows 470
// pixels apart: three clicks of the top row lie a hundred-millionth off one line, and the thin
// lower face over them has its dual point 3.7e6 units out. Deciding upper and lower faces by
// their computed normals, which for a face this close to vertical point up or down by rounding,
// once took that face for an upper one; the far point A + 100(A - B) then ran back across the
// hull edge into the cells beside it. Upper and lower now follow the exact turn of the plane
// points, in the envelope and in its checker alike.
TEST(ScenarioRegression, SteepSlopeGivesNoCellEdgeBackAcrossTheHullEdge) {
    const ClickFamilies::ClickFamily* lattices = nullptr;
    for (const ClickFamilies::ClickFamily& family : ClickFamilies::clickFamilies) {
        if (std::string(family.name) == "PixelLattices3To20") lattices = &family;
    }
    ASSERT_NE(lattices, nullptr);
    constexpr double viewSize = 4000.0;
    ScenarioDriver driver(7919u * 7, {viewSize, 0, 0});
    ASSERT_TRUE(driver.play({ScenarioStep::slopeKey(+1, 7000)}));
    const std::vector<ScenarioStep> clicks =
        clickSteps(ClickFamilies::scaledTo(lattices->build(6, driver.generator()), viewSize));
    ASSERT_GE(clicks.size(), 34u);
    ASSERT_TRUE(driver.play(std::vector<ScenarioStep>(clicks.begin(), clicks.begin() + 34)));
}

}  // namespace
