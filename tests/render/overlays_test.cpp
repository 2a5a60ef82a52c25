// The plane overlays as OpenGL receives them, captured in feedback mode.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <ostream>
#include <random>
#include <utility>
#include <vector>

#include "geometry/triangulation/DelaunayFace.h"
#include "geometry/triangulation/DelaunayTriangulation.h"
#include "render/Overlays.h"
#include "scene/VoronoiVertex.h"
#include "tests/render/RenderFixture.h"

namespace {

// Each test draws one overlay into a feedback capture and compares the recorded vertices with
// geometry worked out from the scene's own face and Voronoi maps. A SceneBox ties the two
// together: apply() has to come before the capture, and the same box's toScene() then turns
// captured vertices back into scene coordinates, with its resolutions as tolerances. Triangles,
// circumcircles and Voronoi segments are matched by index, so the tests also pin the drawing order
// to the order of the maps. Non-finite input is covered by counting records, since such shapes
// should leave none.
constexpr double pi = 3.14159265358979323846;
constexpr int circleCorners = 50;

// Compares axis by axis with inclusive bounds. A NaN in any coordinate makes its comparison false,
// so such a point is near nothing.
bool near(const Point3& p, double x, double y, double z, double xyTolerance, double zTolerance) {
    return std::fabs(p.x - x) <= xyTolerance && std::fabs(p.y - y) <= xyTolerance &&
           std::fabs(p.z - z) <= zTolerance;
}

// Large enough in x and y for every circle and Voronoi centre of the scene, so that nothing is
// clipped away from the feedback.
double sceneExtent(const Scene& scene) {
    // The floor of 2 keeps a usable box when the circles are small.
    double extent = 2.0;
    for (const auto& entry : scene.triangulation->faceMap) {
        const Geometry::DelaunayFace* f = entry.second;
        // A circle reaches at most |centre| + radius from the origin on each axis: centre -3 with
        // radius 2 gives 5, and 5.5 is returned. The running extent is the first argument of
        // std::max on purpose, because a NaN second argument then loses the comparison and is
        // ignored.
        extent = std::max(extent, std::fabs(f->centerX) + f->radius);
        extent = std::max(extent, std::fabs(f->centerY) + f->radius);
    }
    // The extra tenth keeps a circle that touches the extent off the clipping planes, where
    // rounding could cut a segment.
    return 1.1 * extent;
}

class OverlayTest : public RenderTest {};

// --- drawCircle ------------------------------------------------------------------------------

struct CircleCase {
    // Also becomes the suffix of the test's name, so it must be unique and made of letters, digits
    // or underscores, as GoogleTest demands.
    const char* name;
    double centerX, centerY, z, radius;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CircleCase. Without it a failure prints the raw bytes of the parameter.
void PrintTo(const CircleCase& c, std::ostream* os) { *os << c.name; }

class CircleTest : public OverlayTest, public ::testing::WithParamInterface<CircleCase> {};

TEST_P(CircleTest, IsOneClosedLoopOfFiftyCornersOnTheCircle) {
    const CircleCase c = GetParam();
    // The widest case reaches |-0.7| + 2.5 = 3.2 in y and the heights stay within 0.5, so nothing
    // meets the box's sides.
    const SceneBox box(viewSize, 4.0, 1.0);
    box.apply();
    // Set outside the capture, so that finding this colour on the vertices shows drawCircle chose
    // none of its own.
    glColor3f(0.25f, 0.5f, 0.75f);
    const auto records = captureFeedback([&] { drawCircle(c.centerX, c.centerY, c.z, c.radius); });
    // A closed loop of 50 corners is 50 segments, segment i from corner i to corner i + 1 and
    // the last one back to corner 0. (Checked segment by segment, which also holds for radius
    // 0, where every segment is the centre repeated.)
    ASSERT_EQ(records.size(), static_cast<std::size_t>(circleCorners));
    // Corner 0 is at angle 0 and the corners run counter-clockwise; for the unit circle corner 0
    // is (1, 0) and corner 25 is (-1, 0). The modulo turns corner(50), the end of segment 49, into
    // corner 0.
    auto corner = [&](int i) {
        const double angle = 2.0 * pi * (i % circleCorners) / circleCorners;
        return Point3{c.centerX + c.radius * std::cos(angle),
                      c.centerY + c.radius * std::sin(angle), c.z};
    };
    for (int i = 0; i < circleCorners; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(records[i].kind, FeedbackRecord::Line);
        for (int end = 0; end < 2; ++end) {
            const Point3 expected = corner(i + end);
            const Point3 p = box.toScene(records[i].vertices[end]);
            EXPECT_TRUE(
                near(p, expected.x, expected.y, expected.z, box.xyResolution(), box.zResolution()))
                << p.x << ", " << p.y << ", " << p.z;
            // The circle keeps the caller's colour.
            EXPECT_TRUE(sameColor(records[i].vertices[end], 0.25f, 0.5f, 0.75f));
        }
    }
    // With radius 0 the segment ends coincide, so they cannot tell one loop from several.
    if (c.radius > 0.0) {
        EXPECT_EQ(polylines(records).size(), 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(Circles, CircleTest,
                         ::testing::Values(CircleCase{"unit", 0.0, 0.0, 0.0, 1.0},
                                           CircleCase{"offCentreRaised", 0.3, -0.7, 0.25, 2.5},
                                           CircleCase{"belowThePlane", -1.0, 1.0, -0.5, 0.1},
                                           CircleCase{"radiusZeroRepeatsTheCentre", 0.5, 0.25,
                                                      0.002, 0.0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OverlayTest, NonFiniteCircleEmitsNothing) {
    const SceneBox box(viewSize, 4.0, 1.0);
    box.apply();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Each call has just one non-finite argument, so each of the three has to be caught by itself.
    // They share one capture, and a record from any of them fails the test.
    const auto records = captureFeedback([&] {
        drawCircle(nan, 0.0, 0.0, 1.0);
        drawCircle(0.0, inf, 0.0, 1.0);
        drawCircle(0.0, 0.0, 0.0, nan);
    });
    EXPECT_TRUE(records.empty());
}

// --- drawDelaunayEdges -------------------------------------------------------------------------

TEST_F(OverlayTest, TrianglesAppearOnlyOnceThreePointsArePlaced) {
    const SceneBox box(viewSize, 2.0, 1.0);
    box.apply();
    TestScene t;
    const double xs[3] = {-0.5, 0.5, 0.1};
    const double ys[3] = {-0.4, -0.3, 0.6};
    // The capture comes before the add, so the rounds see 0, 1 and 2 points. The third point goes
    // in after the last of them, and the capture below the loop is the first to see it.
    for (int placed = 0; placed < 3; ++placed) {
        SCOPED_TRACE(placed);
        const auto records = captureFeedback([&] { drawDelaunayEdges(t.scene, 0.004); });
        EXPECT_TRUE(records.empty()) << "every triangle still touches a super corner";
        t.add(xs[placed], ys[placed]);
    }
    const auto records = captureFeedback([&] { drawDelaunayEdges(t.scene, 0.004); });
    const auto loops = polylines(records);
    ASSERT_EQ(loops.size(), 1u);
    // Three corners plus the return to the first.
    ASSERT_EQ(loops[0].points.size(), 4u);
    EXPECT_TRUE(loops[0].closed());
    // The loop visits each placed point once, cyan, at the given height.
    for (int k = 0; k < 3; ++k) {
        const Point3 p = box.toScene(loops[0].points[k]);
        // The starting corner and the winding are left open here: a corner may match any placed
        // point, but exactly one.
        int matches = 0;
        for (int i = 0; i < 3; ++i)
            matches += near(p, xs[i], ys[i], 0.004, box.xyResolution(), box.zResolution());
        EXPECT_EQ(matches, 1) << p.x << ", " << p.y << ", " << p.z;
        EXPECT_TRUE(sameColor(loops[0].points[k], 0.0f, 1.0f, 1.0f));
    }
}

TEST_F(OverlayTest, EveryTriangleWithoutSuperCornerIsItsOwnLoopInIdOrder) {
    for (unsigned seed : {1u, 7u, 2024u}) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        TestScene t;
        t.addRandom(random, 40);
        const SceneBox box(viewSize, 2.0, 1.0);
        box.apply();
        const auto loops = polylines(captureFeedback([&] { drawDelaunayEdges(t.scene, -0.002); }));

        // Filled in faceMap order, because loop f is compared with drawn[f] below.
        std::vector<const Geometry::DelaunayFace*> drawn;
        for (const auto& entry : t.scene.triangulation->faceMap) {
            Vertex* const* c = entry.second->vertices;
            // One super corner is enough to leave a face out.
            if (!c[0]->isSuper && !c[1]->isSuper && !c[2]->isSuper) drawn.push_back(entry.second);
        }
        ASSERT_EQ(loops.size(), drawn.size());
        std::map<std::pair<std::uint32_t, std::uint32_t>, int> edgeUses;
        for (std::size_t f = 0; f < drawn.size(); ++f) {
            ASSERT_EQ(loops[f].points.size(), 4u);
            EXPECT_TRUE(loops[f].closed());
            for (int k = 0; k < 3; ++k) {
                const Vertex* corner = drawn[f]->vertices[k];
                // Stricter than a match in any order: the loop must start at the face's corner 0
                // and follow its winding.
                EXPECT_TRUE(near(box.toScene(loops[f].points[k]), corner->x(), corner->y(), -0.002,
                                 box.xyResolution(), box.zResolution()))
                    << "face " << drawn[f]->id << " corner " << k;
                const Vertex* next = drawn[f]->vertices[(k + 1) % 3];
                // Neighbouring triangles may run along a shared edge in opposite directions.
                // Sorting the ids gives both the same key: 7 to 3 and 3 to 7 both count for (3,
                // 7).
                ++edgeUses[std::minmax(corner->id, next->id)];
            }
        }
        // An edge between two drawn triangles is drawn twice, an edge of the points' hull once.
        int once = 0;
        // Two triangles sharing one edge give six uses of five edges, one used twice and four
        // once. Three uses would mean overlapping triangles, and a closed hull has at least three
        // sides.
        for (const auto& use : edgeUses) {
            EXPECT_TRUE(use.second == 1 || use.second == 2);
            once += use.second == 1;
        }
        EXPECT_GE(once, 3);
    }
}

// --- drawCircumcircles -------------------------------------------------------------------------

TEST_F(OverlayTest, CircumcircleOfEveryFaceInIdOrderSuperFacesIncluded) {
    std::mt19937 random(11);
    TestScene t;
    for (int placed : {0, 1, 12}) {
        SCOPED_TRACE(placed);
        // The scene is kept between rounds, so placed is a total and only the difference is added:
        // going from 1 to 12 asks for 11 more.
        t.addRandom(random, placed - static_cast<int>(t.points.size()));
        // Rebuilt after the points are added, since new points change the faces and with them the
        // extent.
        const SceneBox box(viewSize, sceneExtent(t.scene), 1.0);
        box.apply();
        const auto loops = polylines(captureFeedback([&] { drawCircumcircles(t.scene, 0.001); }));
        ASSERT_EQ(loops.size(), t.scene.triangulation->faceMap.size());
        std::size_t i = 0;
        for (const auto& entry : t.scene.triangulation->faceMap) {
            const Geometry::DelaunayFace* face = entry.second;
            const Polyline& loop = loops[i++];
            EXPECT_TRUE(loop.closed()) << "face " << face->id;
            // Fifty corners plus the closing return to the first make 51.
            ASSERT_GE(loop.points.size(), static_cast<std::size_t>(circleCorners + 1));
            EXPECT_TRUE(sameColor(loop.points[0], 0.0f, 1.0f, 0.0f));
            // Every corner lies on this face's circle (to the box's resolution).
            for (const FeedbackVertex& v : loop.points) {
                const Point3 p = box.toScene(v);
                // An error of one resolution in both x and y can move a point by about 1.41
                // resolutions, hence the factor of 2.
                EXPECT_NEAR(std::hypot(p.x - face->centerX, p.y - face->centerY), face->radius,
                            2.0 * box.xyResolution())
                    << "face " << face->id;
                EXPECT_NEAR(p.z, 0.001, box.zResolution());
            }
        }
    }
}

TEST_F(OverlayTest, FaceWithNonFiniteCircleIsSkippedAndTheOthersDrawn) {
    std::mt19937 random(5);
    TestScene t;
    t.addRandom(random, 6);
    Geometry::DelaunayFace* spoiled = t.scene.triangulation->faceMap.begin()->second;
    spoiled->centerX = std::numeric_limits<double>::infinity();
    spoiled->radius = std::numeric_limits<double>::quiet_NaN();
    const SceneBox box(viewSize, 1e5, 1.0);
    box.apply();
    std::size_t othersAlone = 0;
    for (const auto& entry : t.scene.triangulation->faceMap) {
        const Geometry::DelaunayFace* face = entry.second;
        if (face == spoiled) continue;
        // The expected count is measured by drawing the remaining circles one at a time through
        // the same box, so any effect of the projection on the count applies to both sides of the
        // comparison.
        othersAlone += captureFeedback([&] {
                           drawCircle(face->centerX, face->centerY, 0.0, face->radius);
                       }).size();
    }
    const auto records = captureFeedback([&] { drawCircumcircles(t.scene, 0.0); });
    // Keeps the equality below from holding merely because both counts came out too small: 7
    // faces, for example, require at least 6 * 50 = 300 segments.
    EXPECT_GE(othersAlone, circleCorners * (t.scene.triangulation->faceMap.size() - 1));
    EXPECT_EQ(records.size(), othersAlone);
}

// --- drawVoronoiEdges --------------------------------------------------------------------------

struct Segment {
    // The direction matters: the ends are compared in the order in which they were emitted.
    Point3 from, to;
};

// Checks kind and colour while converting. A record of another kind is reported and dropped, which
// keeps its vertices from being read as a segment.
std::vector<Segment> segments(const std::vector<FeedbackRecord>& records, const SceneBox& box) {
    std::vector<Segment> result;
    for (const FeedbackRecord& r : records) {
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and will
        // not compile in a function that returns one.
        EXPECT_EQ(r.kind, FeedbackRecord::Line);
        if (r.kind != FeedbackRecord::Line) continue;
        EXPECT_TRUE(sameColor(r.vertices[0], 1.0f, 1.0f, 0.0f));
        result.push_back({box.toScene(r.vertices[0]), box.toScene(r.vertices[1])});
    }
    return result;
}

TEST_F(OverlayTest, EachVoronoiEdgeIsEmittedOnceFromEachEndInMapOrder) {
    for (unsigned seed : {3u, 17u, 99u}) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        TestScene t;
        t.addRandom(random, 25);
        const SceneBox box(viewSize, sceneExtent(t.scene), 1.0);
        box.apply();
        const auto drawn =
            segments(captureFeedback([&] { drawVoronoiEdges(t.scene, 0.003); }), box);

        // Expected: from each vertex, in map order, one segment per non-null neighbour.
        std::vector<std::pair<const VoronoiVertex*, const VoronoiVertex*>> expected;
        int nullNeighbors = 0;
        for (const auto& entry : t.scene.voronoi) {
            for (int k = 0; k < 3; ++k) {
                if (entry.second->neighbors[k] == nullptr) {
                    ++nullNeighbors;
                    continue;
                }
                expected.emplace_back(entry.second, entry.second->neighbors[k]);
            }
        }
        // Makes sure the scene really exercises the null case, so the skipping above is not tested
        // in vain.
        EXPECT_GT(nullNeighbors, 0) << "the super-triangle's edges have no neighbour";
        // Fatal, because the loop below indexes both lists with the same i.
        ASSERT_EQ(drawn.size(), expected.size());
        const double tolerance = box.xyResolution();
        for (std::size_t i = 0; i < drawn.size(); ++i) {
            const double* a = expected[i].first->center;
            const double* b = expected[i].second->center;
            // The start must be the vertex whose map entry is being visited and the end its
            // neighbour, so a swapped segment fails even though its reverse is drawn as well.
            EXPECT_TRUE(near(drawn[i].from, a[0], a[1], 0.003, tolerance, box.zResolution()));
            EXPECT_TRUE(near(drawn[i].to, b[0], b[1], 0.003, tolerance, box.zResolution()));
        }
        // Every segment has its reverse among the drawn ones.
        for (const Segment& s : drawn) {
            // The height was checked above, so z gets a loose tolerance of 1.
            const auto reverse = std::count_if(drawn.begin(), drawn.end(), [&](const Segment& r) {
                return near(r.from, s.to.x, s.to.y, s.to.z, tolerance, 1.0) &&
                       near(r.to, s.from.x, s.from.y, s.from.z, tolerance, 1.0);
            });
            // At least one rather than exactly one, because centres closer together than the
            // tolerance can give further matches, and a segment that short even matches itself.
            EXPECT_GE(reverse, 1);
        }
    }
}

TEST_F(OverlayTest, EmptyDiagramDrawsNothing) {
    TestScene t;
    // A temporary is enough, as no vertex is mapped back to the scene and only the GL state set by
    // apply() is needed.
    SceneBox(viewSize, 1e4, 1.0).apply();
    EXPECT_TRUE(captureFeedback([&] { drawVoronoiEdges(t.scene, 0.003); }).empty());
}

TEST_F(OverlayTest, VoronoiVertexWithNonFiniteCentreDrawsNoEdge) {
    std::mt19937 random(8);
    TestScene t;
    t.addRandom(random, 10);
    VoronoiVertex* spoiled = t.scene.voronoi.rbegin()->second;
    int edgesOfSpoiled = 0;
    int allEdges = 0;
    for (const auto& entry : t.scene.voronoi) {
        for (int k = 0; k < 3; ++k) {
            const VoronoiVertex* n = entry.second->neighbors[k];
            if (n == nullptr) continue;
            ++allEdges;
            // Counts an edge when either end is the spoiled vertex, and adds 1 even if both are.
            // With three neighbours that point back to it, the vertex accounts for 3 outgoing and
            // 3 incoming segments, 6 in all.
            edgesOfSpoiled += entry.second == spoiled || n == spoiled;
        }
    }
    // Without an edge to lose, the final count would hold even if the bad centre were ignored.
    ASSERT_GT(edgesOfSpoiled, 0);
    const SceneBox box(viewSize, sceneExtent(t.scene), 1.0);
    // Only y is spoiled and x stays finite, so a check of x alone would let these edges through.
    spoiled->center[1] = std::numeric_limits<double>::quiet_NaN();
    box.apply();
    const auto drawn = captureFeedback([&] { drawVoronoiEdges(t.scene, 0.003); });
    EXPECT_EQ(drawn.size(), static_cast<std::size_t>(allEdges - edgesOfSpoiled));
}

}  // namespace
