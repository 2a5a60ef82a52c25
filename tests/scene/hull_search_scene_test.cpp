// The scene hands the hull what its search needs: a click passes the triangle the plane insert
// split, a relift passes every point at once. Both then find the faces a new point sees by
// search (the hull's audit counts it and compares each search with the scan).
#include <gtest/gtest.h>

#include <random>

#include "geometry/ConvexHull.h"
#include "scene/PointList.h"
#include "scene/Scene.h"
#include "tests/support/SceneChecks.h"

namespace {

TEST(SceneHullSearch, ClicksAndReliftsSearchFromTheirSeeds) {
    ConvexHull::SearchAudit audit;
    ConvexHull::audit = &audit;
    PointList points;
    Scene scene(points);
    std::mt19937 random(71u);
    std::uniform_real_distribution<double> coordinate(-1.0, 1.0);
    constexpr int clicks = 60;
    constexpr int firstFaces = 4;  // the first four points make the first faces without a search
    for (int i = 0; i < clicks; ++i) {
        const std::size_t searchedBefore = audit.searched;
        placePoint(points, scene, coordinate(random), coordinate(random));
        if (i >= firstFaces) {
            EXPECT_EQ(audit.searched, searchedBefore + 1) << "click " << i;
        }
    }
    const std::size_t searchedBefore = audit.searched;
    scene.paraboloid->moveCenter(0.25, 0.0);
    scene.relift();
    EXPECT_EQ(audit.searched, searchedBefore + clicks - firstFaces) << "the relift";
    EXPECT_EQ(audit.scanned, 0u);
    EXPECT_EQ(audit.disagreed, 0u);
    EXPECT_TRUE(checkScene(scene));
    ConvexHull::audit = nullptr;
}

}  // namespace
