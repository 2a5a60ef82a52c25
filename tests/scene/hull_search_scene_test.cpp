// The scene hands the hull what its search needs: a click passes the triangle the plane insert
// split, and a relift that re-inserts passes every point at once. Both then find the faces a new
// point sees by search (the hull's audit counts it and compares each search with the scan). A
// relift of a hull that is the one hull of its points keeps its faces and inserts nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "geometry/hull/ConvexHull.h"
#include "scene/PointList.h"
#include "scene/Scene.h"
#include "tests/support/ClickFamilies.h"
#include "tests/support/ClickLattice.h"
#include "tests/support/HullChecker.h"
#include "tests/support/SceneChecks.h"

namespace {

constexpr int firstFaces = 4;  // the first four points make the first faces without a search

// Places the points, each click searched from its seed.
void clickAll(Scene& scene, PointList& points, const std::vector<std::pair<double, double>>& at,
              const ConvexHull::SearchAudit& audit) {
    for (std::size_t i = 0; i < at.size(); ++i) {
        const std::size_t searchedBefore = audit.searched;
        placePoint(points, scene, at[i].first, at[i].second);
        if (i >= firstFaces) {
            EXPECT_EQ(audit.searched, searchedBefore + 1) << "click " << i;
        }
    }
}

TEST(SceneHullSearch, ClicksSearchFromTheirSeedsAndARelitOneHullKeepsItsFaces) {
    ConvexHull::SearchAudit audit;
    PointList points;
    Scene scene(points);
    scene.hull->audit = &audit;
    std::mt19937 random(71u);
    std::uniform_real_distribution<double> coordinate(-1.0, 1.0);
    std::vector<std::pair<double, double>> at;
    for (int i = 0; i < 60; ++i) at.emplace_back(coordinate(random), coordinate(random));
    clickAll(scene, points, at, audit);
    const std::size_t searchedBefore = audit.searched;
    const auto faceIds = [&scene] {
        std::vector<std::uint32_t> ids;
        for (const auto& entry : scene.hull->faceMap) ids.push_back(entry.first);
        return ids;
    };
    const std::vector<std::uint32_t> before = faceIds();
    scene.paraboloid->moveCenter(0.25, 0.0);
    scene.relift();
    EXPECT_EQ(audit.searched, searchedBefore) << "the relift inserted points";
    EXPECT_EQ(faceIds(), before) << "the relift did not keep the faces";
    EXPECT_EQ(audit.scanned, 0u);
    EXPECT_EQ(audit.disagreed, 0u);
    EXPECT_TRUE(checkScene(scene));
}

TEST(SceneHullSearch, ReliftOfFourClicksOnABoundaryLineReinsertsSearchingEveryPoint) {
    ConvexHull::SearchAudit audit;
    PointList points;
    Scene scene(points);
    scene.hull->audit = &audit;
    // Four points on the line y = -0.5 below the others: their lifts stand in one vertical
    // facet, which the order of insertion cuts, so the relift inserts every point anew. Neither
    // the first four clicks nor the last four lie on one line, so no hull starts flat.
    std::vector<std::pair<double, double>> at = {{-0.75, -0.5}, {-0.25, -0.5}, {0.0, 0.5},
                                                 {0.25, -0.5},  {0.75, -0.5},  {-0.5, 0.25}};
    clickAll(scene, points, at, audit);
    const std::size_t searchedBefore = audit.searched;
    scene.paraboloid->changeSlope(0.5);
    scene.relift();
    EXPECT_EQ(audit.searched, searchedBefore + at.size() - firstFaces) << "the relift";
    EXPECT_EQ(audit.scanned, 0u);
    EXPECT_EQ(audit.disagreed, 0u);
    EXPECT_TRUE(checkScene(scene));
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
