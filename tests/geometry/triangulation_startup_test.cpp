// Runs in a binary of its own, so that no vertex or face exists before the triangulation is
// built: the ids are those the program sees at start.

#include <gtest/gtest.h>

#include <vector>

#include "geometry/triangulation/DelaunayTriangulation.h"
#include "geometry/kernel/Numeric.h"

namespace {

TEST(TriangulationAtProcessStart, TakesTheFirstIdsAndTheFirstPointSplitsIntoTwoThreeFour) {
    // Both counters are shared by the whole process, so one face or vertex made earlier would
    // shift every id expected below.
    ASSERT_EQ(nextFaceId, 0u) << "a face was created before this test";
    ASSERT_EQ(nextVertexId, 0u) << "a vertex was created before this test";
    DelaunayTriangulation t;

    // The outer face takes id 0 before the super-triangle takes 1, which leaves 2 as the next face
    // id.
    EXPECT_EQ(t.outerFace->id, 0u);
    EXPECT_TRUE(t.outerFace->isOuter);
    ASSERT_EQ(t.faceMap.size(), 1u);
    const Geometry::DelaunayFace* superFace = t.faceMap.begin()->second;
    EXPECT_EQ(superFace->id, 1u);
    const double expected[3][2] = {{1000, 1000}, {-1000, 1000}, {0, -1000}};
    std::uint32_t id = 0;
    for (const auto& entry : t.vertexMap) {
        EXPECT_EQ(entry.first, id);
        EXPECT_EQ(entry.second->x(), expected[id][0]);
        EXPECT_EQ(entry.second->y(), expected[id][1]);
        EXPECT_TRUE(entry.second->isSuper);
        ++id;
    }
    EXPECT_EQ(id, 3u);
    const Vertex* const* c = superFace->vertices;
    // Twice the signed area, positive only for counterclockwise corners whichever comes first:
    // here 2000 * 2000 = 4000000.
    EXPECT_GT((c[1]->x() - c[0]->x()) * (c[2]->y() - c[0]->y()) -
                  (c[1]->y() - c[0]->y()) * (c[2]->x() - c[0]->x()),
              0.0);
    EXPECT_DOUBLE_EQ(superFace->centerX, 0.0);
    // The centre is equally far from all corners: 1250 down to (0, -1000), and sqrt(1000² + 750²)
    // = 1250 to (1000, 1000).
    EXPECT_DOUBLE_EQ(superFace->centerY, 250.0);
    EXPECT_DOUBLE_EQ(superFace->radius, 1250.0);

    Vertex* first = new Vertex(new double[2]{-0.25, 0.5}, 2);
    EXPECT_EQ(first->id, 3u);
    ASSERT_TRUE(t.insert(first));
    std::vector<std::uint32_t> keys;
    for (const auto& entry : t.faceMap) keys.push_back(entry.first);
    // Face 1 is gone, replaced by its three pieces.
    EXPECT_EQ(keys, (std::vector<std::uint32_t>{2, 3, 4}));
    EXPECT_EQ(nextFaceId, 5u);  // no flip
    ASSERT_EQ(first->oppositeFaces.size(), 3u);
    // Each piece keeps one super-triangle edge opposite the new vertex, with only the outer face
    // beyond it.
    for (const auto& entry : first->oppositeFaces) EXPECT_EQ(entry.second, t.outerFace);
}

}  // namespace
