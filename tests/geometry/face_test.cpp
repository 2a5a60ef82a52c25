#include "geometry/kernel/Face.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "geometry/kernel/Vertex.h"
#include "tests/geometry/AddressOrderedVertices.h"

namespace {

using Coordinates = std::vector<std::array<double, 3>>;

constexpr double fromAbove[3] = {0.0, 0.0, 1.0};
constexpr double fromBelow[3] = {0.0, 0.0, -1.0};
// A view point in the plane z = 0 of the vertices: every orientation is flat.
constexpr double inThePlane[3] = {0.2, 0.3, 0.0};

struct OrderCase {
    const char* name;
    Coordinates coordinates;  // by set order
    const double* viewPoint;
    bool counterClockwise;
    std::vector<int> expected;  // set indices, in result order
};

class OrderCyclically : public testing::TestWithParam<OrderCase> {};

TEST_P(OrderCyclically, PlacesEachVertexOnceInTheExpectedOrder) {
    const OrderCase& c = GetParam();
    AddressOrderedVertices vertices(c.coordinates, 3);
    Vertex** result = Geometry::orderCyclically(vertices.asSet(), c.viewPoint, c.counterClockwise);
    std::vector<int> order;
    std::vector<int> seen(vertices.size(), 0);
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        const int index = vertices.indexOf(result[i]);
        ASSERT_GE(index, 0) << "entry " << i << " is not one of the vertices";
        ++seen[index];
        order.push_back(index);
    }
    for (std::size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], 1) << "vertex " << i;
    EXPECT_EQ(order, c.expected);
    delete[] result;
}

const Coordinates unitTriangle = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};          // turns left
const Coordinates unitTriangleMirrored = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}};  // turns right
const Coordinates unitSquare = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
const Coordinates squareThenCentre = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5, 0.5, 0}};
const Coordinates collinear = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}};
const Coordinates scattered = {{0, 0, 0}, {3, 1, 0}, {-2, 5, 0}, {1, -4, 0}, {6, 2, 0}};

INSTANTIATE_TEST_SUITE_P(
    Cases, OrderCyclically,
    testing::Values(
        OrderCase{"empty", {}, fromAbove, true, {}},
        OrderCase{"one", {{5, 5, 0}}, fromAbove, true, {0}},
        OrderCase{"twoFromAboveCounterclockwise", {{0, 0, 0}, {1, 0, 0}}, fromAbove, true, {0, 1}},
        OrderCase{"twoFromAboveClockwise", {{0, 0, 0}, {1, 0, 0}}, fromAbove, false, {0, 1}},
        OrderCase{"twoFromBelowCounterclockwise", {{1, 0, 0}, {0, 0, 0}}, fromBelow, true, {0, 1}},
        OrderCase{"twoFromBelowClockwise", {{1, 0, 0}, {0, 0, 0}}, fromBelow, false, {0, 1}},
        // first, second, third already turning the requested way: [third, first, second].
        OrderCase{"threeLeftTurnCounterclockwise", unitTriangle, fromAbove, true, {2, 0, 1}},
        OrderCase{"threeRightTurnClockwise", unitTriangleMirrored, fromAbove, false, {2, 0, 1}},
        // turning the other way: [first, third, second].
        OrderCase{"threeLeftTurnClockwise", unitTriangle, fromAbove, false, {0, 2, 1}},
        OrderCase{
            "threeRightTurnCounterclockwise", unitTriangleMirrored, fromAbove, true, {0, 2, 1}},
        // Seen from below, a left turn seen from above is a right turn.
        OrderCase{"threeFromBelowCounterclockwise", unitTriangle, fromBelow, true, {0, 2, 1}},
        OrderCase{"squareCounterclockwise", unitSquare, fromAbove, true, {2, 3, 0, 1}},
        OrderCase{"squareClockwise", unitSquare, fromAbove, false, {0, 3, 2, 1}},
        // The centre lies inside the polygon of the others: no gap qualifies, position 0.
        OrderCase{"insideGoesToPositionZero", squareThenCentre, fromAbove, true, {4, 2, 3, 0, 1}},
        // Every orientation flat: [last, ..., third, first, second].
        OrderCase{"allCollinear", collinear, fromAbove, true, {4, 3, 2, 0, 1}},
        OrderCase{"allCollinearClockwise", collinear, fromAbove, false, {4, 3, 2, 0, 1}},
        OrderCase{"viewPointInThePlane", scattered, inThePlane, true, {4, 3, 2, 0, 1}},
        OrderCase{"viewPointInThePlaneClockwise", scattered, inThePlane, false, {4, 3, 2, 0, 1}}),
    [](const testing::TestParamInfo<OrderCase>& info) { return info.param.name; });

// Twice the signed area in the plane, seen from above.
double signedArea2(const Vertex* a, const Vertex* b, const Vertex* c) {
    return (b->x() - a->x()) * (c->y() - a->y()) - (b->y() - a->y()) * (c->x() - a->x());
}

TEST(FaceInitialize, PlaneTriangleEndsCounterclockwiseWhateverTheSetOrder) {
    // Every assignment of the three positions to the address-ordered records.
    const std::array<std::array<double, 3>, 3> points = {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}};
    const int permutations[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2},
                                    {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    for (const auto& permutation : permutations) {
        SCOPED_TRACE(testing::Message()
                     << "permutation " << permutation[0] << permutation[1] << permutation[2]);
        AddressOrderedVertices vertices(
            {points[permutation[0]], points[permutation[1]], points[permutation[2]]}, 2);
        Geometry::Face face;
        face.vertices = new Vertex* [3] { vertices[2], vertices[0], vertices[1] };
        face.vertexCount = 3;
        const std::uint32_t idBefore = nextFaceId;
        face.initialize(nullptr, true);
        EXPECT_EQ(face.id, idBefore);
        EXPECT_EQ(nextFaceId, idBefore + 1);
        EXPECT_FALSE(face.isOuter);
        ASSERT_EQ(face.vertexCount, 3);
        EXPECT_GT(signedArea2(face.vertices[0], face.vertices[1], face.vertices[2]), 0.0);
    }
}

TEST(FaceInitialize, ClockwiseSeenFromTheViewPoint) {
    // A lifted triangle in the plane z = 1, seen from below: clockwise from there is
    // counterclockwise from above.
    AddressOrderedVertices vertices({{0, 0, 1}, {1, 0, 1}, {0, 1, 1}}, 3);
    Geometry::Face face;
    face.vertices = new Vertex* [3] { vertices[0], vertices[1], vertices[2] };
    face.vertexCount = 3;
    const double below[3] = {0.3, 0.3, 0.0};
    face.initialize(below, false);
    EXPECT_GT(signedArea2(face.vertices[0], face.vertices[1], face.vertices[2]), 0.0);
    EXPECT_EQ(Geometry::orientation(face.vertices[0], face.vertices[1], face.vertices[2], below),
              -1);
}

TEST(FaceInitialize, NullFirstCornerMakesAnOuterFaceThatStillTakesAnId) {
    Geometry::Face face;
    Vertex** corners = new Vertex* [3] { nullptr, nullptr, nullptr };
    face.vertices = corners;
    face.vertexCount = 3;
    const std::uint32_t idBefore = nextFaceId;
    face.initialize(nullptr, true);
    EXPECT_TRUE(face.isOuter);
    EXPECT_EQ(face.id, idBefore);
    EXPECT_EQ(nextFaceId, idBefore + 1);
    EXPECT_EQ(face.vertices, corners);  // the array is left as it was
    EXPECT_EQ(face.vertices[0], nullptr);
}

}  // namespace
