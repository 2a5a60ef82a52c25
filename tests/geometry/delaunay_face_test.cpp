#include "geometry/DelaunayFace.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>
#include <vector>

#include "geometry/Vertex.h"
#include "tests/geometry/AddressOrderedVertices.h"

namespace {

using Geometry::DelaunayFace;
using Point = std::array<double, 3>;

constexpr int permutations[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2},
                                    {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};

// Builds the triangle on the three points for each of the six ways of handing them to
// address-ordered records, so that every corner gets to be the first stored one.
template <typename Check>
void forEveryCornerOrder(const std::array<Point, 3>& points, Check check) {
    std::set<std::array<double, 2>> firstCorners;
    for (const auto& permutation : permutations) {
        SCOPED_TRACE(testing::Message() << "records hold points " << permutation[0]
                                        << permutation[1] << permutation[2]);
        AddressOrderedVertices vertices(
            {points[permutation[0]], points[permutation[1]], points[permutation[2]]}, 2);
        DelaunayFace face(vertices[0], vertices[1], vertices[2]);
        firstCorners.insert({face.vertices[0]->x(), face.vertices[0]->y()});
        check(face);
    }
    EXPECT_EQ(firstCorners.size(), 3u) << "not every corner came first";
}

struct CircleCase {
    const char* name;
    std::array<Point, 3> points;
    double centerX;
    double centerY;
    double radius;
};

class DelaunayFaceCircle : public testing::TestWithParam<CircleCase> {};

TEST_P(DelaunayFaceCircle, IsTheCircumcircleWhateverCornerComesFirst) {
    const CircleCase& c = GetParam();
    forEveryCornerOrder(c.points, [&](const DelaunayFace& face) {
        EXPECT_FALSE(face.isOuter);
        const Vertex* const* v = face.vertices;
        EXPECT_GT((v[1]->x() - v[0]->x()) * (v[2]->y() - v[0]->y()) -
                      (v[1]->y() - v[0]->y()) * (v[2]->x() - v[0]->x()),
                  0.0)
            << "corners are not counterclockwise";
        EXPECT_NEAR(face.centerX, c.centerX, 1e-12);
        EXPECT_NEAR(face.centerY, c.centerY, 1e-12);
        EXPECT_NEAR(face.radius, c.radius, 1e-12);
    });
}

INSTANTIATE_TEST_SUITE_P(
    Triangles, DelaunayFaceCircle,
    testing::Values(
        // One horizontal edge: the vertical-bisector fall-back is taken for some orders.
        CircleCase{
            "unitRightTriangle", {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}}, 0.5, 0.5, std::sqrt(0.5)},
        CircleCase{"isoscelesOnTheAxis", {{{0, 0, 0}, {2, 0, 0}, {1, 1, 0}}}, 1.0, 0.0, 1.0},
        CircleCase{"superTriangle",
                   {{{1000, 1000, 0}, {-1000, 1000, 0}, {0, -1000, 0}}},
                   0.0,
                   250.0,
                   1250.0},
        CircleCase{"general", {{{-1, -1, 0}, {3, 1, 0}, {0, 2, 0}}}, 1.0, 0.0, std::sqrt(5.0)}),
    [](const testing::TestParamInfo<CircleCase>& info) { return info.param.name; });

TEST(DelaunayFaceCircle, CollinearCornersGiveInfiniteValues) {
    forEveryCornerOrder({{{0, 0, 0}, {1, 1, 0}, {2, 2, 0}}}, [](const DelaunayFace& face) {
        EXPECT_TRUE(std::isinf(face.centerX)) << face.centerX;
        EXPECT_TRUE(std::isinf(face.centerY)) << face.centerY;
        EXPECT_TRUE(std::isinf(face.radius)) << face.radius;
    });
}

TEST(DelaunayFaceCircle, CornersOnOneHorizontalLineGiveNotANumber) {
    forEveryCornerOrder({{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}}, [](const DelaunayFace& face) {
        EXPECT_TRUE(std::isnan(face.centerX)) << face.centerX;
        EXPECT_TRUE(std::isnan(face.centerY)) << face.centerY;
        EXPECT_TRUE(std::isnan(face.radius)) << face.radius;
    });
}

TEST(DelaunayFaceOuter, NullCornersMakeTheSentinel) {
    const std::uint32_t idBefore = nextFaceId;
    DelaunayFace outer(nullptr, nullptr, nullptr);
    EXPECT_TRUE(outer.isOuter);
    EXPECT_EQ(outer.id, idBefore);
    EXPECT_EQ(outer.vertexCount, 3);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(outer.vertices[k], nullptr);
}

struct ContainsCase {
    const char* name;
    double x;
    double y;
    bool contained;
};

class DelaunayFaceContains : public testing::TestWithParam<ContainsCase> {};

TEST_P(DelaunayFaceContains, OfTheUnitRightTriangle) {
    const ContainsCase& c = GetParam();
    Vertex probe(new double[2]{c.x, c.y}, 2);
    forEveryCornerOrder({{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}}, [&](const DelaunayFace& face) {
        EXPECT_EQ(face.contains(&probe), c.contained);
    });
}

INSTANTIATE_TEST_SUITE_P(
    Points, DelaunayFaceContains,
    testing::Values(ContainsCase{"cornerOrigin", 0, 0, true},
                    ContainsCase{"cornerRight", 1, 0, true}, ContainsCase{"cornerTop", 0, 1, true},
                    ContainsCase{"midpointBottom", 0.5, 0, true},
                    ContainsCase{"midpointLeft", 0, 0.5, true},
                    ContainsCase{"midpointHypotenuse", 0.5, 0.5, true},
                    ContainsCase{"inside", 0.25, 0.25, true},
                    // The value of an edge test is the edge length times the distance: the
                    // bottom and left edges have length 1, the hypotenuse test gives 2 * 1e-7.
                    ContainsCase{"belowWithinTolerance", 0.5, -1e-7, true},
                    ContainsCase{"leftWithinTolerance", -1e-7, 0.5, true},
                    ContainsCase{"beyondHypotenuseWithinTolerance", 0.5 + 1e-7, 0.5 + 1e-7, true},
                    ContainsCase{"belowBeyondTolerance", 0.5, -0.01, false},
                    ContainsCase{"leftBeyondTolerance", -2e-6, 0.5, false},
                    ContainsCase{"beyondHypotenuse", 0.5 + 1e-6, 0.5 + 1e-6, false},
                    // On the supporting line of an edge but outside the triangle.
                    ContainsCase{"onBottomLineBeyondCorner", 2, 0, false},
                    ContainsCase{"far", 5, 5, false}),
    [](const testing::TestParamInfo<ContainsCase>& info) { return info.param.name; });

// Vertex::oppositeVertex on a corner w of F, with w's oppositeFaces entry for F set by hand.
TEST(OppositeVertex, IsTheFarCornerOfTheNeighbourOrNull) {
    Vertex a(new double[2]{0, 0}, 2);
    Vertex b(new double[2]{1, 0}, 2);
    Vertex c(new double[2]{0, 1}, 2);
    Vertex d(new double[2]{1, 1}, 2);
    Vertex onEdge(new double[2]{0.5, 0.5}, 2);  // on b-c, F's edge opposite a
    DelaunayFace face(&a, &b, &c);
    DelaunayFace neighbour(&b, &d, &c);
    DelaunayFace flatNeighbour(&b, &onEdge, &c);
    DelaunayFace outer(nullptr, nullptr, nullptr);

    a.oppositeFaces[face.id] = &neighbour;
    EXPECT_EQ(a.oppositeVertex(&face), &d);
    // Every corner of a flat neighbour lies on F's boundary; its far corner is still the one
    // that is not a corner of F.
    a.oppositeFaces[face.id] = &flatNeighbour;
    EXPECT_EQ(a.oppositeVertex(&face), &onEdge);
    a.oppositeFaces[face.id] = &outer;
    EXPECT_EQ(a.oppositeVertex(&face), nullptr);
}

}  // namespace
