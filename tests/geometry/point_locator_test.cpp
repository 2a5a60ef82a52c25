#include "geometry/PointLocator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "geometry/DelaunayTriangulation.h"
#include "tests/support/ClickFamilies.h"
#include "tests/support/ClickLattice.h"

// The locator against the scan it replaces: a triangulation that locates through the index and
// one that locates by the scan are built from the same clicks, with the same ids, and after
// every click must agree on the triangle located and on every record.

namespace {

using ClickFamilies::Pixel;
using Geometry::DelaunayFace;
using Geometry::Face;

enum class Jitter { none, shared, random };

double viewCoordinate(int pixel, int jitterSteps) {
    return ClickLattice::viewCoordinate(pixel, jitterSteps);
}

// Pixels to positions as the input window makes them; a click within the drop distance of a
// placed point in both coordinates is skipped.
void addClicks(const std::vector<Pixel>& pixels, Jitter jitter, std::mt19937& generator,
               std::vector<std::pair<double, double>>& positions) {
    std::uniform_int_distribution<int> step(-1, 1);
    const int sharedX = step(generator);
    const int sharedY = step(generator);
    for (const Pixel& pixel : pixels) {
        const int jx = jitter == Jitter::none     ? 0
                       : jitter == Jitter::shared ? sharedX
                                                  : step(generator);
        const int jy = jitter == Jitter::none     ? 0
                       : jitter == Jitter::shared ? sharedY
                                                  : step(generator);
        const double x = viewCoordinate(pixel.first, jx);
        const double y = viewCoordinate(pixel.second, jy);
        ClickLattice::addClick(positions, x, y);
    }
}

// Two triangulations built in lockstep: `indexed` locates through its PointLocator, `scanned`
// by the scan. Before each insertion into `scanned` the id counters are set back to where they
// stood before the same insertion into `indexed`, so both number their faces alike. Corner order
// follows vertex addresses (corners are taken in pointer order before being ordered), so each
// side's click vertices are chosen to lie above its super corners, in ascending address, and
// click i uses the i-th of them on both sides.
class LockstepTriangulations {
  public:
    // Corner order follows vertex addresses, so the super corners must stand in the same
    // address order on both sides: a scan side whose corners do not is put aside (kept, so
    // that the next one gets other memory) and built again.
    LockstepTriangulations() : indexed(PointLocation::indexed) {
        constexpr int attempts = 64;
        for (int i = 0; i < attempts && !scannedPtr; ++i) {
            nextFaceId -= 2;    // the outer face and the super-triangle face
            nextVertexId -= 3;  // the super corners
            auto candidate = std::make_unique<DelaunayTriangulation>(PointLocation::scan);
            if (superCornersAlike(*candidate)) {
                scannedPtr = std::move(candidate);
            } else {
                putAside.push_back(std::move(candidate));
            }
        }
    }

    ~LockstepTriangulations() {
        for (const std::vector<Vertex*>* unused : {&spare, &indexedPool, &scannedPool}) {
            for (Vertex* v : *unused) delete v;
        }
    }

    bool ready() const { return scannedPtr != nullptr; }

    // The same ranks of address among the super corners (by id order) on both sides.
    bool superCornersAlike(const DelaunayTriangulation& other) const {
        std::vector<std::pair<const Vertex*, std::size_t>> a;
        std::vector<std::pair<const Vertex*, std::size_t>> b;
        std::size_t rank = 0;
        for (const auto& entry : indexed.vertexMap) a.push_back({entry.second, rank++});
        rank = 0;
        for (const auto& entry : other.vertexMap) b.push_back({entry.second, rank++});
        std::sort(a.begin(), a.end());
        std::sort(b.begin(), b.end());
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (a[i].second != b[i].second) return false;
        }
        return true;
    }

    // Locates and inserts (x, y) into both, and compares them.
    testing::AssertionResult click(double x, double y) {
        Vertex* a = nextVertex(indexedPool, indexed);
        Vertex* b = nextVertex(scannedPool, scanned());
        for (Vertex* v : {a, b}) {
            v->coords[0] = x;
            v->coords[1] = y;
        }
        const DelaunayFace* byLocator = indexed.locate(a);
        const DelaunayFace* byScan = locateByScan(indexed.faceMap, a);
        const DelaunayFace* reference = scanned().locate(b);
        if (byLocator != byScan || (reference == nullptr) != (byScan == nullptr) ||
            (reference != nullptr && reference->id != byScan->id)) {
            return testing::AssertionFailure()
                   << "(" << x << ", " << y << ") located in face " << idOf(byLocator)
                   << ", the scan takes " << idOf(byScan) << " (reference " << idOf(reference)
                   << ")";
        }
        const std::uint32_t faceIdsBefore = nextFaceId;
        const std::uint32_t vertexIdsBefore = nextVertexId;
        const bool insertedIndexed = indexed.insert(a);
        const std::uint32_t faceIdsAfter = nextFaceId;
        const std::uint32_t vertexIdsAfter = nextVertexId;
        nextFaceId = faceIdsBefore;
        nextVertexId = vertexIdsBefore;
        const bool insertedScanned = scanned().insert(b);
        if (insertedIndexed != insertedScanned) {
            return testing::AssertionFailure() << "only one side took (" << x << ", " << y << ")";
        }
        if (nextFaceId != faceIdsAfter || nextVertexId != vertexIdsAfter) {
            return testing::AssertionFailure()
                   << "(" << x << ", " << y << ") took " << faceIdsAfter - faceIdsBefore
                   << " face ids with the locator and " << nextFaceId - faceIdsBefore
                   << " with the scan";
        }
        if (!insertedIndexed) {
            spare.push_back(a);
            spare.push_back(b);
        } else {
            indexOf[a] = indexOf[b] = clicks++;
        }
        const std::string differences = compare();
        if (!differences.empty()) {
            return testing::AssertionFailure()
                   << "after (" << x << ", " << y << "): " << differences;
        }
        return testing::AssertionSuccess();
    }

  private:
    // Vertex-sized blocks taken before the triangulations are built, so that their super corners
    // come from fresh memory rather than from blocks an earlier test released.
    struct HeapDrain {
        std::vector<std::unique_ptr<Vertex>> blocks;
        HeapDrain() {
            for (int i = 0; i < 2048; ++i) {
                blocks.push_back(std::make_unique<Vertex>(new double[2]{0.0, 0.0}, 2));
            }
        }
    } drain;

  public:
    DelaunayTriangulation indexed;

    DelaunayTriangulation& scanned() { return *scannedPtr; }
    const DelaunayTriangulation& scanned() const { return *scannedPtr; }

  private:
    static std::string idOf(const DelaunayFace* face) {
        return face == nullptr ? std::string("none") : std::to_string(face->id);
    }

    // The next click vertex of one side: the lowest address above all its super corners and
    // above the click vertices it took before.
    Vertex* nextVertex(std::vector<Vertex*>& pool, const DelaunayTriangulation& t) {
        const std::less<const Vertex*> below;
        const Vertex* floor = nullptr;
        for (const auto& entry : t.vertexMap) {
            if (below(floor, entry.second)) floor = entry.second;
        }
        for (;;) {
            std::size_t at = pool.size();
            for (std::size_t i = 0; i < pool.size(); ++i) {
                if (below(floor, pool[i]) && (at == pool.size() || below(pool[i], pool[at])))
                    at = i;
            }
            if (at != pool.size()) {
                Vertex* chosen = pool[at];
                pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(at));
                return chosen;
            }
            for (int i = 0; i < 16; ++i) pool.push_back(new Vertex(new double[2]{0.0, 0.0}, 2));
        }
    }

    std::string corner(const Vertex* v) const {
        if (v == nullptr) return "null";
        auto found = indexOf.find(v);
        if (found != indexOf.end()) return "click " + std::to_string(found->second);
        return v->isSuper ? "super " + std::to_string(v->id) : "unknown";
    }

    std::string faceName(const Face* f, const DelaunayTriangulation& t) const {
        if (f == nullptr) return "null";
        if (f == t.outerFace) return "outer";
        return std::to_string(f->id);
    }

    // Every face id, corner order, oppositeFaces entry and incident set, by click index.
    std::string compare() const {
        std::ostringstream out;
        if (indexed.faceMap.size() != scanned().faceMap.size()) {
            out << indexed.faceMap.size() << " faces against " << scanned().faceMap.size() << "; ";
        }
        auto a = indexed.faceMap.begin();
        auto b = scanned().faceMap.begin();
        for (; a != indexed.faceMap.end() && b != scanned().faceMap.end(); ++a, ++b) {
            if (a->first != b->first) {
                out << "face " << a->first << " against face " << b->first << "; ";
                break;
            }
            for (int k = 0; k < 3; ++k) {
                const Vertex* ca = a->second->vertices[k];
                const Vertex* cb = b->second->vertices[k];
                if (corner(ca) != corner(cb)) {
                    out << "face " << a->first << " corner " << k << ": " << corner(ca)
                        << " against " << corner(cb) << "; ";
                    continue;
                }
                const Face* acrossA = ca->oppositeFaces.at(a->first);
                const Face* acrossB = cb->oppositeFaces.at(b->first);
                if (faceName(acrossA, indexed) != faceName(acrossB, scanned())) {
                    out << "face " << a->first << " corner " << k << " sees "
                        << faceName(acrossA, indexed) << " against " << faceName(acrossB, scanned())
                        << "; ";
                }
            }
        }
        for (const auto& [v, index] : indexOf) {
            std::set<std::uint32_t> ids;
            for (const Face* f : v->incidentFaces) ids.insert(f->id);
            std::map<std::uint32_t, std::string> opposite;
            for (const auto& [id, f] : v->oppositeFaces)
                opposite[id] = f->isOuter ? "outer" : std::to_string(f->id);
            const auto& seen = recordsOf[index];
            if (seen.first.empty()) {
                recordsOf[index] = {ids, opposite};
            } else if (seen.first != ids || seen.second != opposite) {
                out << "click " << index << " has other incident or opposite records; ";
            }
        }
        recordsOf.clear();
        if (indexed.retiredFaces.size() != scanned().retiredFaces.size())
            out << "retired faces differ; ";
        return out.str();
    }

    std::unique_ptr<DelaunayTriangulation> scannedPtr;
    std::vector<std::unique_ptr<DelaunayTriangulation>> putAside;
    std::vector<Vertex*> indexedPool;
    std::vector<Vertex*> scannedPool;
    std::vector<Vertex*> spare;  // never entered in a triangulation
    std::map<const Vertex*, int> indexOf;
    int clicks = 0;
    mutable std::map<int, std::pair<std::set<std::uint32_t>, std::map<std::uint32_t, std::string>>>
        recordsOf;
};

// ---------------------------------------------------------------------------------------------

struct FamilyRun {
    const ClickFamilies::ClickFamily* family;
    int sequence;
    Jitter jitter;
};

std::vector<FamilyRun> allFamilyRuns() {
    std::vector<FamilyRun> runs;
    for (const auto& family : ClickFamilies::clickFamilies) {
        for (int sequence = 0; sequence < family.sequences; ++sequence) {
            runs.push_back({&family, sequence, static_cast<Jitter>(sequence % 3)});
        }
    }
    return runs;
}

class LocatorAgainstScan : public testing::TestWithParam<FamilyRun> {};

TEST_P(LocatorAgainstScan, SameFaceAndSameTriangulationAfterEveryClick) {
    const FamilyRun& run = GetParam();
    const unsigned seed = 7919u * static_cast<unsigned>(run.sequence + 1);
    SCOPED_TRACE(testing::Message()
                 << run.family->name << " sequence " << run.sequence << ", seed " << seed);
    std::mt19937 generator(seed);
    std::vector<std::pair<double, double>> positions;
    addClicks(run.family->build(run.sequence, generator), run.jitter, generator, positions);
    LockstepTriangulations both;
    ASSERT_TRUE(both.ready());
    for (std::size_t i = 0; i < positions.size(); ++i) {
        ASSERT_TRUE(both.click(positions[i].first, positions[i].second)) << "click " << i;
    }
    EXPECT_EQ(both.indexed.faceMap.size(), 2 * positions.size() + 1);
}

INSTANTIATE_TEST_SUITE_P(Families, LocatorAgainstScan, testing::ValuesIn(allFamilyRuns()),
                         [](const testing::TestParamInfo<FamilyRun>& info) {
                             return std::string(info.param.family->name) + "_" +
                                    std::to_string(info.param.sequence);
                         });

// Clicks on the edges of the view square (pixel 0 and 400 convert to exactly -1 and 1), with
// every jitter, and the exact midpoints of existing edges, which lie on two triangles at once;
// then the pixels nearest such midpoints.
TEST(LocatorAgainstScan, ViewEdgesAndEdgeMidpoints) {
    for (Jitter jitter : {Jitter::none, Jitter::shared, Jitter::random}) {
        const unsigned seed = 104729u + static_cast<unsigned>(jitter);
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        std::mt19937 generator(seed);
        std::vector<Pixel> pixels = {{0, 0}, {400, 0}, {400, 400}, {0, 400}};
        for (int t = 11; t < 400; t += 23) {
            pixels.insert(pixels.end(), {{t, 0}, {400, t}, {t, 400}, {0, t}});
        }
        std::vector<std::pair<double, double>> positions;
        addClicks(ClickFamilies::inOrder(pixels, 2, generator), jitter, generator, positions);
        LockstepTriangulations both;
        ASSERT_TRUE(both.ready());
        for (const auto& [x, y] : positions) ASSERT_TRUE(both.click(x, y));
        for (int i = 0; i < 60; ++i) {
            // An edge of a triangle without a super corner, chosen at random.
            std::vector<std::pair<const Vertex*, const Vertex*>> edges;
            for (const auto& entry : both.indexed.faceMap) {
                for (int k = 0; k < 3; ++k) {
                    const Vertex* a = entry.second->vertices[k];
                    const Vertex* b = entry.second->vertices[(k + 1) % 3];
                    if (!a->isSuper && !b->isSuper) edges.push_back({a, b});
                }
            }
            ASSERT_FALSE(edges.empty());
            const auto& [a, b] =
                edges[std::uniform_int_distribution<std::size_t>(0, edges.size() - 1)(generator)];
            double x = (a->x() + b->x()) * 0.5;
            double y = (a->y() + b->y()) * 0.5;
            if (i % 2 == 1) {  // the nearest pixel, jittered
                std::vector<std::pair<double, double>> one;
                const Pixel pixel{static_cast<int>(std::lround((x + 1.0) * 200.0)),
                                  static_cast<int>(std::lround((y + 1.0) * 200.0))};
                addClicks({pixel}, jitter, generator, one);
                x = one[0].first;
                y = one[0].second;
            }
            ASSERT_TRUE(both.click(x, y)) << "midpoint click " << i;
        }
    }
}

// Seeded uniform points at a size where the index has been made again several times, with
// the same check after every insertion.
TEST(LocatorAgainstScan, SeededUniformPoints) {
    for (unsigned seed : {1u, 2024u}) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        std::mt19937 generator(seed);
        std::uniform_real_distribution<double> coordinate(-1.0, 1.0);
        LockstepTriangulations both;
        ASSERT_TRUE(both.ready());
        for (int i = 0; i < 600; ++i) {
            const double x = coordinate(generator);
            const double y = coordinate(generator);
            ASSERT_TRUE(both.click(x, y)) << "point " << i;
        }
        EXPECT_GE(both.indexed.pointLocator()->rebuilds(), 4u);
        EXPECT_EQ(both.indexed.pointLocator()->scanFallbacks(), 0u);
    }
}

// Points the locator cannot place itself go to the scan, and are refused like it refuses them.
TEST(LocatorAgainstScan, PointsOutsideOrNotFiniteFallBackToTheScan) {
    LockstepTriangulations both;
    ASSERT_TRUE(both.ready());
    ASSERT_TRUE(both.click(0.25, -0.5));
    ASSERT_TRUE(both.click(-0.5, 0.25));
    const std::size_t before = both.indexed.pointLocator()->scanFallbacks();
    const double outside[][2] = {{2000.0, 0.0}, {0.0, -1000.5}, {1000.001, 1000.0}};
    for (const auto& p : outside) ASSERT_TRUE(both.click(p[0], p[1]));
    // Each is located twice on the indexed side: once by the comparison, once by insert.
    EXPECT_EQ(both.indexed.pointLocator()->scanFallbacks(), before + 2 * std::size(outside));
    EXPECT_EQ(both.indexed.faceMap.size(), 5u);
    Vertex notANumber(new double[2]{std::nan(""), 0.0}, 2);
    EXPECT_EQ(both.indexed.locate(&notANumber), locateByScan(both.indexed.faceMap, &notANumber));
}

// A triangulation whose faceMap was filled by hand is not what the index holds: the locator
// notices and makes its index again from faceMap instead of reading the faces it knew.
TEST(PointLocator, IndexOutOfStepWithFaceMapIsMadeAgain) {
    DelaunayTriangulation t;
    Vertex* p = new Vertex(new double[2]{0.1, 0.1}, 2);
    ASSERT_TRUE(t.insert(p));
    // Replace the three triangles by one of the same shape as the super-triangle.
    for (auto& entry : t.faceMap) delete entry.second;
    t.faceMap.clear();
    Vertex* corners[3];
    int k = 0;
    for (auto& entry : t.vertexMap) {
        entry.second->incidentFaces.clear();
        entry.second->oppositeFaces.clear();
        if (entry.second->isSuper) corners[k++] = entry.second;
    }
    auto* whole = new DelaunayFace(corners[0], corners[1], corners[2]);
    t.faceMap.emplace(whole->id, whole);
    const std::size_t rebuildsBefore = t.pointLocator()->rebuilds();
    Vertex probe(new double[2]{-0.3, 0.2}, 2);
    EXPECT_EQ(t.locate(&probe), whole);
    EXPECT_EQ(t.pointLocator()->rebuilds(), rebuildsBefore + 1);
}

}  // namespace

namespace {

// A thin triangle accepts points well beyond its corners: its edge lines, each shifted out by
// 1e-6 over the edge's length, meet far out at the sharp corners. Built by hand among enough
// small triangles for the index to use a real grid, with one older triangle overlapping it; every
// probe near the sharp corners must be located as the scan locates it, and some of them lie
// outside the thin triangle's own bounding box yet are accepted by it.
TEST(PointLocator, ThinTriangleFoundBeyondItsCornersAsTheScanFindsIt) {
    DelaunayTriangulation t;
    for (auto& entry : t.faceMap) delete entry.second;
    t.faceMap.clear();
    const auto vertexAt = [&t](double x, double y) {
        auto* v = new Vertex(new double[2]{x, y}, 2);
        t.vertexMap.emplace(v->id, v);
        return v;
    };
    const auto enter = [&t](Vertex* a, Vertex* b, Vertex* c) {
        auto* face = new DelaunayFace(a, b, c);
        t.faceMap.emplace(face->id, face);
        return face;
    };
    // An older triangle over the right tip, so that ties there go to it.
    enter(vertexAt(0.49, -0.01), vertexAt(0.6, -0.01), vertexAt(0.55, 0.05));
    DelaunayFace* thin = enter(vertexAt(-0.5, 0.0), vertexAt(0.5, 0.0), vertexAt(0.0, 1e-4));
    std::mt19937 generator(99);
    std::uniform_real_distribution<double> coordinate(-0.9, 0.9);
    for (int i = 0; i < 100; ++i) {
        const double x = coordinate(generator);
        const double y = coordinate(generator);
        enter(vertexAt(x, y), vertexAt(x + 0.05, y), vertexAt(x, y + 0.05));
    }

    int acceptedOutsideItsBox = 0;
    std::size_t acceptedByNone = 0;
    for (double tip : {-0.5, 0.5}) {
        for (int i = -60; i <= 60; ++i) {
            for (int j = -20; j <= 20; ++j) {
                Vertex probe(new double[2]{tip + i * 5e-4, j * 2e-7}, 2);
                const DelaunayFace* expected = locateByScan(t.faceMap, &probe);
                if (expected == nullptr) ++acceptedByNone;
                ASSERT_EQ(t.locate(&probe), expected)
                    << "(" << probe.x() << ", " << probe.y() << ")";
                if (thin->contains(&probe) && std::fabs(probe.x()) > 0.5) ++acceptedOutsideItsBox;
            }
        }
    }
    EXPECT_GT(acceptedOutsideItsBox, 20);
    EXPECT_GE(t.pointLocator()->unindexedCount(), 1u);  // the thin one is always checked
    // Only the points no triangle accepts were handed to the scan.
    EXPECT_EQ(t.pointLocator()->scanFallbacks(), acceptedByNone);
}

}  // namespace
