// What the hull's fast insertion must keep: the faces it removes are exactly those a full scan
// of faceMap with ConvexHull::sees finds, in ascending id; the faces it keeps are untouched;
// and the centroid equals, bit for bit, the plain sum over vertexMap in ascending id divided
// by the count, whatever order the vertices arrive in.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "geometry/hull/ConvexHull.h"
#include "geometry/hull/HullFace.h"
#include "geometry/kernel/Vertex.h"
#include "tests/support/ClickLattice.h"
#include "tests/support/HullChecker.h"

namespace {

// How the vertices reach the hull.
enum class Arrival {
    ascending,       // each vertex made right before its insertion, as the scene does
    shuffled,        // all made first, inserted in random order: ids arrive out of order
    clearedHalfway,  // every other vertex inserted, clear(), then the rest
    collinearStart,  // the first points on one line: the lifts stay flat, then a rebuild
    latticeClicks,   // pixel positions, many ties in x or y
};

struct SpeedCase {
    const char* name;
    unsigned seed;
    int count;
    double slope;  // of z = slope (x^2 + y^2) + 1
    Arrival arrival;
};

const SpeedCase speedCases[] = {
    {"RandomAscending", 11u, 300, 1.0, Arrival::ascending},
    {"SteepAscending", 12u, 200, 40.0, Arrival::ascending},
    {"ShuffledIds", 13u, 200, 1.0, Arrival::shuffled},
    {"ClearedHalfway", 14u, 200, 1.0, Arrival::clearedHalfway},
    {"CollinearStart", 15u, 120, 1.0, Arrival::collinearStart},
    {"LatticeClicks", 16u, 200, 2.5, Arrival::latticeClicks},
};

// Named on failure by its name rather than its bytes.
void PrintTo(const SpeedCase& c, std::ostream* os) { *os << c.name; }

Vertex* lift(double x, double y, double slope) {
    return new Vertex(new double[3]{x, y, slope * (x * x + y * y) + 1.0}, 3);
}

// The plane points of a case, in insertion order.
std::vector<std::pair<double, double>> planePoints(const SpeedCase& c, std::mt19937& random) {
    std::uniform_real_distribution<double> coordinate(-1.0, 1.0);
    std::uniform_int_distribution<int> pixel(0, 399);
    std::vector<std::pair<double, double>> points;
    constexpr int collinearRun = 8;
    for (int i = 0; i < c.count; ++i) {
        if (c.arrival == Arrival::collinearStart && i < collinearRun) {
            points.emplace_back(-0.8 + 0.2 * i, 0.3);
        } else if (c.arrival == Arrival::latticeClicks) {
            points.emplace_back(ClickLattice::viewCoordinate(pixel(random), 0),
                                ClickLattice::viewCoordinate(pixel(random), 0));
        } else {
            points.emplace_back(coordinate(random), coordinate(random));
        }
    }
    // Lattice draws may repeat a pixel; a repeated point is no hull vertex.
    std::vector<std::pair<double, double>> distinct;
    for (const auto& p : points) {
        if (std::find(distinct.begin(), distinct.end(), p) == distinct.end()) distinct.push_back(p);
    }
    return distinct;
}

// Sum of x, y, z over vertexMap in ascending id from 0.0, divided by the count.
std::vector<double> plainCentroid(const ConvexHull& hull) {
    std::vector<double> sum(3, 0.0);
    for (const auto& entry : hull.vertexMap) {
        sum[0] += entry.second->x();
        sum[1] += entry.second->y();
        sum[2] += entry.second->z();
    }
    for (double& s : sum) s /= static_cast<double>(hull.vertexMap.size());
    return sum;
}

::testing::AssertionResult centroidIsPlainSum(const ConvexHull& hull) {
    double* fast = hull.centroid();
    const std::vector<double> plain = plainCentroid(hull);
    const bool same = std::memcmp(fast, plain.data(), 3 * sizeof(double)) == 0;
    char message[256];
    std::snprintf(message, sizeof message, "centroid (%a, %a, %a), plain sum (%a, %a, %a)", fast[0],
                  fast[1], fast[2], plain[0], plain[1], plain[2]);
    delete[] fast;
    if (same) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << message;
}

// A face as it stood before an insertion: its corners and the bits of its normal.
struct FaceRecord {
    const Geometry::HullFace* face;
    const Vertex* corners[3];
    double normal[3];
};

std::map<std::uint32_t, FaceRecord> snapshot(const ConvexHull& hull) {
    std::map<std::uint32_t, FaceRecord> faces;
    for (const auto& [id, f] : hull.faceMap) {
        FaceRecord record{f, {f->vertices[0], f->vertices[1], f->vertices[2]}, {}};
        std::memcpy(record.normal, f->normal, sizeof record.normal);
        faces.emplace(id, record);
    }
    return faces;
}

// Inserts p and checks the change against a full scan of faceMap made beforehand.
void insertAndCompare(ConvexHull& hull, Vertex* p) {
    const bool scanApplies = hull.valid && !hull.flat;
    const std::map<std::uint32_t, FaceRecord> before = snapshot(hull);
    std::vector<std::uint32_t> expectedVisible;
    for (const auto& [id, f] : hull.faceMap) {
        if (ConvexHull::sees(f, p)) expectedVisible.push_back(id);
    }
    const std::uint32_t newestBefore = before.empty() ? 0 : before.rbegin()->first;

    hull.insert(p);
    ASSERT_TRUE(centroidIsPlainSum(hull)) << "after inserting vertex " << p->id;
    if (!scanApplies) return;  // the first faces, or the flat stand-ins rebuilt

    std::vector<std::uint32_t> removed;
    for (const auto& [id, record] : before) {
        auto now = hull.faceMap.find(id);
        if (now == hull.faceMap.end()) {
            removed.push_back(id);
            continue;
        }
        // A kept face is the same record with the same corners and normal.
        ASSERT_EQ(now->second, record.face) << "face " << id;
        for (int c = 0; c < 3; ++c) ASSERT_EQ(now->second->vertices[c], record.corners[c]);
        ASSERT_EQ(std::memcmp(now->second->normal, record.normal, sizeof record.normal), 0)
            << "normal of kept face " << id << " changed";
    }
    ASSERT_EQ(removed, expectedVisible) << "vertex " << p->id;
    for (auto it = hull.faceMap.upper_bound(newestBefore); it != hull.faceMap.end(); ++it) {
        const Vertex* const* k = it->second->vertices;
        ASSERT_TRUE(k[0] == p || k[1] == p || k[2] == p) << "new face " << it->first;
    }
    ASSERT_EQ(hull.faceMap.size(), before.size() + 2) << "one new vertex adds two faces";
    ASSERT_TRUE(HullChecker::check(hull));
}

class HullSpeedKeeps : public ::testing::TestWithParam<SpeedCase> {};

TEST_P(HullSpeedKeeps, VisibleFacesAndCentroidOfAFullScan) {
    const SpeedCase& c = GetParam();
    SCOPED_TRACE(std::string(c.name) + ", seed " + std::to_string(c.seed));
    std::mt19937 random(c.seed);
    const auto points = planePoints(c, random);
    ConvexHull hull;

    if (c.arrival == Arrival::ascending || c.arrival == Arrival::collinearStart ||
        c.arrival == Arrival::latticeClicks) {
        for (const auto& [x, y] : points) {
            insertAndCompare(hull, lift(x, y, c.slope));
            if (HasFatalFailure()) return;
        }
        return;
    }

    // The vertices exist before any insertion, so their ids are fixed in point order.
    std::vector<Vertex*> vertices;
    for (const auto& [x, y] : points) vertices.push_back(lift(x, y, c.slope));
    std::vector<Vertex*> later;
    if (c.arrival == Arrival::shuffled) {
        std::shuffle(vertices.begin(), vertices.end(), random);
    } else {
        // Odd positions first; after clear() the even ones, whose ids lie below the ids the
        // emptied hull last summed.
        std::vector<Vertex*> first;
        for (std::size_t i = 0; i < vertices.size(); ++i)
            (i % 2 ? first : later).push_back(vertices[i]);
        vertices = first;
    }
    std::size_t inserted = 0;
    for (; inserted < vertices.size(); ++inserted) {
        insertAndCompare(hull, vertices[inserted]);
        if (HasFatalFailure()) break;
    }
    // Vertices the hull does not yet own are released here.
    for (std::size_t i = inserted + 1; i < vertices.size(); ++i) delete vertices[i];
    if (HasFatalFailure()) {
        for (Vertex* v : later) delete v;
        return;
    }

    if (c.arrival == Arrival::clearedHalfway) {
        hull.clear();
        EXPECT_TRUE(hull.vertexMap.empty());
        for (std::size_t i = 0; i < later.size(); ++i) {
            insertAndCompare(hull, later[i]);
            if (HasFatalFailure()) {
                for (std::size_t j = i + 1; j < later.size(); ++j) delete later[j];
                return;
            }
        }
    }
}

// A face made elsewhere and handed to the hull (with an id above every later one, and no
// neighbour links) must not make insertions miss faces: every insertion must still remove
// exactly what a full scan sees, and no removed face may stay reachable (AddressSanitizer
// reports one that a later insertion reads).
TEST(HullSpeed, AdoptedFaceWithTheLargestIdKeepsTheScanFull) {
    std::mt19937 random(404);
    std::uniform_real_distribution<double> wide(-1.0, 1.0);
    std::uniform_real_distribution<double> inner(-0.3, 0.3);
    ConvexHull hull;
    for (int i = 0; i < 30; ++i) hull.insert(lift(wide(random), wide(random), 1.0));
    ASSERT_TRUE(hull.valid && !hull.flat);

    // A copy of an upper face: points lifted from well inside the square lie below it.
    const Geometry::HullFace* upper = nullptr;
    for (const auto& [id, f] : hull.faceMap) {
        if (f->normal[2] > 0.0) upper = f;
    }
    ASSERT_NE(upper, nullptr);
    auto* entered = new Geometry::HullFace();
    entered->vertexCount = 3;
    entered->vertices =
        new Vertex* [3] { upper->vertices[0], upper->vertices[1], upper->vertices[2] };
    entered->normal = new double[3]{upper->normal[0], upper->normal[1], upper->normal[2]};
    entered->id = 0xFFFFFFFFu;
    hull.adoptFace(entered);

    for (int i = 0; i < 40; ++i) {
        Vertex* p = lift(inner(random), inner(random), 1.0);
        std::vector<std::uint32_t> expected;
        for (const auto& [id, f] : hull.faceMap) {
            if (ConvexHull::sees(f, p)) expected.push_back(id);
        }
        std::vector<std::uint32_t> before;
        for (const auto& entry : hull.faceMap) before.push_back(entry.first);
        hull.insert(p);
        std::vector<std::uint32_t> removed;
        for (std::uint32_t id : before) {
            if (!hull.faceMap.count(id)) removed.push_back(id);
        }
        ASSERT_FALSE(expected.empty()) << "insertion " << i << " sees no face";
        ASSERT_EQ(removed, expected) << "insertion " << i;
        ASSERT_TRUE(hull.faceMap.count(entered->id)) << "the entered face is seen by no point";
    }
}

INSTANTIATE_TEST_SUITE_P(Arrivals, HullSpeedKeeps, ::testing::ValuesIn(speedCases),
                         [](const ::testing::TestParamInfo<SpeedCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
