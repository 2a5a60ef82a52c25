#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "geometry/hull/ConvexHull.h"
#include "geometry/triangulation/DelaunayFace.h"
#include "geometry/hull/HullFace.h"
#include "geometry/kernel/Numeric.h"
#include "geometry/triangulation/TriangulationValidation.h"
#include "geometry/kernel/Vertex.h"
#include "scene/InputPoint.h"
#include "scene/LiftingMapValidation.h"
#include "scene/Paraboloid.h"
#include "scene/PointList.h"
#include "scene/Scene.h"
#include "scene/VoronoiVertex.h"
#include "tests/support/ClickLattice.h"
#include "tests/support/FaultLog.h"
#include "tests/support/HullChecker.h"
#include "tests/support/SceneChecks.h"

// Faults where the plane and the lifted hull told different stories, each pinned by the clicks
// and jitters of the session that showed it. After every step both views must agree
// (liftingMapViolations), every checker must pass (checkScene), and the fault's own fact must
// hold.

namespace {

// The output window's slope keys change the slope by a tenth.
constexpr double slopeStep = 0.1;

// A scene played the way the windows play it, but with the jitter of every click given instead
// of drawn: a press at a pixel of the current window becomes a placed point, a key calls the
// Paraboloid operation and relifts.
class PlayedScene {
  public:
    explicit PlayedScene(double viewSize) : viewSize(viewSize), scene(points) {}

    // A press at pixel (x, y), moved by (jitterX, jitterY) thirds of a pixel. False when the
    // near-point rule drops it.
    bool click(int x, int y, int jitterX, int jitterY) {
        const double vx = ClickLattice::viewCoordinate(x, jitterX, viewSize);
        const double vy = ClickLattice::viewCoordinate(y, jitterY, viewSize);
        describe() << "click (" << x << ", " << y << ") jitter (" << jitterX << ", " << jitterY
                   << ") in a " << viewSize << "-pixel window";
        if (ClickLattice::nearPlaced(placed, vx, vy)) return false;
        placed.push_back({vx, vy});
        placePoint(points, scene, vx, vy);
        return true;
    }
    // "+" (direction +1) or "-" (direction -1): the slope changes unless it would fall below
    // its floor; the relift runs either way.
    void slopeKey(int direction) {
        describe() << (direction > 0 ? "'+'" : "'-'") << " at slope " << scene.paraboloid->slope;
        scene.paraboloid->changeSlope(direction * slopeStep);
        scene.relift();
    }
    // "r": the default paraboloid, then the relift.
    void restoreDefaults() {
        describe() << "'r'";
        scene.paraboloid->restoreDefaults();
        scene.relift();
    }
    // A reshape: later clicks convert with the new size.
    void resize(double newSize) {
        describe() << "resize to " << newSize << " pixels";
        viewSize = newSize;
    }

    // Every step so far, one per line.
    std::string history() const { return steps.str(); }

    double viewSize;
    PointList points;
    Scene scene;

  private:
    std::ostream& describe() { return steps << "\n  " << ++stepCount << ". "; }

    std::vector<std::pair<double, double>> placed;
    std::ostringstream steps;
    int stepCount = 0;
};

// The two views agree and every checker passes.
::testing::AssertionResult viewsAgree(const Scene& scene) {
    const std::vector<std::string> broken = liftingMapViolations(scene);
    if (!broken.empty()) {
        FaultLog faults("lifting map");
        for (const std::string& line : broken) faults.add() << line;
        return faults.result();
    }
    return checkScene(scene);
}

// No vertex (placed or super) lies strictly inside the circle of a triangle it is not a corner
// of: the validator's brute force (ties broken by the in-circle rule) and, independently of it,
// the exact in-circle sign without any tie rule.
::testing::AssertionResult circlesEmpty(const Scene& scene) {
    const DelaunayTriangulation& triangulation = *scene.triangulation;
    FaultLog faults("empty circle");
    for (const std::string& line : emptyCircleViolations(triangulation)) faults.add() << line;
    for (const auto& [id, face] : triangulation.faceMap) {
        const double* a = face->vertices[0]->coords;
        const double* b = face->vertices[1]->coords;
        const double* c = face->vertices[2]->coords;
        // Positive inside for counterclockwise corners; the turn makes the test independent of
        // the stored winding.
        const int turn = exactOrientationSign(a, b, c);
        for (const auto& [vertexId, vertex] : triangulation.vertexMap) {
            if (Geometry::hasCorner(face, vertex)) continue;
            if (turn * exactInCircleSign(a, b, c, vertex->coords) > 0) {
                faults.add() << "vertex " << vertexId << " (" << vertex->x() << ", " << vertex->y()
                             << ") lies strictly inside the circle of triangle " << id;
            }
        }
    }
    return faults.result();
}

// A hull face by the places of its corners, in ascending order: the same key whatever corner
// the face starts at and whatever ids its records have.
using Place3 = std::array<double, 3>;
using CornerSet = std::array<Place3, 3>;

std::multiset<CornerSet> cornerSets(const ConvexHull& hull) {
    std::multiset<CornerSet> sets;
    for (const auto& entry : hull.faceMap) {
        const Geometry::HullFace* face = entry.second;
        CornerSet corners;
        for (int c = 0; c < 3; ++c) {
            const Vertex* v = face->vertices[c];
            corners[c] = {v->x(), v->y(), v->z()};
        }
        std::sort(corners.begin(), corners.end());
        sets.insert(corners);
    }
    return sets;
}

std::string nameOf(const CornerSet& corners) {
    std::ostringstream text;
    text.precision(17);
    for (const Place3& p : corners) text << "(" << p[0] << ", " << p[1] << ", " << p[2] << ")";
    return text.str();
}

// The hull is whole after a relift: the hull checker passes (every edge in two faces, outward
// normals, every vertex behind every face) once the hull is solid, no envelope face has fewer
// than three corners, and the faces are those of a fresh hull into which the same lifts
// (newest first, as the relift takes them) are inserted one by one.
::testing::AssertionResult hullWhole(const Scene& scene) {
    const ConvexHull& hull = *scene.hull;
    if (hull.valid && !hull.flat) {
        if (auto result = HullChecker::check(hull); !result) return result;
    }
    FaultLog faults("whole hull");
    for (const Geometry::HullFace* face : scene.envelope) {
        if (face->vertexCount < 3) {
            faults.add() << "envelope face " << face->id << " has " << face->vertexCount
                         << " corners";
        }
    }
    ConvexHull fresh;
    for (const InputPoint& point : *scene.points) {
        fresh.insert(
            fresh.makeVertex(point.x, point.y, scene.paraboloid->heightAt(point.x, point.y)));
    }
    if (fresh.valid != hull.valid || fresh.flat != hull.flat) {
        faults.add() << "the hull is " << (hull.valid ? "" : "not ") << "valid and "
                     << (hull.flat ? "" : "not ") << "flat, a fresh one "
                     << (fresh.valid ? "" : "not ") << "valid and " << (fresh.flat ? "" : "not ")
                     << "flat";
    }
    const std::multiset<CornerSet> kept = cornerSets(hull);
    const std::multiset<CornerSet> expected = cornerSets(fresh);
    for (const CornerSet& corners : kept) {
        if (expected.count(corners) == 0) {
            faults.add() << "hull face over " << nameOf(corners) << " is not in a fresh hull";
        }
    }
    for (const CornerSet& corners : expected) {
        if (kept.count(corners) == 0) {
            faults.add() << "a fresh hull's face over " << nameOf(corners) << " is missing";
        }
    }
    return faults.result();
}

// Relative agreement asked of the three distances from a Voronoi centre to its triangle's
// corners: a centre computed by the circumcentre formula is off by rounding only, a few units
// in the last place of the radius.
constexpr long double equidistanceTolerance = 1e-12L;

// Every Voronoi centre stands at the circumcentre of its triangle: exactly the face's
// centerX/centerY, and equally far from the three corners (distances in long double).
::testing::AssertionResult voronoiOnCircumcentres(const Scene& scene) {
    FaultLog faults("Voronoi centre");
    for (const auto& [id, record] : scene.voronoi) {
        const auto entry = scene.triangulation->faceMap.find(id);
        if (entry == scene.triangulation->faceMap.end()) {
            faults.add() << "Voronoi vertex " << id << " has no triangle";
            continue;
        }
        const Geometry::DelaunayFace* face = entry->second;
        const double cx = record->center[0];
        const double cy = record->center[1];
        if (cx != face->centerX || cy != face->centerY) {
            faults.add() << "Voronoi vertex " << id << " at (" << cx << ", " << cy
                         << "), its triangle's centre at (" << face->centerX << ", "
                         << face->centerY << ")";
        }
        std::array<long double, 3> distance;
        for (int c = 0; c < 3; ++c) {
            const long double dx = static_cast<long double>(face->vertices[c]->x()) - cx;
            const long double dy = static_cast<long double>(face->vertices[c]->y()) - cy;
            distance[c] = dx * dx + dy * dy;
        }
        const auto [nearest, farthest] = std::minmax_element(distance.begin(), distance.end());
        // Squared distances: their relative spread is twice that of the distances.
        if (!(*farthest - *nearest <= 2.0L * equidistanceTolerance * *farthest)) {
            faults.add() << "Voronoi vertex " << id << " at (" << cx << ", " << cy
                         << ") lies at squared distances " << static_cast<double>(distance[0])
                         << ", " << static_cast<double>(distance[1]) << ", "
                         << static_cast<double>(distance[2]) << " from its triangle's corners";
        }
    }
    return faults.result();
}

using FaultFact = ::testing::AssertionResult (*)(const Scene&);

// After a step: the views agree, every checker passes, and the fault's own fact holds.
::testing::AssertionResult soundAfterStep(const PlayedScene& played, FaultFact fact) {
    ::testing::AssertionResult result = viewsAgree(played.scene);
    if (result) result = fact(played.scene);
    if (!result) result << "\nsteps so far:" << played.history();
    return result;
}

// Five clicks along pixel row 211 of the 400-pixel window. With the row's jitters, a point lay
// inside the circle of a triangle by an in-circle value of 4.8e-6, which the tolerance of the
// flip test let stand: the plane showed a circle with a point in it, and the triangle was no
// lower face of the hull.
TEST(LiftingMap, PointInsideADrawnCircleAlongARowOfClicks) {
    PlayedScene played(400.0);
    struct Click {
        int x, jitterX, jitterY;
    };
    constexpr int row = 211;
    for (const Click& click : {Click{100, -1, +1}, Click{122, -1, 0}, Click{166, 0, -1},
                               Click{177, 0, -1}, Click{221, 0, 0}}) {
        ASSERT_TRUE(played.click(click.x, row, click.jitterX, click.jitterY));
        ASSERT_TRUE(soundAfterStep(played, circlesEmpty));
    }
}

struct JitteredClick {
    int x, y, jitterX, jitterY;
};

// Four clicks near one pixel row of a 1000-pixel window, three of them exactly on one line (equal
// row jitter), then "r". The relift built a broken hull: an edge with one face, a face whose normal
// pointed inwards, and an envelope face with no corners.
TEST(LiftingMap, RestoringTheDefaultsBrokeTheHullOfARowOfClicks) {
    PlayedScene played(1000.0);
    for (const JitteredClick& click : {JitteredClick{625, 500, +1, +1},
                                       {675, 500, +1, 0},
                                       {725, 500, +1, +1},
                                       {775, 500, +1, +1}}) {
        ASSERT_TRUE(played.click(click.x, click.y, click.jitterX, click.jitterY));
        ASSERT_TRUE(soundAfterStep(played, hullWhole));
    }
    played.restoreDefaults();
    ASSERT_TRUE(soundAfterStep(played, hullWhole));
}

// The slope taken down to its floor, four clicks along the bottom edge of the 400-pixel window
// (two of them jittered a third of a pixel past it), then one more "-": refused, but its relift
// still runs, and it built the same kind of broken hull as "r" above.
TEST(LiftingMap, ReliftAtTheSlopeFloorBrokeTheHullOfClicksAlongTheBottomEdge) {
    PlayedScene played(400.0);
    constexpr int pressesToTheFloor = 9;
    for (int press = 0; press < pressesToTheFloor; ++press) {
        played.slopeKey(-1);
        ASSERT_TRUE(soundAfterStep(played, hullWhole));
    }
    for (const JitteredClick& click : {JitteredClick{310, 400, +1, 0},
                                       {360, 400, +1, +1},
                                       {390, 400, +1, 0},
                                       {400, 400, +1, +1}}) {
        ASSERT_TRUE(played.click(click.x, click.y, click.jitterX, click.jitterY));
        ASSERT_TRUE(soundAfterStep(played, hullWhole));
    }
    const double slopeBefore = played.scene.paraboloid->slope;
    played.slopeKey(-1);
    EXPECT_EQ(played.scene.paraboloid->slope, slopeBefore) << "the press below the floor";
    ASSERT_TRUE(soundAfterStep(played, hullWhole));
}

// A click in a 100-pixel window, then the window resized to 700 pixels and two more clicks. The
// first and the last click lie at one height but for a unit in the last place, so the bisector
// of the edge between them is all but vertical; a centre taken from the slopes of bisectors
// came out far from the triangle's circumcentre (y -4.887 against -4.924).
TEST(LiftingMap, VoronoiCentreOffItsCircumcentreAfterAResize) {
    PlayedScene played(100.0);
    ASSERT_TRUE(played.click(33, 16, +1, +1));
    ASSERT_TRUE(soundAfterStep(played, voronoiOnCircumcentres));
    played.resize(700.0);
    for (const JitteredClick& click : {JitteredClick{682, 49, -1, +1}, {260, 114, -1, +1}}) {
        ASSERT_TRUE(played.click(click.x, click.y, click.jitterX, click.jitterY));
        ASSERT_TRUE(soundAfterStep(played, voronoiOnCircumcentres));
    }
}

// What is drawn must follow the clicks, never where the records happen to lie in memory: a
// lattice session played twice in one process, the second time after a different pattern of
// heap allocations, must draw the same things in the same order.
struct LatticeSession {
    double viewSize;
    int spacing;  // pixels between lattice neighbours: just beyond the near-point limit
    unsigned seed;
};

std::ostream& operator<<(std::ostream& out, const LatticeSession& session) {
    return out << session.viewSize << "-pixel window, lattice spacing " << session.spacing
               << ", seed " << session.seed;
}

constexpr int latticeSide = 20;

// Everything drawn, in the order it is drawn, as numbers, in four parts: the triangles in
// faceMap order (their corners in stored order, then their circles), the Voronoi vertices in map
// order with their neighbours, the hull faces in faceMap order (corners in stored order, then
// the normal), the envelope faces in list order (corners in stored order, then the plane).
// Counts go in too, so that a different structure cannot read as the same numbers. Ids are
// left out: the second run takes later ones.
enum DrawnPart { triangles, voronoiEdges, hullFaces, envelopeFaces, drawnPartCount };
const char* const drawnPartNames[drawnPartCount] = {
    "the triangles and their circles", "the Voronoi edges", "the hull faces", "the envelope faces"};
using Drawing = std::array<std::vector<double>, drawnPartCount>;

Drawing drawing(const Scene& scene) {
    Drawing drawn;
    const auto corners = [](std::vector<double>& part, const Geometry::Face* face, int coordCount) {
        part.push_back(face->vertexCount);
        for (int c = 0; c < face->vertexCount; ++c) {
            for (int k = 0; k < coordCount; ++k) part.push_back(face->vertices[c]->coords[k]);
        }
    };
    std::vector<double>& plane = drawn[triangles];
    plane.push_back(static_cast<double>(scene.triangulation->faceMap.size()));
    for (const auto& entry : scene.triangulation->faceMap) {
        corners(plane, entry.second, 2);
        plane.insert(plane.end(),
                     {entry.second->centerX, entry.second->centerY, entry.second->radius});
    }
    std::vector<double>& diagram = drawn[voronoiEdges];
    diagram.push_back(static_cast<double>(scene.voronoi.size()));
    for (const auto& entry : scene.voronoi) {
        const VoronoiVertex* vertex = entry.second;
        diagram.insert(diagram.end(), {vertex->center[0], vertex->center[1]});
        for (int k = 0; k < VoronoiVertex::neighborCount; ++k) {
            const VoronoiVertex* neighbor = vertex->neighbors[k];
            diagram.push_back(neighbor == nullptr ? 0.0 : 1.0);
            if (neighbor != nullptr)
                diagram.insert(diagram.end(), {neighbor->center[0], neighbor->center[1]});
        }
    }
    std::vector<double>& hull = drawn[hullFaces];
    hull.push_back(static_cast<double>(scene.hull->faceMap.size()));
    for (const auto& entry : scene.hull->faceMap) {
        corners(hull, entry.second, 3);
        hull.insert(hull.end(), entry.second->normal, entry.second->normal + 3);
    }
    std::vector<double>& envelope = drawn[envelopeFaces];
    envelope.push_back(static_cast<double>(scene.envelope.size()));
    for (const Geometry::HullFace* face : scene.envelope) {
        corners(envelope, face, 3);
        envelope.insert(envelope.end(), face->normal, face->normal + 4);
    }
    return drawn;
}

// A digest of one part of a drawing, over the bits of its numbers (FNV-1a).
std::uint64_t digestOf(const std::vector<double>& drawn) {
    constexpr std::uint64_t fnvOffset = 14695981039346656037ull;
    constexpr std::uint64_t fnvPrime = 1099511628211ull;
    std::uint64_t digest = fnvOffset;
    for (double value : drawn) {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        for (int byte = 0; byte < 8; ++byte) {
            digest = (digest ^ ((bits >> (8 * byte)) & 0xffu)) * fnvPrime;
        }
    }
    return digest;
}

using DrawingDigest = std::array<std::uint64_t, drawnPartCount>;

// One run of the session: the digests of the drawing after every step, and the last drawing.
struct SessionRun {
    std::vector<DrawingDigest> stepDigests;
    std::vector<std::string> stepNames;
    Drawing lastDrawing;
};

// The lattice clicked in a shuffled order with jitters from the generator, then the slope keys
// ("-" three times, "+" twice) and "r", every step checked.
::testing::AssertionResult playLatticeSession(const LatticeSession& session, SessionRun& run) {
    std::mt19937 generator(session.seed);
    std::vector<std::pair<int, int>> pixels;
    const int first =
        static_cast<int>(session.viewSize / 2) - (latticeSide - 1) * session.spacing / 2;
    for (int row = 0; row < latticeSide; ++row) {
        for (int column = 0; column < latticeSide; ++column) {
            pixels.push_back({first + column * session.spacing, first + row * session.spacing});
        }
    }
    std::shuffle(pixels.begin(), pixels.end(), generator);
    std::uniform_int_distribution<int> jitter(-1, 1);

    PlayedScene played(session.viewSize);
    const auto record = [&run, &played](const std::string& name) -> ::testing::AssertionResult {
        if (auto result = viewsAgree(played.scene); !result) {
            return result << "\nafter " << name << ", steps so far:" << played.history();
        }
        Drawing drawn = drawing(played.scene);
        DrawingDigest digest;
        for (int part = 0; part < drawnPartCount; ++part) digest[part] = digestOf(drawn[part]);
        run.stepDigests.push_back(digest);
        run.stepNames.push_back(name);
        run.lastDrawing = std::move(drawn);
        return ::testing::AssertionSuccess();
    };
    for (const auto& [x, y] : pixels) {
        const int jitterX = jitter(generator);
        const int jitterY = jitter(generator);
        if (!played.click(x, y, jitterX, jitterY)) {
            return ::testing::AssertionFailure() << "the click at (" << x << ", " << y
                                                 << ") was dropped: the lattice is too fine";
        }
        std::ostringstream name;
        name << "click " << run.stepNames.size() + 1 << " at (" << x << ", " << y << ") jitter ("
             << jitterX << ", " << jitterY << ")";
        if (auto result = record(name.str()); !result) return result;
    }
    for (int direction : {-1, -1, -1, +1, +1}) {
        played.slopeKey(direction);
        if (auto result = record(direction < 0 ? "'-'" : "'+'"); !result) return result;
    }
    played.restoreDefaults();
    return record("'r'");
}

// Leaves the heap in another pattern: a few thousand blocks of sizes drawn from the generator,
// every other one freed again, the rest kept by the caller until the second run is over.
std::vector<std::unique_ptr<char[]>> rearrangeHeap(unsigned seed) {
    constexpr int blockCount = 4000;
    constexpr int largestBlock = 512;
    std::mt19937 generator(seed);
    std::uniform_int_distribution<int> size(1, largestBlock);
    std::vector<std::unique_ptr<char[]>> blocks;
    for (int i = 0; i < blockCount; ++i) {
        const int bytes = size(generator);
        blocks.emplace_back(new char[bytes]);
        std::memset(blocks.back().get(), i & 0xff, bytes);
    }
    for (std::size_t i = 0; i < blocks.size(); i += 2) blocks[i].reset();
    return blocks;
}

class LiftingMapDrawing : public ::testing::TestWithParam<LatticeSession> {};

TEST_P(LiftingMapDrawing, WhatWasDrawnFollowedRecordAddresses) {
    const LatticeSession& session = GetParam();
    SCOPED_TRACE(::testing::Message() << session);
    SessionRun firstRun;
    ASSERT_TRUE(playLatticeSession(session, firstRun));
    const std::vector<std::unique_ptr<char[]>> kept = rearrangeHeap(session.seed);
    SessionRun secondRun;
    ASSERT_TRUE(playLatticeSession(session, secondRun));

    ASSERT_EQ(firstRun.stepDigests.size(), secondRun.stepDigests.size());
    for (std::size_t step = 0; step < firstRun.stepDigests.size(); ++step) {
        for (int part = 0; part < drawnPartCount; ++part) {
            ASSERT_EQ(firstRun.stepDigests[step][part], secondRun.stepDigests[step][part])
                << drawnPartNames[part] << " are drawn differently after step " << step + 1 << " ("
                << firstRun.stepNames[step] << ")";
        }
    }
    for (int part = 0; part < drawnPartCount; ++part) {
        EXPECT_EQ(firstRun.lastDrawing[part], secondRun.lastDrawing[part])
            << drawnPartNames[part] << " at the end of the session";
    }
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, LiftingMapDrawing,
                         ::testing::Values(LatticeSession{400.0, 11, 4021u},
                                           LatticeSession{1000.0, 26, 77003u}));

}  // namespace
