#include "geometry/triangulation/DelaunayFace.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <set>
#include <vector>

#include "geometry/kernel/Vertex.h"

namespace {

using Geometry::DelaunayFace;
using Point = std::array<double, 3>;

constexpr int permutations[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2},
                                    {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};

std::uint64_t bitsOf(double value) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The point of the three that comes first in the plane (smallest x, then smallest y).
std::array<double, 2> firstInPlane(const std::array<Point, 3>& points) {
    std::array<double, 2> first = {points[0][0], points[0][1]};
    for (const Point& p : points) {
        if (p[0] < first[0] || (p[0] == first[0] && p[1] < first[1])) first = {p[0], p[1]};
    }
    return first;
}

// Builds the triangle on the three points handed to the constructor in each of the six orders,
// and checks what the constructor promises for every order: the stored cycle starts at the
// corner first in the plane. For a proper triangle the stored corners are then one and the same
// sequence (counterclockwise from that corner), whatever order they were given in.
template <typename Check>
void forEveryCornerOrder(const std::array<Point, 3>& points, Check check) {
    const std::array<double, 2> expectedFirst = firstInPlane(points);
    for (const auto& permutation : permutations) {
        SCOPED_TRACE(testing::Message() << "corners given in the order " << permutation[0]
                                        << permutation[1] << permutation[2]);
        std::vector<std::unique_ptr<Vertex>> corners;
        for (int k : permutation) {
            corners.push_back(
                std::make_unique<Vertex>(new double[2]{points[k][0], points[k][1]}, 2));
        }
        DelaunayFace face(corners[0].get(), corners[1].get(), corners[2].get());
        EXPECT_EQ(face.vertices[0]->x(), expectedFirst[0]);
        EXPECT_EQ(face.vertices[0]->y(), expectedFirst[1]);
        check(face);
    }
}

struct CircleCase {
    const char* name;
    std::array<Point, 3> points;
    double centerX;
    double centerY;
    double radius;
};

class DelaunayFaceCircle : public testing::TestWithParam<CircleCase> {};

// The centre comes from the ordered corners, relative to the first: the same three corners give
// the same bits in whatever order they are handed over.
TEST_P(DelaunayFaceCircle, IsTheCircumcircleWhateverCornerComesFirst) {
    const CircleCase& c = GetParam();
    std::set<std::array<std::uint64_t, 3>> circleBits;
    std::set<std::array<double, 6>> storedCorners;
    forEveryCornerOrder(c.points, [&](const DelaunayFace& face) {
        EXPECT_FALSE(face.isOuter);
        EXPECT_FALSE(face.isFlat());
        const Vertex* const* v = face.vertices;
        EXPECT_EQ(Geometry::exactOrientation(v[0], v[1], v[2]), 1)
            << "corners are not counterclockwise";
        EXPECT_NEAR(face.centerX, c.centerX, 1e-12);
        EXPECT_NEAR(face.centerY, c.centerY, 1e-12);
        EXPECT_NEAR(face.radius, c.radius, 1e-12);
        // Equidistant from the three corners up to the rounding of the computation.
        for (int k = 0; k < 3; ++k) {
            const double distance = std::hypot(v[k]->x() - face.centerX, v[k]->y() - face.centerY);
            EXPECT_NEAR(distance, face.radius,
                        16 * std::numeric_limits<double>::epsilon() * face.radius)
                << "corner " << k;
        }
        circleBits.insert({bitsOf(face.centerX), bitsOf(face.centerY), bitsOf(face.radius)});
        storedCorners.insert({v[0]->x(), v[0]->y(), v[1]->x(), v[1]->y(), v[2]->x(), v[2]->y()});
    });
    EXPECT_EQ(storedCorners.size(), 1u) << "the stored cycle depends on the order given";
    EXPECT_EQ(circleBits.size(), 1u) << "the circle depends on the order the corners came in";
}

INSTANTIATE_TEST_SUITE_P(
    Triangles, DelaunayFaceCircle,
    testing::Values(
        CircleCase{
            "unitRightTriangle", {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}}, 0.5, 0.5, std::sqrt(0.5)},
        CircleCase{"isoscelesOnTheAxis", {{{0, 0, 0}, {2, 0, 0}, {1, 1, 0}}}, 1.0, 0.0, 1.0},
        CircleCase{"superTriangle",
                   {{{1000, 1000, 0}, {-1000, 1000, 0}, {0, -1000, 0}}},
                   0.0,
                   250.0,
                   1250.0},
        CircleCase{"general", {{{-1, -1, 0}, {3, 1, 0}, {0, 2, 0}}}, 1.0, 0.0, std::sqrt(5.0)},
        // Click positions whose centre is not a double: equal bits come from the order alone.
        CircleCase{"clickPositions",
                   {{{-0.3675, 0.12, 0}, {0.415, -0.2825, 0}, {0.0575, 0.6925, 0}}},
                   0.15582113794461214,
                   0.1755094172463578,
                   0.5262568848221123}),
    [](const testing::TestParamInfo<CircleCase>& info) { return info.param.name; });

// Corners on one line: the exact sign gives no turn, so the corners keep the cycle they were
// given in (turned to start at the corner first in the plane), and circumcentre() divides by a
// zero cross product. Where the numerator is not zero the centre is infinite, its sign following
// the cycle; where it is zero (the coordinate along which the line does not move) it is
// not-a-number, and so is the radius computed from it.
enum class Value { infinite, notANumber };

struct CollinearCase {
    const char* name;
    std::array<Point, 3> points;
    Value centerX;
    Value centerY;
    Value radius;
};

bool is(Value kind, double value) {
    return kind == Value::infinite ? std::isinf(value) : std::isnan(value);
}

class CollinearCorners : public testing::TestWithParam<CollinearCase> {};

TEST_P(CollinearCorners, GiveACircleThatIsNotFinite) {
    const CollinearCase& c = GetParam();
    forEveryCornerOrder(c.points, [&](const DelaunayFace& face) {
        EXPECT_TRUE(face.isFlat());
        EXPECT_TRUE(is(c.centerX, face.centerX)) << face.centerX;
        EXPECT_TRUE(is(c.centerY, face.centerY)) << face.centerY;
        EXPECT_TRUE(is(c.radius, face.radius)) << face.radius;
    });
}

INSTANTIATE_TEST_SUITE_P(Lines, CollinearCorners,
                         testing::Values(CollinearCase{"diagonalGivesInfiniteValues",
                                                       {{{0, 0, 0}, {1, 1, 0}, {2, 2, 0}}},
                                                       Value::infinite,
                                                       Value::infinite,
                                                       Value::infinite},
                                         CollinearCase{"horizontalGivesNotANumberInX",
                                                       {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}},
                                                       Value::notANumber,
                                                       Value::infinite,
                                                       Value::notANumber},
                                         CollinearCase{"verticalGivesNotANumberInY",
                                                       {{{0, 0, 0}, {0, 1, 0}, {0, 2, 0}}},
                                                       Value::infinite,
                                                       Value::notANumber,
                                                       Value::notANumber}),
                         [](const testing::TestParamInfo<CollinearCase>& info) {
                             return info.param.name;
                         });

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

// Containment is exact: a point on an edge or at a corner is inside, one a unit in the last
// place beyond an edge's line is outside, and so is a point on an edge's line past its end.
INSTANTIATE_TEST_SUITE_P(
    Points, DelaunayFaceContains,
    testing::Values(
        ContainsCase{"cornerOrigin", 0, 0, true}, ContainsCase{"cornerRight", 1, 0, true},
        ContainsCase{"cornerTop", 0, 1, true}, ContainsCase{"midpointBottom", 0.5, 0, true},
        ContainsCase{"midpointLeft", 0, 0.5, true},
        ContainsCase{"midpointHypotenuse", 0.5, 0.5, true},
        ContainsCase{"onHypotenuseNearTheTop", 0.125, 0.875, true},
        ContainsCase{"inside", 0.25, 0.25, true},
        ContainsCase{"oneUnitInsideTheHypotenuse", 0.5, std::nextafter(0.5, 0.0), true},
        ContainsCase{"oneUnitBeyondTheHypotenuse", 0.5, std::nextafter(0.5, 1.0), false},
        ContainsCase{"smallestStepBelowTheBottom", 0.5, -std::numeric_limits<double>::denorm_min(),
                     false},
        ContainsCase{"tenMillionthBelowTheBottom", 0.5, -1e-7, false},
        ContainsCase{"tenMillionthLeftOfTheLeftEdge", -1e-7, 0.5, false},
        ContainsCase{"tenMillionthBeyondTheHypotenuse", 0.5 + 1e-7, 0.5 + 1e-7, false},
        ContainsCase{"wellBelowTheBottom", 0.5, -0.01, false},
        ContainsCase{"leftOfTheLeftEdge", -2e-6, 0.5, false},
        ContainsCase{"beyondHypotenuse", 0.5 + 1e-6, 0.5 + 1e-6, false},
        ContainsCase{"onBottomLineBeyondCorner", 2, 0, false},
        ContainsCase{"onHypotenuseLinePastItsEnd", 1.5, -0.5, false},
        ContainsCase{"onLeftLinePastItsEnd", 0, -0.25, false}, ContainsCase{"far", 5, 5, false}),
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
