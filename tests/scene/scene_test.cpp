/*
 * Drives a Scene through clicks, paraboloid changes, relifts and resets, and pins exact results:
 * ids, orders, sizes and object identity. A click goes through placePoint, which returns the plane
 * vertex's id, and the lifted vertex takes the id after it. A paraboloid change reaches the hull
 * and envelope only when relift is called, so the tests change first and relift next. The id
 * counters are global and run on from test to test, so expected ids are measured from a counter
 * value read just before the step under test.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "geometry/hull/HullFace.h"
#include "geometry/kernel/Vertex.h"
#include "scene/Scene.h"
#include "tests/support/SceneChecks.h"

namespace {

constexpr double slopeStep = 0.1;
constexpr double centerStep = 0.25;

// Five points in general position, in placement order P1..P5.
const std::pair<double, double> fivePoints[] = {
    {-0.6, -0.4}, {0.7, -0.3}, {0.1, 0.8}, {-0.2, 0.1}, {0.45, 0.35}};

// Ids are handed out in increasing order, so walking the map by id gives the order in which the
// hull received its points. Only x and y are kept, because z changes with the paraboloid.
std::vector<std::pair<double, double>> liftedXYInIdOrder(const ConvexHull& hull) {
    std::vector<std::pair<double, double>> xy;
    for (const auto& entry : hull.vertexMap) xy.emplace_back(entry.second->x(), entry.second->y());
    return xy;
}

// Comparing ids rather than face pointers also notices a face that was deleted and rebuilt at the
// same address, since the new one would carry a newer id.
std::set<std::uint32_t> keysOf(const DelaunayFaceMap& map) {
    std::set<std::uint32_t> keys;
    for (const auto& entry : map) keys.insert(entry.first);
    return keys;
}

// The point list must stay declared before the scene: members are constructed in declaration order
// and destroyed in reverse, so the list the scene points to exists for the scene's whole life.
class SceneTest : public testing::Test {
  protected:
    void placeFive() {
        for (const auto& [x, y] : fivePoints) placePoint(points, scene, x, y);
    }

    PointList points;
    Scene scene{points};
};

TEST(SceneConstruction, StartsWithTheSuperTriangleAndTakesNoFurtherIds) {
    // Read before the scene exists, because constructing it already takes ids.
    const std::uint32_t firstVertexId = nextVertexId;
    PointList points;
    const Scene scene(points);
    EXPECT_EQ(scene.points, &points);
    EXPECT_TRUE(scene.voronoi.empty());
    EXPECT_TRUE(scene.envelope.empty());
    EXPECT_TRUE(scene.hull->vertexMap.empty());
    EXPECT_TRUE(scene.hull->faceMap.empty());
    EXPECT_FALSE(scene.hull->valid);
    ASSERT_EQ(scene.triangulation->faceMap.size(), 1u);
    // The super corners take the scene's first three ids; hull and paraboloid take none.
    std::vector<std::uint32_t> superIds;
    for (const auto& entry : scene.triangulation->vertexMap) {
        // The map is walked in ascending id order, so the collected ids can be compared with a
        // consecutive run.
        EXPECT_TRUE(entry.second->isSuper);
        superIds.push_back(entry.first);
    }
    EXPECT_EQ(superIds,
              (std::vector<std::uint32_t>{firstVertexId, firstVertexId + 1, firstVertexId + 2}));
    EXPECT_EQ(nextVertexId, firstVertexId + 3);
    EXPECT_EQ(scene.paraboloid->slope, 1.0);
    EXPECT_EQ(scene.paraboloid->centerX, 0.0);
    EXPECT_EQ(scene.paraboloid->centerY, 0.0);
    EXPECT_EQ(scene.paraboloid->offset, 1.0);
    EXPECT_TRUE(checkScene(scene));
}

TEST_F(SceneTest, EachPointIsLiftedRightAfterItsPlaneVertex) {
    for (const auto& [x, y] : fivePoints) {
        SCOPED_TRACE(testing::Message() << "point (" << x << ", " << y << ")");
        const std::uint32_t planeId = placePoint(points, scene, x, y);
        ASSERT_EQ(scene.triangulation->vertexMap.count(planeId), 1u);
        // The newest lifted vertex is the last of the hull's vertexMap.
        const Vertex* lifted = scene.hull->vertexMap.rbegin()->second;
        // Exactly one more, not merely greater: nothing else may take a vertex id between the
        // plane vertex and its lift. If the plane vertex gets 10, the lift gets 11 and the next
        // click's plane vertex 12.
        EXPECT_EQ(lifted->id, planeId + 1);
        EXPECT_EQ(lifted->coordCount, 3);
        EXPECT_FALSE(lifted->isSuper);
        EXPECT_EQ(lifted->x(), x);
        EXPECT_EQ(lifted->y(), y);
        // Exact comparison works because the lift and the test obtain the height from the same
        // heightAt computation.
        EXPECT_EQ(lifted->z(), scene.paraboloid->heightAt(x, y));
        EXPECT_EQ(scene.voronoi.size(), scene.triangulation->faceMap.size());
        EXPECT_TRUE(checkScene(scene));
    }
    EXPECT_TRUE(scene.hull->valid);
    // A paraboloid is strictly convex, so every lifted point is a hull corner, and each of the
    // five has its own envelope face.
    EXPECT_EQ(scene.envelope.size(), 5u);
}

TEST_F(SceneTest, HullReceivesPointsInPlacementOrderAndNewestFirstAfterRelift) {
    placeFive();
    const std::vector<std::pair<double, double>> placementOrder(std::begin(fivePoints),
                                                                std::end(fivePoints));
    EXPECT_EQ(liftedXYInIdOrder(*scene.hull), placementOrder);
    scene.relift();
    // The reversed copy is the expected order because relift inserts the latest click first, while
    // the ids it hands out still ascend.
    const std::vector<std::pair<double, double>> newestFirst(placementOrder.rbegin(),
                                                             placementOrder.rend());
    EXPECT_EQ(liftedXYInIdOrder(*scene.hull), newestFirst);
    EXPECT_TRUE(checkScene(scene));
}

TEST_F(SceneTest, ReliftRebuildsTheSameHullObjectWithNewerIds) {
    placeFive();
    scene.paraboloid->changeSlope(5 * slopeStep);
    // The slope is now 1.5 and the apex is at (1.5, 0), which is 0.5 right of the square. The
    // offset therefore drops to 1 - 1.5 * 0.5 * 0.5 = 0.625, so slope, centre and offset all
    // differ from the first lift.
    scene.paraboloid->moveCenter(6 * centerStep, 0.0);
    const ConvexHull* hullBefore = scene.hull;
    // The next id to be handed out; a vertex made by the relift has this id or a higher one.
    const std::uint32_t firstFreeId = nextVertexId;
    scene.relift();
    EXPECT_EQ(scene.hull, hullBefore);
    ASSERT_EQ(scene.hull->vertexMap.size(), 5u);
    for (const auto& [id, lifted] : scene.hull->vertexMap) {
        EXPECT_GE(id, firstFreeId) << "lifted vertex kept an old id";
        EXPECT_EQ(lifted->z(), scene.paraboloid->heightAt(lifted->x(), lifted->y()));
    }
    EXPECT_TRUE(checkScene(scene));
}

TEST_F(SceneTest, ReliftLeavesThePlaneSideUntouched) {
    placeFive();
    const DelaunayTriangulation* triangulationBefore = scene.triangulation;
    const std::set<std::uint32_t> facesBefore = keysOf(scene.triangulation->faceMap);
    const auto voronoiBefore = scene.voronoi;  // the same records, by pointer
    // The map copy holds only pointers, so it cannot show a change inside a record. The neighbor
    // links are therefore copied out separately.
    std::vector<std::vector<const VoronoiVertex*>> neighborsBefore;
    for (const auto& entry : scene.voronoi) {
        neighborsBefore.push_back(std::vector<const VoronoiVertex*>(
            entry.second->neighbors, entry.second->neighbors + VoronoiVertex::neighborCount));
    }
    scene.paraboloid->moveCenter(-centerStep, 2 * centerStep);
    scene.relift();
    EXPECT_EQ(scene.triangulation, triangulationBefore);
    EXPECT_EQ(keysOf(scene.triangulation->faceMap), facesBefore);
    EXPECT_EQ(scene.voronoi, voronoiBefore);
    // Both walks go through the map in key order, so the running index pairs each record with its
    // own earlier links.
    std::size_t i = 0;
    for (const auto& entry : scene.voronoi) {
        EXPECT_EQ(
            std::vector<const VoronoiVertex*>(
                entry.second->neighbors, entry.second->neighbors + VoronoiVertex::neighborCount),
            neighborsBefore[i++]);
    }
}

TEST_F(SceneTest, ReliftOfNoPointsLeavesAnEmptyHullAndNoEnvelope) {
    scene.paraboloid->changeSlope(slopeStep);
    scene.relift();
    EXPECT_FALSE(scene.hull->valid);
    EXPECT_TRUE(scene.hull->vertexMap.empty());
    EXPECT_TRUE(scene.hull->faceMap.empty());
    EXPECT_TRUE(scene.envelope.empty());
    EXPECT_TRUE(checkScene(scene));
}

TEST_F(SceneTest, ReliftOfFewerThanFourPointsGivesNoFaces) {
    for (int count = 1; count <= 3; ++count) {
        placePoint(points, scene, fivePoints[count - 1].first, fivePoints[count - 1].second);
        // Relifting in every round means the next point is added to a hull that a relift has just
        // rebuilt, not only to one grown by clicks.
        scene.relift();
        EXPECT_FALSE(scene.hull->valid) << count << " points";
        EXPECT_EQ(scene.hull->vertexMap.size(), static_cast<std::size_t>(count));
        EXPECT_TRUE(scene.envelope.empty());
    }
}

TEST_F(SceneTest, ResetAfterChangesStartsOverWithCountersContinuing) {
    placeFive();
    scene.paraboloid->changeSlope(3 * slopeStep);
    // The slope is about 1.3 and the apex is at (0, -2), 1 below the square, so the offset is
    // about -0.3. Every paraboloid value the reset must restore is now away from its default.
    scene.paraboloid->moveCenter(0.0, -8 * centerStep);
    scene.relift();
    // Without an envelope here, finding it empty after the reset would prove nothing.
    ASSERT_FALSE(scene.envelope.empty());
    const std::uint32_t firstFreeVertexId = nextVertexId;
    const std::uint32_t firstFreeFaceId = nextFaceId;

    scene.reset();

    EXPECT_TRUE(points.empty());
    EXPECT_TRUE(scene.voronoi.empty());
    EXPECT_TRUE(scene.envelope.empty());
    EXPECT_TRUE(scene.hull->vertexMap.empty());
    EXPECT_TRUE(scene.hull->faceMap.empty());
    EXPECT_FALSE(scene.hull->valid);
    EXPECT_EQ(scene.paraboloid->slope, 1.0);
    EXPECT_EQ(scene.paraboloid->centerX, 0.0);
    EXPECT_EQ(scene.paraboloid->centerY, 0.0);
    EXPECT_EQ(scene.paraboloid->offset, 1.0);
    // A fresh super-triangle, numbered after everything handed out before.
    ASSERT_EQ(scene.triangulation->faceMap.size(), 1u);
    EXPECT_GE(scene.triangulation->faceMap.begin()->first, firstFreeFaceId);
    ASSERT_EQ(scene.triangulation->vertexMap.size(), 3u);
    // The three super corners must take consecutive ids from the first free one, so the reset
    // itself uses up exactly three. That is why the next click below gets firstFreeVertexId + 3.
    std::uint32_t expectedId = firstFreeVertexId;
    for (const auto& [id, corner] : scene.triangulation->vertexMap) {
        EXPECT_TRUE(corner->isSuper);
        EXPECT_EQ(id, expectedId++);
    }
    EXPECT_TRUE(checkScene(scene));

    // The scene works as new afterwards.
    const std::uint32_t planeId = placePoint(points, scene, 0.3, -0.2);
    EXPECT_EQ(planeId, firstFreeVertexId + 3);
    // One point inside the super-triangle splits it into three triangles, each with its own
    // Voronoi record.
    EXPECT_EQ(scene.voronoi.size(), 3u);
    EXPECT_EQ(scene.hull->vertexMap.begin()->first, planeId + 1);
    EXPECT_TRUE(checkScene(scene));
}

// A vertex that no triangle contains (far beyond the super-triangle, which a click can never
// reach) is released by the scene; the triangulation, diagram, hull and envelope stay as they
// were, and no further id is taken.
TEST_F(SceneTest, VertexOutsideTheSuperTriangleIsReleasedAndChangesNothing) {
    placeFive();
    const std::set<std::uint32_t> facesBefore = keysOf(scene.triangulation->faceMap);
    const auto voronoiBefore = scene.voronoi;
    const std::size_t liftedBefore = scene.hull->vertexMap.size();
    const std::list<Geometry::HullFace*> envelopeBefore = scene.envelope;

    Vertex* outside = new Vertex(new double[2]{5000.0, 5000.0}, 2);
    // Read after the vertex is constructed, so that an id taken by the construction does not count
    // against addPoint.
    const std::uint32_t idAfterOutside = nextVertexId;
    // The scene takes ownership and releases the vertex during this call, so the pointer must not
    // be used afterwards.
    scene.addPoint(outside);

    EXPECT_EQ(nextVertexId, idAfterOutside);
    EXPECT_EQ(keysOf(scene.triangulation->faceMap), facesBefore);
    // Three super corners and the five clicks; the rejected vertex is not among them.
    EXPECT_EQ(scene.triangulation->vertexMap.size(), 3u + 5u);
    EXPECT_EQ(scene.voronoi, voronoiBefore);
    EXPECT_EQ(scene.hull->vertexMap.size(), liftedBefore);
    // The lists hold pointers, so equality means the same face records in the same order, not just
    // faces of equal shape.
    EXPECT_EQ(scene.envelope, envelopeBefore);
    EXPECT_TRUE(checkScene(scene));
}

// Lifted ids against the plane ids: above the plane vertex of the same addition, and after a
// relift above every id handed out before it.
TEST_F(SceneTest, LiftedIdsAreAboveTheirPlaneVerticesAndGrowOnEveryRelift) {
    std::uint32_t lastPlaneId = 0;
    for (const auto& [x, y] : fivePoints) {
        lastPlaneId = placePoint(points, scene, x, y);
        // The last entry has the highest id, which belongs to the lift just made.
        EXPECT_GT(scene.hull->vertexMap.rbegin()->first, lastPlaneId);
    }
    for (int relift = 0; relift < 3; ++relift) {
        SCOPED_TRACE(testing::Message() << "relift " << relift);
        const std::uint32_t firstFreeId = nextVertexId;
        scene.paraboloid->changeSlope(slopeStep);
        scene.relift();
        ASSERT_EQ(scene.hull->vertexMap.size(), 5u);
        // The first entry has the lowest id, so this bound covers all five lifted vertices.
        EXPECT_GE(scene.hull->vertexMap.begin()->first, firstFreeId);
        EXPECT_GT(scene.hull->vertexMap.begin()->first, lastPlaneId);
    }
}

}  // namespace

// The envelope list is public. A rebuild gives the faces it made back to its record pool, so it
// must cope with a face in the list that it did not make: here one with a plane corner (two
// coordinates) and a normal of three entries, which must be deleted, not taken for one of the
// pool's (AddressSanitizer reports a wrong release). Two relifts: the second releases the
// records the first made.
TEST_F(SceneTest, EnvelopeRebuildTakesOverAFaceMadeElsewhereInTheList) {
    placeFive();
    auto* foreign = new Geometry::HullFace();
    foreign->vertexCount = 2;
    // The two corners differ in coordinate count on purpose, so a release that assumes one fixed
    // size for all corners does not fit this face.
    foreign->vertices = new Vertex* [2] {
        new Vertex(new double[2]{0.1, 0.2}, 2), new Vertex(new double[3]{0.3, 0.4, 0.5}, 3)
    };
    foreign->normal = new double[3]{0.0, 0.0, 1.0};
    // From here the list owns the face with its corners and normal; the test does not delete it.
    scene.envelope.push_back(foreign);

    for (int relift = 0; relift < 2; ++relift) {
        SCOPED_TRACE(::testing::Message() << "relift " << relift);
        scene.paraboloid->changeSlope(slopeStep);
        scene.relift();
        // A foreign face left in the list would make this six.
        EXPECT_EQ(scene.envelope.size(), 5u) << "one face per lifted point";
        EXPECT_TRUE(checkScene(scene));
    }
}
