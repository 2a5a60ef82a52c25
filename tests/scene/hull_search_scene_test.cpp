// The scene hands the hull what its search needs: a click passes the triangle the plane insert
// split, a relift passes every point at once. Both then find the faces a new point sees by
// search (the hull's audit counts it and compares each search with the scan).
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <random>
#include <string>

#include "geometry/hull/ConvexHull.h"
#include "scene/PointList.h"
#include "scene/Scene.h"
#include "tests/support/ClickFamilies.h"
#include "tests/support/ClickLattice.h"
#include "tests/support/HullChecker.h"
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

// Regular polygons on pixel circles, clicked where the pixels are (a click whose jitter is 0 in
// both coordinates lands there), with the apex far out: corners that round symmetrically lie on
// one circle, and their lifts are coplanar only up to the rounding of their heights. The hull
// must stay closed and convex after every click and after a relift.
struct FarApex {
    const char* name;
    double x, y;
};

void PrintTo(const FarApex& apex, std::ostream* os) { *os << apex.name; }

class PolygonClicksWithTheApexFarOut : public ::testing::TestWithParam<FarApex> {};

TEST_P(PolygonClicksWithTheApexFarOut, KeepTheHullClosed) {
    const ClickFamilies::ClickFamily& polygons = ClickFamilies::clickFamilies[4];
    for (int sequence = 0; sequence < polygons.sequences; ++sequence) {
        const unsigned seed = 7919u * static_cast<unsigned>(sequence + 1);
        SCOPED_TRACE(::testing::Message() << "sequence " << sequence << ", seed " << seed);
        std::mt19937 generator(seed);
        PointList points;
        Scene scene(points);
        scene.paraboloid->moveCenter(GetParam().x, GetParam().y);
        scene.relift();
        for (const ClickFamilies::Pixel& pixel : polygons.build(sequence, generator)) {
            const double x = 2.0 * pixel.first / ClickFamilies::windowPixels - 1.0;
            const double y = 1.0 - 2.0 * pixel.second / ClickFamilies::windowPixels;
            std::vector<std::pair<double, double>> placed;
            for (const InputPoint& p : points) placed.push_back({p.x, p.y});
            if (ClickLattice::nearPlaced(placed, x, y)) continue;
            placePoint(points, scene, x, y);
            if (scene.hull->valid && !scene.hull->flat) {
                ASSERT_TRUE(HullChecker::check(*scene.hull))
                    << "after " << points.size() << " clicks";
            }
        }
        scene.relift();
        if (scene.hull->valid && !scene.hull->flat) {
            ASSERT_TRUE(HullChecker::check(*scene.hull)) << "after the relift";
        }
    }
}

const FarApex farApexes[] = {
    {"EastSouth", 300.0, -250.0}, {"West", -400.0, 120.0}, {"FarCorner", 1000.0, 1000.0}};

INSTANTIATE_TEST_SUITE_P(Apexes, PolygonClicksWithTheApexFarOut, ::testing::ValuesIn(farApexes),
                         [](const ::testing::TestParamInfo<FarApex>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
