#include "geometry/triangulation/PointLocator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "geometry/triangulation/DelaunayTriangulation.h"
#include "geometry/triangulation/TriangulationValidation.h"
#include "tests/support/ClickFamilies.h"
#include "tests/support/ClickLattice.h"

// The locator against the scan it replaces: before every click the triangle the index names
// must be the one the scan names, on the degenerate click families and at random.

namespace {

using ClickFamilies::Pixel;
using Geometry::DelaunayFace;
using Geometry::Face;

enum class Jitter { none, shared, random };

double viewCoordinate(int pixel, int jitterSteps, double viewSize) {
    return ClickLattice::viewCoordinate(pixel, jitterSteps, viewSize);
}

// Pixels to positions as the input window makes them; a click within the drop distance of a
// placed point in both coordinates is skipped.
void addClicks(const std::vector<Pixel>& pixels, Jitter jitter, std::mt19937& generator,
               std::vector<std::pair<double, double>>& positions,
               double viewSize = ClickLattice::defaultViewSize) {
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
        const double x = viewCoordinate(pixel.first, jx, viewSize);
        const double y = viewCoordinate(pixel.second, jy, viewSize);
        ClickLattice::addClick(positions, x, y);
    }
}

// One triangulation that locates through its PointLocator, checked against the scan before
// every insertion: the locator must name the very triangle the scan names (or none when the scan
// finds none). Since insert splits what locate returns, the triangulation is then the one the
// scan would have built, face for face and id for id.
class LocatorChecked {
  public:
    LocatorChecked() : indexed(PointLocation::indexed) {}

    bool ready() const { return indexed.pointLocator() != nullptr; }

    // Locates (x, y) both ways, then inserts it; the triangulation's own validators hold after.
    testing::AssertionResult click(double x, double y) {
        auto* v = new Vertex(new double[2]{x, y}, 2);
        const DelaunayFace* byLocator = indexed.locate(v);
        const DelaunayFace* byScan = locateByScan(indexed.faceMap, v);
        if (byLocator != byScan) {
            delete v;
            return testing::AssertionFailure()
                   << "(" << x << ", " << y << ") located in face " << idOf(byLocator)
                   << ", the scan takes " << idOf(byScan);
        }
        if (!indexed.insert(v)) delete v;
        const std::vector<std::string> violations = triangulationViolations(indexed);
        if (!violations.empty()) {
            return testing::AssertionFailure()
                   << "after (" << x << ", " << y << "): " << violations.front();
        }
        return testing::AssertionSuccess();
    }

    DelaunayTriangulation indexed;

  private:
    static std::string idOf(const DelaunayFace* face) {
        return face == nullptr ? std::string("none") : std::to_string(face->id);
    }
};

// ---------------------------------------------------------------------------------------------

struct FamilyRun {
    const ClickFamilies::ClickFamily* family;
    int sequence;
    Jitter jitter;
    double viewSize;
};

std::vector<FamilyRun> allFamilyRuns() {
    std::vector<FamilyRun> runs;
    for (double viewSize : ClickFamilies::familyViewSizes()) {
        for (const auto& family : ClickFamilies::clickFamilies) {
            for (int sequence = 0; sequence < family.sequences; ++sequence) {
                runs.push_back({&family, sequence, static_cast<Jitter>(sequence % 3), viewSize});
            }
        }
    }
    return runs;
}

class LocatorAgainstScan : public testing::TestWithParam<FamilyRun> {};

TEST_P(LocatorAgainstScan, SameFaceAndSameTriangulationAfterEveryClick) {
    const FamilyRun& run = GetParam();
    const unsigned seed = 7919u * static_cast<unsigned>(run.sequence + 1);
    SCOPED_TRACE(testing::Message() << run.family->name << " sequence " << run.sequence << " at "
                                    << run.viewSize << " pixels, seed " << seed);
    std::mt19937 generator(seed);
    std::vector<std::pair<double, double>> positions;
    addClicks(ClickFamilies::scaledTo(run.family->build(run.sequence, generator), run.viewSize),
              run.jitter, generator, positions, run.viewSize);
    LocatorChecked both;
    ASSERT_TRUE(both.ready());
    for (std::size_t i = 0; i < positions.size(); ++i) {
        ASSERT_TRUE(both.click(positions[i].first, positions[i].second)) << "click " << i;
    }
    EXPECT_EQ(both.indexed.faceMap.size(), 2 * positions.size() + 1);
}

INSTANTIATE_TEST_SUITE_P(Families, LocatorAgainstScan, testing::ValuesIn(allFamilyRuns()),
                         [](const testing::TestParamInfo<FamilyRun>& info) {
                             return std::string(info.param.family->name) + "_" +
                                    std::to_string(static_cast<int>(info.param.viewSize)) + "px_" +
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
        LocatorChecked both;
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
            // A midpoint within the click distance of a placed point is not a click.
            std::vector<std::pair<double, double>> placed;
            for (const auto& entry : both.indexed.vertexMap) {
                if (!entry.second->isSuper)
                    placed.push_back({entry.second->x(), entry.second->y()});
            }
            if (ClickLattice::nearPlaced(placed, x, y)) continue;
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

// Seeded uniform points at a size where the grid has been made again several times, with
// the same check after every insertion.
TEST(LocatorAgainstScan, SeededUniformPoints) {
    for (unsigned seed : {1u, 2024u}) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        std::mt19937 generator(seed);
        std::uniform_real_distribution<double> coordinate(-1.0, 1.0);
        LocatorChecked both;
        ASSERT_TRUE(both.ready());
        for (int i = 0; i < 600; ++i) {
            const double x = coordinate(generator);
            const double y = coordinate(generator);
            ASSERT_TRUE(both.click(x, y)) << "point " << i;
        }
        EXPECT_GE(both.indexed.pointLocator()->regrids(), 4u);
        EXPECT_EQ(both.indexed.pointLocator()->scanFallbacks(), 0u);
    }
}

// Points the locator cannot place itself go to the scan, and are refused like it refuses them.
TEST(LocatorAgainstScan, PointsOutsideOrNotFiniteFallBackToTheScan) {
    LocatorChecked both;
    ASSERT_TRUE(both.ready());
    ASSERT_TRUE(both.click(0.25, -0.5));
    ASSERT_TRUE(both.click(-0.5, 0.25));
    const std::size_t before = both.indexed.pointLocator()->scanFallbacks();
    const double outside[][2] = {{2000.0, 0.0}, {0.0, -1000.5}, {1000.001, 1000.0}};
    for (const auto& p : outside) ASSERT_TRUE(both.click(p[0], p[1]));
    // Each is located twice: once by the comparison, once by insert.
    EXPECT_EQ(both.indexed.pointLocator()->scanFallbacks(), before + 2 * std::size(outside));
    EXPECT_EQ(both.indexed.faceMap.size(), 5u);
    Vertex notANumber(new double[2]{std::nan(""), 0.0}, 2);
    EXPECT_EQ(both.indexed.locate(&notANumber), locateByScan(both.indexed.faceMap, &notANumber));
}

// A triangulation whose faceMap was filled by hand is not what the locator was told: it walks
// over no record and hands the query to the scan.
TEST(PointLocator, FaceMapChangedByHandGoesToTheScan) {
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
    const std::size_t scansBefore = t.pointLocator()->scanFallbacks();
    Vertex probe(new double[2]{-0.3, 0.2}, 2);
    EXPECT_EQ(t.locate(&probe), whole);
    EXPECT_EQ(t.pointLocator()->scanFallbacks(), scansBefore + 1);
}

}  // namespace

namespace {

// A long thin triangle: containment is exact, so it holds exactly the points of its own corner
// box that lie on or inside its edges. Built by hand among small overlapping triangles, with an
// older triangle over its right tip and a newer one on its long edge: points exactly on its
// edges (exactly representable: the slanted edges rise 2^-22 per 2^-10), a unit in the last
// place off them on either side, on the edges' lines past their ends, and a grid of points
// around its tips must be located as the scan locates them. These faces are no triangulation
// the locator was told of, so it walks over none of them.
TEST(PointLocator, ThinTriangleOnItsEdgesAndJustOffThemAsTheScanFindsIt) {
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
    const double step = std::ldexp(1.0, -10);  // along x
    const double rise = std::ldexp(1.0, -22);  // the slanted edges' rise per step
    const double apexHeight = 512 * rise;      // the apex above x = 0, half a unit from either end
    // An older triangle over the right tip, so that ties there go to it.
    enter(vertexAt(0.49, -0.01), vertexAt(0.6, -0.01), vertexAt(0.55, 0.05));
    Vertex* left = vertexAt(-0.5, 0.0);
    Vertex* right = vertexAt(0.5, 0.0);
    DelaunayFace* thin = enter(left, right, vertexAt(0.0, apexHeight));
    std::mt19937 generator(99);
    std::uniform_real_distribution<double> coordinate(-0.9, 0.9);
    for (int i = 0; i < 100; ++i) {
        const double x = coordinate(generator);
        const double y = coordinate(generator);
        enter(vertexAt(x, y), vertexAt(x + 0.05, y), vertexAt(x, y + 0.05));
    }
    // Newer than the thin one, across its long edge: points on that edge go to the thin one.
    DelaunayFace* below = enter(left, right, vertexAt(0.0, -0.3));

    std::size_t acceptedByNone = 0;
    std::size_t queries = 0;
    const auto locatedAsByTheScan = [&](double x, double y) {
        Vertex probe(new double[2]{x, y}, 2);
        ++queries;
        const DelaunayFace* expected = locateByScan(t.faceMap, &probe);
        if (expected == nullptr) ++acceptedByNone;
        const DelaunayFace* found = t.locate(&probe);
        if (found != expected) {
            ADD_FAILURE() << "(" << x << ", " << y << ") located in face "
                          << (found ? std::to_string(found->id) : "none") << ", the scan takes "
                          << (expected ? std::to_string(expected->id) : "none");
        }
        return found;
    };
    const auto thinHolds = [&thin](double x, double y) {
        Vertex probe(new double[2]{x, y}, 2);
        return thin->contains(&probe);
    };

    // Points exactly on the long edge lie in both triangles beside it, and the older, thin one is
    // taken; the least step below the edge lies outside the thin one. (Older small triangles
    // over the edge take some points of either kind.)
    int onTheLongEdgeInTheThinOne = 0;
    int underneathInTheOneBelow = 0;
    for (int i = 1; i < 1024; ++i) {
        const double x = -0.5 + i * step;
        EXPECT_TRUE(thinHolds(x, 0.0)) << x;
        const DelaunayFace* onEdge = locatedAsByTheScan(x, 0.0);
        EXPECT_NE(onEdge, below) << x;
        if (onEdge == thin) ++onTheLongEdgeInTheThinOne;
        const double underneath = -std::numeric_limits<double>::denorm_min();
        EXPECT_FALSE(thinHolds(x, underneath)) << x;
        const DelaunayFace* offEdge = locatedAsByTheScan(x, underneath);
        EXPECT_NE(offEdge, thin) << x;
        if (offEdge == below) ++underneathInTheOneBelow;
    }
    EXPECT_GT(onTheLongEdgeInTheThinOne, 800);
    EXPECT_GT(underneathInTheOneBelow, 800);
    for (int i = 1; i < 512; ++i) {
        for (double side : {-1.0, 1.0}) {  // the left and the right slanted edge
            const double x = side * (0.5 - i * step);
            const double y = i * rise;
            EXPECT_TRUE(thinHolds(x, y)) << x << ", " << y;
            locatedAsByTheScan(x, y);
            // A unit in the last place above the edge is outside, below it inside.
            EXPECT_FALSE(thinHolds(x, std::nextafter(y, 1.0))) << x << ", " << y;
            locatedAsByTheScan(x, std::nextafter(y, 1.0));
            EXPECT_TRUE(thinHolds(x, std::nextafter(y, 0.0))) << x << ", " << y;
            locatedAsByTheScan(x, std::nextafter(y, 0.0));
        }
    }
    // On the edges' lines past their ends: outside the thin triangle.
    for (int i = 1; i <= 60; ++i) {
        const double pastEnds[][2] = {{-0.5 - i * step, 0.0},
                                      {0.5 + i * step, 0.0},
                                      {-0.5 - i * step, -i * rise},
                                      {0.5 + i * step, -i * rise},
                                      {-i * step, apexHeight + i * rise},
                                      {i * step, apexHeight + i * rise}};
        for (const auto& p : pastEnds) {
            EXPECT_FALSE(thinHolds(p[0], p[1])) << p[0] << ", " << p[1];
            locatedAsByTheScan(p[0], p[1]);
        }
    }
    // Around the sharp corners: the thin triangle holds some of these points, none of them
    // outside its corner box.
    int heldByTheThinOne = 0;
    int heldOutsideItsBox = 0;
    for (double tip : {-0.5, 0.5}) {
        for (int i = -60; i <= 60; ++i) {
            for (int j = -20; j <= 20; ++j) {
                const double x = tip + i * 5e-4;
                const double y = j * 2e-7;
                locatedAsByTheScan(x, y);
                if (!thinHolds(x, y)) continue;
                ++heldByTheThinOne;
                if (std::fabs(x) > 0.5 || y < 0.0 || y > apexHeight) ++heldOutsideItsBox;
            }
        }
    }
    EXPECT_GT(heldByTheThinOne, 100);
    EXPECT_EQ(heldOutsideItsBox, 0);
    EXPECT_GT(acceptedByNone, 0u);
    EXPECT_EQ(t.pointLocator()->scanFallbacks(), queries) << "a walk over faces filled by hand";
}

// Long thin triangles in a real triangulation: two rows of points a hair apart, so that the
// triangles between them are slivers. Points on their edges (the rows themselves, between
// their points), a unit in the last place off them, and at their corners are located as the
// scan locates them, all by the walk.
TEST(PointLocator, SliversBetweenTwoRowsAsTheScanFindsThem) {
    DelaunayTriangulation t;
    const double hair = std::ldexp(1.0, -30);
    // Just off the lower row; the predicate's products stay clear of the subnormal range,
    // where the sign of a product is no longer exact.
    const double tiny = std::ldexp(1.0, -400);
    constexpr int rowPoints = 40;
    const auto rowX = [](int i) { return -0.8 + i * (1.6 / rowPoints); };
    for (int i = 0; i < rowPoints; ++i) {
        ASSERT_TRUE(t.insert(new Vertex(new double[2]{rowX(i), 0.0}, 2)));
        ASSERT_TRUE(t.insert(new Vertex(new double[2]{rowX(i) + 0.5 / rowPoints, hair}, 2)));
    }
    std::size_t queries = 0;
    const auto locatedAsByTheScan = [&](double x, double y) {
        Vertex probe(new double[2]{x, y}, 2);
        ++queries;
        const DelaunayFace* found = t.locate(&probe);
        EXPECT_EQ(found, locateByScan(t.faceMap, &probe)) << "(" << x << ", " << y << ")";
    };
    const std::size_t scansBefore = t.pointLocator()->scanFallbacks();
    for (int i = 0; i < rowPoints; ++i) {
        for (double x : {rowX(i), rowX(i) + 0.1 / rowPoints, rowX(i) + 0.5 / rowPoints}) {
            for (double y : {0.0, hair, hair / 2.0, tiny, -tiny, std::nextafter(hair, 0.0),
                             std::nextafter(hair, 1.0)}) {
                locatedAsByTheScan(x, y);
            }
        }
    }
    EXPECT_EQ(t.pointLocator()->scanFallbacks(), scansBefore) << queries << " queries";
}

}  // namespace
