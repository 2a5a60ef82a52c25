// The seed of a hull that starts flat against the search it replaced, which tried every triple
// of earlier vertices in id order: the same answer, the same three vertices in the same order,
// for every point that can come next while the hull is still flat.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "geometry/hull/FlatStart.h"
#include "geometry/kernel/Vertex.h"
#include "tests/support/ClickLattice.h"

namespace {

using ClickLattice::defaultViewSize;
using ClickLattice::viewCoordinate;

// The search as it was: the first triple i < j < k of `earlier` (the first i, then j, then k)
// whose tetrahedron with p is solid, one triple after another.
bool everyTripleInTurn(const std::vector<Vertex*>& earlier, Vertex* p, Vertex* seed[4]) {
    const std::size_t m = earlier.size();
    for (std::size_t i = 0; i < m; ++i) {
        for (std::size_t j = i + 1; j < m; ++j) {
            for (std::size_t k = j + 1; k < m; ++k) {
                if (!isFlatTetrahedron(earlier[i], earlier[j], earlier[k], p)) {
                    seed[0] = earlier[i];
                    seed[1] = earlier[j];
                    seed[2] = earlier[k];
                    seed[3] = p;
                    return true;
                }
            }
        }
    }
    return false;
}

// Where the points of a case lie.
enum class Placement {
    row,          // one pixel row, the same jitter for all: exactly collinear
    column,       // one pixel column, likewise
    diagonal,     // x == y: on the diagonal whatever the pixel and jitter
    threePlaces,  // three places off one line, each given several times
    twoPlaces,    // two places, each given several times: never solid
};

enum class Order { ascending, descending, shuffled };

struct FlatCase {
    const char* name;
    Placement placement;
    double viewSize;  // pixels across the view square: the click lattice's step
    Order order;
    bool eachTwice;  // every place given by two records
    bool someSolid;  // some probe closes a solid tetrahedron
    std::uint32_t seed;
};

// Places on the line, fewer when each is given twice: the old search tries every triple.
constexpr int placesOnTheLine = 9;
constexpr int placesGivenTwice = 5;
constexpr int pixelStep = 7;
constexpr int firstPixel = 40;
// Probes reach this many places past each end of the line.
constexpr int probeOverhang = 2;

struct Place {
    double x;
    double y;
};

// The place at step `along` of the line and `across` pixels off it, each coordinate moved by
// its jitter (the row and column share one jitter across the line).
Place linePlace(const FlatCase& c, int along, int across, int alongJitter, int acrossJitter) {
    const int pixel = firstPixel + along * pixelStep;
    const double onLine = viewCoordinate(pixel, alongJitter, c.viewSize);
    switch (c.placement) {
        case Placement::row:
            return {onLine, viewCoordinate(firstPixel + across, acrossJitter, c.viewSize)};
        case Placement::column:
            return {viewCoordinate(firstPixel + across, acrossJitter, c.viewSize), onLine};
        case Placement::diagonal:
        default:
            return {onLine, viewCoordinate(pixel + across, alongJitter, c.viewSize)};
    }
}

// The places of a case, in the order its points come; lineJitter moves the whole row or
// column.
std::vector<Place> casePlaces(const FlatCase& c, int lineJitter, std::mt19937& rng) {
    std::vector<Place> places;
    std::uniform_int_distribution<int> jitter(-1, 1);
    if (c.placement == Placement::threePlaces || c.placement == Placement::twoPlaces) {
        const int count = c.placement == Placement::threePlaces ? 3 : 2;
        const int corners[3][2] = {{0, 0}, {10, 0}, {0, 10}};
        for (int copy = 0; copy < 3; ++copy) {
            for (int k = 0; k < count; ++k) {
                places.push_back({viewCoordinate(firstPixel + corners[k][0], 0, c.viewSize),
                                  viewCoordinate(firstPixel + corners[k][1], 0, c.viewSize)});
            }
        }
    } else {
        const int count = c.eachTwice ? placesGivenTwice : placesOnTheLine;
        for (int along = 0; along < count; ++along) {
            places.push_back(linePlace(c, along, 0, jitter(rng), lineJitter));
            if (c.eachTwice) places.push_back(places.back());
        }
    }
    if (c.order == Order::descending) std::reverse(places.begin(), places.end());
    if (c.order == Order::shuffled) std::shuffle(places.begin(), places.end(), rng);
    return places;
}

// Where a next point may come: on the line (between, at and past its places) and a pixel to
// either side of it, and at the places of the case's own points; for the few-place cases a
// patch around the places.
std::vector<Place> probePlaces(const FlatCase& c, int lineJitter, const std::vector<Place>& own,
                               std::mt19937& rng) {
    std::vector<Place> probes;
    if (c.placement == Placement::threePlaces || c.placement == Placement::twoPlaces) {
        constexpr int patchStep = 5;
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 4; ++j) {
                probes.push_back({viewCoordinate(firstPixel + i * patchStep, 0, c.viewSize),
                                  viewCoordinate(firstPixel + j * patchStep, 0, c.viewSize)});
            }
        }
        return probes;
    }
    std::uniform_int_distribution<int> jitter(-1, 1);
    probes.insert(probes.end(), own.begin(), own.end());  // records at places already held
    for (int along = -probeOverhang; along < placesOnTheLine + probeOverhang; ++along) {
        for (int across = -1; across <= 1; ++across) {
            probes.push_back(linePlace(c, along, across, jitter(rng), lineJitter));
        }
    }
    return probes;
}

Vertex* vertexAt(const Place& place) {
    return new Vertex(new double[3]{place.x, place.y, place.x * place.x + place.y * place.y}, 3);
}

class FlatStartTest : public ::testing::TestWithParam<FlatCase> {};

// The hull's flat start replayed: the points come in id order; while every point so far
// leaves the hull flat, each next point it may be offered gets the same seed from both
// searches; a point that closes a solid tetrahedron ends the flat start.
TEST_P(FlatStartTest, SeedIsTheFirstSolidTripleInIdOrder) {
    const FlatCase& c = GetParam();
    SCOPED_TRACE(::testing::Message() << c.name << ", seed " << c.seed);
    std::mt19937 rng(c.seed);
    const int lineJitter = std::uniform_int_distribution<int>(-1, 1)(rng);
    const std::vector<Place> places = casePlaces(c, lineJitter, rng);
    std::vector<std::unique_ptr<Vertex>> points;
    for (const Place& place : places) points.emplace_back(vertexAt(place));
    const std::vector<Place> probes = probePlaces(c, lineJitter, places, rng);

    std::map<std::uint32_t, Vertex*> held;
    std::vector<Vertex*> heldInOrder;
    int solid = 0;
    int flat = 0;
    // Both searches for p offered to the vertices held so far (p among them, as in the hull).
    const auto compare = [&](Vertex* p) {
        Vertex* expected[4] = {nullptr, nullptr, nullptr, nullptr};
        Vertex* actual[4] = {nullptr, nullptr, nullptr, nullptr};
        const bool expectedFound = everyTripleInTurn(heldInOrder, p, expected);
        held[p->id] = p;
        const bool actualFound = firstSolidTetrahedron(held, p, actual);
        held.erase(p->id);
        EXPECT_EQ(expectedFound, actualFound) << "after " << held.size() << " points";
        if (expectedFound && actualFound) {
            for (int t = 0; t < 4; ++t) {
                EXPECT_EQ(expected[t], actual[t])
                    << "seed corner " << t << " after " << held.size() << " points";
            }
        }
        ++(expectedFound ? solid : flat);
        return expectedFound;
    };

    for (const auto& point : points) {
        Vertex* v = point.get();
        if (held.size() >= 4) {
            for (const Place& probe : probes) {
                const std::unique_ptr<Vertex> q(vertexAt(probe));
                compare(q.get());
            }
            if (compare(v)) break;  // the hull is solid from here on
        }
        held[v->id] = v;
        heldInOrder.push_back(v);
        if (held.size() == 4) {
            // A case must start flat, as the hull does before it searches.
            ASSERT_TRUE(
                isFlatTetrahedron(heldInOrder[0], heldInOrder[1], heldInOrder[2], heldInOrder[3]));
        }
    }
    EXPECT_GT(flat, 0);
    if (c.someSolid) {
        EXPECT_GT(solid, 0);
    } else {
        EXPECT_EQ(solid, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Hull, FlatStartTest,
    ::testing::Values(
        FlatCase{"row", Placement::row, defaultViewSize, Order::ascending, false, true, 51u},
        FlatCase{"row from the right", Placement::row, defaultViewSize, Order::descending, false,
                 true, 52u},
        FlatCase{"row shuffled, maximised window", Placement::row, 1920.0, Order::shuffled, false,
                 true, 53u},
        FlatCase{"row, each place twice", Placement::row, defaultViewSize, Order::shuffled, true,
                 true, 54u},
        FlatCase{"column", Placement::column, defaultViewSize, Order::descending, false, true, 55u},
        FlatCase{"column, each place twice", Placement::column, 1000.0, Order::ascending, true,
                 true, 56u},
        FlatCase{"diagonal", Placement::diagonal, defaultViewSize, Order::shuffled, false, true,
                 57u},
        FlatCase{"diagonal, each place twice", Placement::diagonal, 1920.0, Order::descending, true,
                 true, 58u},
        FlatCase{"three places off one line", Placement::threePlaces, defaultViewSize,
                 Order::shuffled, false, true, 59u},
        FlatCase{"two places", Placement::twoPlaces, defaultViewSize, Order::shuffled, false, false,
                 60u}));

}  // namespace
