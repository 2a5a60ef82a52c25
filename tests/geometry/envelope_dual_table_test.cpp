// The dual table against dualOf itself: every face of a growing hull must read the dual that
// dualOf gives it, bit for bit, while the table takes each click's new faces, drops the faces
// that left the hull and grows its hash.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "geometry/envelope/DualTable.h"
#include "geometry/envelope/UpperEnvelope.h"
#include "geometry/hull/ConvexHull.h"
#include "geometry/hull/HullFace.h"
#include "geometry/kernel/Face.h"
#include "geometry/kernel/LiftSurface.h"
#include "geometry/kernel/Vertex.h"

namespace {

constexpr LiftSurface steepOffCentre{2.5, 0.3, -0.2, 1.0};

Vertex* lift(double x, double y, const LiftSurface& s) {
    const double dx = x - s.centerX;
    const double dy = y - s.centerY;
    return new Vertex(new double[3]{x, y, s.slope * (dx * dx + dy * dy) + s.offset}, 3);
}

// Equal in every field, the point bit for bit.
::testing::AssertionResult sameDual(const Envelope::FaceDual& read,
                                    const Envelope::FaceDual& expected) {
    if (read.upper == expected.upper && read.exists == expected.exists && read.at == expected.at &&
        read.tolerance == expected.tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "read upper " << read.upper << " exists " << read.exists << " at (" << read.at[0]
           << ", " << read.at[1] << ", " << read.at[2] << ") tolerance " << read.tolerance
           << ", dualOf gives upper " << expected.upper << " exists " << expected.exists << " at ("
           << expected.at[0] << ", " << expected.at[1] << ", " << expected.at[2] << ") tolerance "
           << expected.tolerance;
}

struct PointFamily {
    const char* name;
    // The points in insertion order, from a seeded generator.
    std::vector<std::array<double, 2>> (*points)(std::mt19937&);
};

std::vector<std::array<double, 2>> uniformPoints(std::mt19937& random) {
    constexpr int count = 300;
    std::uniform_real_distribution<double> coordinate(-1.0, 1.0);
    std::vector<std::array<double, 2>> points;
    for (int i = 0; i < count; ++i) points.push_back({coordinate(random), coordinate(random)});
    return points;
}

// A square lattice in shuffled order: four cocircular points in every cell, whose two faces
// share one dual point.
std::vector<std::array<double, 2>> shuffledLattice(std::mt19937& random) {
    constexpr int side = 14;
    constexpr double step = 2.0 / side;
    std::vector<std::array<double, 2>> points;
    for (int i = 0; i < side; ++i) {
        for (int j = 0; j < side; ++j) points.push_back({-1.0 + i * step, -1.0 + j * step});
    }
    std::shuffle(points.begin(), points.end(), random);
    return points;
}

class DualTableFamilies : public ::testing::TestWithParam<PointFamily> {};

TEST_P(DualTableFamilies, EveryHullFaceReadsItsOwnDualAfterEveryInsertion) {
    constexpr unsigned seed = 20270103;
    SCOPED_TRACE(::testing::Message() << GetParam().name << ", seed " << seed);
    std::mt19937 random(seed);
    const std::vector<std::array<double, 2>> points = GetParam().points(random);

    ConvexHull hull;
    DualTable table;
    bool filled = false;
    std::size_t drops = 0;
    std::vector<const Geometry::HullFace*> newFaces;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const std::uint32_t firstNewFace = nextFaceId;
        hull.insert(lift(points[i][0], points[i][1], steepOffCentre));
        if (!hull.valid || hull.flat) continue;
        if (!filled) {
            table.fill(hull, steepOffCentre);
            filled = true;
        } else {
            newFaces.clear();
            for (auto it = hull.faceMap.lower_bound(firstNewFace); it != hull.faceMap.end(); ++it)
                newFaces.push_back(it->second);
            const std::size_t before = table.size();
            table.add(newFaces, hull);
            if (table.size() < before + newFaces.size()) ++drops;
        }
        // The entries of faces that left are dropped before they outnumber the live ones twice
        // over: the table stays in step with the hull, not with the clicks.
        ASSERT_LE(table.size(), 2 * hull.faceMap.size()) << "after point " << i;
        for (const auto& [id, f] : hull.faceMap) {
            ASSERT_TRUE(sameDual(table.of(f), Envelope::dualOf(f, steepOffCentre)))
                << "face " << id << " after point " << i;
        }
    }
    EXPECT_TRUE(filled);
    EXPECT_GT(drops, 0u) << "the session never dropped the entries of faces that left";
}

INSTANTIATE_TEST_SUITE_P(Families, DualTableFamilies,
                         ::testing::Values(PointFamily{"UniformPoints", uniformPoints},
                                           PointFamily{"ShuffledLattice", shuffledLattice}),
                         [](const ::testing::TestParamInfo<PointFamily>& info) {
                             return std::string(info.param.name);
                         });

TEST(DualTable, FaceOutsideTheTableIsWorkedOutAfresh) {
    ConvexHull hull;
    for (const auto& p : {std::array<double, 2>{-0.5, -0.4}, {0.6, -0.3}, {0.1, 0.7}, {0.0, 0.0}})
        hull.insert(lift(p[0], p[1], steepOffCentre));
    ASSERT_TRUE(hull.valid);
    DualTable table;
    table.fill(hull, steepOffCentre);
    // A face made after the fill, with an id the table has never seen.
    Vertex* a = lift(-0.9, 0.2, steepOffCentre);
    Vertex* b = lift(0.4, -0.8, steepOffCentre);
    Vertex* c = lift(0.7, 0.9, steepOffCentre);
    const Geometry::HullFace outside(a, b, c);
    EXPECT_TRUE(sameDual(table.of(&outside), Envelope::dualOf(&outside, steepOffCentre)));
    EXPECT_TRUE(table.of(&outside).exists);
    delete a;
    delete b;
    delete c;
}

}  // namespace
