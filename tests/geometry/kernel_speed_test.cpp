// The kernel's orientation test and cyclic ordering against the general forms they stand in
// for: the orientation must decide as the sign of the general 4 x 4 determinant, and every
// ordering routine must give the corner order the pointer routine gives on the same input
// order, or faces could take other cycles.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <set>
#include <vector>

#include "geometry/kernel/Face.h"
#include "geometry/kernel/Numeric.h"
#include "geometry/kernel/Vertex.h"

namespace {

// The orientation of four space vertices decides by the general 4 x 4 determinant's value.
TEST(KernelOrientation, DecidesAsTheGeneralDeterminant) {
    const std::uint32_t seed = 21u;
    std::mt19937 rng(seed);
    // The small range is deliberate in effect: only 41 x 41 = 1681 positions exist, so repeated,
    // collinear and cocircular points turn up, whose determinants are zero or nearly so and whose
    // sign is hardest to keep.
    std::uniform_int_distribution<int> pixel(0, 40);
    for (int trial = 0; trial < 20000; ++trial) {
        std::vector<Vertex*> points;
        for (int k = 0; k < 3; ++k) {
            const double x = pixel(rng) / 3.0;
            const double y = pixel(rng) / 3.0;
            points.push_back(new Vertex(new double[3]{x, y, x * x + y * y}, 3));
        }
        const double qx = pixel(rng) / 3.0;
        const double qy = pixel(rng) / 3.0;
        const double q[3] = {qx, qy, qx * qx + qy * qy};
        // Row order must follow the argument order of the orientation call below, with q last,
        // since swapping two rows negates the determinant.
        const double rows[16] = {
            1.0, points[0]->x(), points[0]->y(), points[0]->z(),  //
            1.0, points[1]->x(), points[1]->y(), points[1]->z(),  //
            1.0, points[2]->x(), points[2]->y(), points[2]->z(),  //
            1.0, q[0],           q[1],           q[2],
        };
        const int expected = orientationSign(determinant(rows, 4));
        const int actual = Geometry::orientation(points[0], points[1], points[2], q);
        // Freed before the assertion, because a failing ASSERT_EQ returns from the test at once.
        for (Vertex* v : points) delete v;
        ASSERT_EQ(expected, actual) << "seed " << seed << ", trial " << trial;
    }
}

// How the vertices of a random ordering case are placed.
enum class Layout {
    circle,           // convex position, shuffled
    scattered,        // random, some inside the polygon of the others
    withSamePlace,    // convex position with copies at the place of some (followers)
    withExactCopies,  // convex position with copies of exactly the same coordinates: by id
    planeVertices,    // two coordinates, z = 0
};

struct OrderCase {
    const char* name;
    Layout layout;
    // Counts base positions, not vertices: withSamePlace adds a copy for every third one, so 9
    // yields 12 vertices (copies for k = 0, 3 and 6).
    int count;
    bool counterClockwise;
    std::uint32_t seed;
};

std::vector<Vertex*> makeVertices(const OrderCase& c, std::mt19937& rng) {
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::vector<Vertex*> made;
    for (int k = 0; k < c.count; ++k) {
        const double angle = 6.283185307179586 * k / c.count;
        double x = std::cos(angle) * 10.0;
        double y = std::sin(angle) * 10.0;
        if (c.layout == Layout::scattered) {
            x = unit(rng) * 10.0;
            y = unit(rng) * 10.0;
        }
        if (c.layout == Layout::planeVertices) {
            made.push_back(new Vertex(new double[2]{x, y}, 2));
        } else {
            made.push_back(new Vertex(new double[3]{x, y, 0.5 * x - 0.25 * y}, 3));
        }
        if (c.layout == Layout::withExactCopies && k % 3 == 0) {
            made.push_back(new Vertex(new double[3]{x, y, 0.5 * x - 0.25 * y}, 3));
        }
        if (c.layout == Layout::withSamePlace && k % 3 == 0) {
            // One unit in the last place away: a separately computed copy of the same point.
            made.push_back(
                new Vertex(new double[3]{std::nextafter(x, 100.0), y, 0.5 * x - 0.25 * y}, 3));
        }
    }
    std::shuffle(made.begin(), made.end(), rng);
    return made;
}

// The order a face takes its corners in before ordering them cyclically: by place (smallest x,
// then y), records at one place by id; never by address.
std::vector<Vertex*> inPlaneOrder(std::vector<Vertex*> vertices) {
    std::sort(vertices.begin(), vertices.end(), [](const Vertex* a, const Vertex* b) {
        if (a->x() != b->x()) return a->x() < b->x();
        if (a->y() != b->y()) return a->y() < b->y();
        return a->id < b->id;
    });
    return vertices;
}

class OrderCyclicallyTest : public ::testing::TestWithParam<OrderCase> {};

// The routine on a set takes the vertices in set order, the one on pointers in the order given;
// a face takes its corners in plane order whatever order it holds them in. Each must give
// what the pointer routine gives on that same order.
TEST_P(OrderCyclicallyTest, FastPathsGiveTheOrderOfTheirInput) {
    const OrderCase& c = GetParam();
    std::mt19937 rng(c.seed);
    const double viewPoints[2][3] = {{0.0, 0.0, 1.0}, {3.0, -2.0, 50.0}};
    for (int round = 0; round < 50; ++round) {
        const std::vector<Vertex*> made = makeVertices(c, rng);
        const int n = static_cast<int>(made.size());
        for (const double* viewPoint : viewPoints) {
            const std::set<Vertex*> vertexSet(made.begin(), made.end());
            Vertex** fromSet = Geometry::orderCyclically(vertexSet, viewPoint, c.counterClockwise);

            // The overload on pointers, given the set order.
            const std::vector<Vertex*> setOrder(vertexSet.begin(), vertexSet.end());
            std::vector<Vertex*> overload(static_cast<std::size_t>(n));
            Geometry::orderCyclically(setOrder.data(), n, viewPoint, c.counterClockwise,
                                      overload.data());

            // The overload given the plane order, and a face given its corners shuffled.
            const std::vector<Vertex*> planeOrder = inPlaneOrder(made);
            std::vector<Vertex*> byPlace(static_cast<std::size_t>(n));
            Geometry::orderCyclically(planeOrder.data(), n, viewPoint, c.counterClockwise,
                                      byPlace.data());
            Geometry::Face face;
            face.vertices = new Vertex*[n];
            std::copy(made.begin(), made.end(), face.vertices);
            face.vertexCount = n;
            face.initialize(viewPoint, c.counterClockwise);

            for (int k = 0; k < n; ++k) {
                const std::size_t at = static_cast<std::size_t>(k);
                ASSERT_EQ(fromSet[k], overload[at])
                    << c.name << ", seed " << c.seed << ", round " << round << ", position " << k;
                ASSERT_EQ(byPlace[at], face.vertices[k])
                    << c.name << ", seed " << c.seed << ", round " << round << ", position " << k;
            }
            delete[] fromSet;
        }
        for (Vertex* v : made) delete v;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kernel, OrderCyclicallyTest,
    ::testing::Values(OrderCase{"triangle", Layout::circle, 3, false, 31u},
                      OrderCase{"convex hexagon", Layout::circle, 6, true, 32u},
                      OrderCase{"scattered seven", Layout::scattered, 7, true, 33u},
                      OrderCase{"scattered twelve, clockwise", Layout::scattered, 12, false, 34u},
                      OrderCase{"same-place pairs", Layout::withSamePlace, 9, true, 35u},
                      OrderCase{"exact copies", Layout::withExactCopies, 9, false, 39u},
                      OrderCase{"plane vertices", Layout::planeVertices, 5, true, 36u},
                      // More corners than the stack buffer of a face holds.
                      OrderCase{"forty corners", Layout::circle, 40, true, 37u},
                      OrderCase{"forty scattered", Layout::scattered, 40, false, 38u}));

}  // namespace
