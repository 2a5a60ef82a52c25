#include "geometry/triangulation/DelaunayTriangulation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "geometry/kernel/Numeric.h"
#include "tests/support/ClickLattice.h"
#include "tests/support/TriangulationChecker.h"

namespace {

using Geometry::DelaunayFace;
using Geometry::Face;

// The default input window's click lattice.
constexpr int windowPixels = static_cast<int>(ClickLattice::defaultViewSize);
double latticeCoordinate(int pixel, int jitter) {
    return ClickLattice::viewCoordinate(pixel, jitter);
}

Vertex* newPoint(double x, double y) { return new Vertex(new double[2]{x, y}, 2); }

using Geometry::hasCorner;

bool hasEdge(const DelaunayTriangulation& t, const Vertex* a, const Vertex* b) {
    for (const auto& entry : t.faceMap) {
        if (hasCorner(entry.second, a) && hasCorner(entry.second, b)) return true;
    }
    return false;
}

// Inserts a new vertex at (x, y) and checks what every insertion promises: the invariants,
// two more triangles, and as many flips (two face ids each, beyond the three of the split) as
// the new vertex has triangles beyond three.
testing::AssertionResult insertChecked(DelaunayTriangulation& t, double x, double y,
                                       Vertex** inserted = nullptr) {
    Vertex* v = newPoint(x, y);
    const std::size_t facesBefore = t.faceMap.size();
    const std::uint32_t idsBefore = nextFaceId;
    if (!t.insert(v)) {
        delete v;
        return testing::AssertionFailure() << "(" << x << ", " << y << ") was not inserted";
    }
    if (inserted != nullptr) *inserted = v;
    if (t.faceMap.size() != facesBefore + 2) {
        return testing::AssertionFailure()
               << "faceMap grew from " << facesBefore << " to " << t.faceMap.size();
    }
    const std::uint32_t idsTaken = nextFaceId - idsBefore;
    if (idsTaken < 3 || (idsTaken - 3) % 2 != 0 ||
        (idsTaken - 3) / 2 != v->incidentFaces.size() - 3) {
        return testing::AssertionFailure()
               << "(" << x << ", " << y << ") took " << idsTaken << " face ids but has "
               << v->incidentFaces.size() << " triangles around it";
    }
    return TriangulationChecker::check(t);
}

// The triangles as sets of corner positions, to compare triangulations built in different
// orders.
std::set<std::set<std::pair<double, double>>> triangleShapes(const DelaunayTriangulation& t) {
    std::set<std::set<std::pair<double, double>>> shapes;
    for (const auto& entry : t.faceMap) {
        std::set<std::pair<double, double>> corners;
        for (int k = 0; k < 3; ++k) {
            corners.insert({entry.second->vertices[k]->x(), entry.second->vertices[k]->y()});
        }
        shapes.insert(corners);
    }
    return shapes;
}

// ---------------------------------------------------------------------------------------------
// Construction

struct TakenIds {
    const char* name;
    int facesBefore;
    int verticesBefore;
};

class FreshTriangulation : public testing::TestWithParam<TakenIds> {};

TEST_P(FreshTriangulation, HoldsTheSuperTriangleNumberedFromTheCounters) {
    std::vector<Vertex*> earlierVertices;
    for (int i = 0; i < GetParam().verticesBefore; ++i) earlierVertices.push_back(newPoint(i, i));
    for (int i = 0; i < GetParam().facesBefore; ++i)
        DelaunayFace sentinel(nullptr, nullptr, nullptr);

    const std::uint32_t faceId = nextFaceId;
    const std::uint32_t vertexId = nextVertexId;
    DelaunayTriangulation t;

    ASSERT_NE(t.outerFace, nullptr);
    EXPECT_EQ(t.outerFace->id, faceId);
    EXPECT_TRUE(t.outerFace->isOuter);
    ASSERT_EQ(t.faceMap.size(), 1u);
    const DelaunayFace* superFace = t.faceMap.begin()->second;
    EXPECT_EQ(superFace->id, faceId + 1);
    EXPECT_EQ(t.faceMap.begin()->first, faceId + 1);
    EXPECT_EQ(nextFaceId, faceId + 2);

    const double expected[3][2] = {{1000, 1000}, {-1000, 1000}, {0, -1000}};
    ASSERT_EQ(t.vertexMap.size(), 3u);
    int index = 0;
    for (const auto& [id, corner] : t.vertexMap) {
        EXPECT_EQ(id, vertexId + index);
        EXPECT_EQ(corner->id, vertexId + index);
        EXPECT_TRUE(corner->isSuper);
        EXPECT_EQ(corner->x(), expected[index][0]);
        EXPECT_EQ(corner->y(), expected[index][1]);
        EXPECT_TRUE(hasCorner(superFace, corner));
        EXPECT_EQ(corner->incidentFaces, SortedSet<Face*>{const_cast<DelaunayFace*>(superFace)});
        ASSERT_EQ(corner->oppositeFaces.size(), 1u);
        const Face* across = corner->oppositeFaces.at(superFace->id);
        EXPECT_EQ(across, t.outerFace);
        EXPECT_TRUE(across->isOuter);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(across->vertices[k], nullptr);
        EXPECT_EQ(corner->oppositeVertex(superFace), nullptr);
        ++index;
    }
    EXPECT_EQ(nextVertexId, vertexId + 3);

    EXPECT_DOUBLE_EQ(superFace->centerX, 0.0);
    EXPECT_DOUBLE_EQ(superFace->centerY, 250.0);
    EXPECT_DOUBLE_EQ(superFace->radius, 1250.0);
    EXPECT_TRUE(TriangulationChecker::check(t));  // includes counterclockwise corners

    for (Vertex* v : earlierVertices) delete v;
}

INSTANTIATE_TEST_SUITE_P(Counters, FreshTriangulation,
                         testing::Values(TakenIds{"asTheyAre", 0, 0},
                                         TakenIds{"afterOtherIdsWereTaken", 5, 7},
                                         TakenIds{"afterOnlyFaceIds", 3, 0}),
                         [](const testing::TestParamInfo<TakenIds>& info) {
                             return info.param.name;
                         });

// ---------------------------------------------------------------------------------------------
// Insertion

TEST(TriangulationInsert, FirstPointSplitsTheSuperTriangleWithoutFlips) {
    const std::uint32_t faceId = nextFaceId;
    DelaunayTriangulation t;
    const std::uint32_t superId = t.faceMap.begin()->first;
    Vertex* v = newPoint(0.1, -0.3);
    ASSERT_TRUE(t.insert(v));

    // Ids 2, 3, 4 counted from the fresh triangulation's first id, and no more (no flip).
    EXPECT_EQ(nextFaceId, faceId + 5);
    std::vector<std::uint32_t> keys;
    for (const auto& entry : t.faceMap) keys.push_back(entry.first);
    EXPECT_EQ(keys, (std::vector<std::uint32_t>{faceId + 2, faceId + 3, faceId + 4}));
    EXPECT_EQ(t.vertexMap.count(v->id), 1u);
    ASSERT_EQ(v->oppositeFaces.size(), 3u);
    for (const auto& [id, across] : v->oppositeFaces) {
        EXPECT_EQ(t.faceMap.count(id), 1u);
        EXPECT_EQ(across, t.outerFace);
        EXPECT_TRUE(hasCorner(t.faceMap.at(id), v));
    }
    EXPECT_EQ(v->incidentFaces.size(), 3u);
    // The split triangle is gone from every record.
    for (const auto& entry : t.vertexMap) {
        EXPECT_EQ(entry.second->oppositeFaces.count(superId), 0u);
        for (const Face* face : entry.second->incidentFaces) EXPECT_NE(face->id, superId);
    }
    EXPECT_TRUE(TriangulationChecker::check(t));
}

TEST(TriangulationInsert, PointOutsideTheSuperTriangleChangesNothing) {
    const std::pair<double, double> outside[] = {
        {2000, 2000}, {0, -1001}, {1000.001, 1000}, {0, 1000.5}, {-3000, 0}};
    DelaunayTriangulation t;
    ASSERT_TRUE(insertChecked(t, 0.2, 0.3));
    ASSERT_TRUE(insertChecked(t, -0.4, 0.1));
    for (const auto& [x, y] : outside) {
        SCOPED_TRACE(testing::Message() << "(" << x << ", " << y << ")");
        const auto facesBefore = t.faceMap;
        const auto verticesBefore = t.vertexMap;
        std::vector<SortedSet<Face*>> incidentBefore;
        std::vector<SortedMap<std::uint32_t, Face*>> oppositeBefore;
        for (const auto& entry : t.vertexMap) {
            incidentBefore.push_back(entry.second->incidentFaces);
            oppositeBefore.push_back(entry.second->oppositeFaces);
        }
        const std::uint32_t faceIds = nextFaceId;
        Vertex* v = newPoint(x, y);
        EXPECT_FALSE(t.insert(v));
        EXPECT_EQ(t.faceMap, facesBefore);
        EXPECT_EQ(t.vertexMap, verticesBefore);
        EXPECT_EQ(nextFaceId, faceIds);
        std::size_t i = 0;
        for (const auto& entry : t.vertexMap) {
            EXPECT_EQ(entry.second->incidentFaces, incidentBefore[i]);
            EXPECT_EQ(entry.second->oppositeFaces, oppositeBefore[i]);
            ++i;
        }
        EXPECT_TRUE(v->incidentFaces.empty());
        EXPECT_TRUE(v->oppositeFaces.empty());
        delete v;  // still the caller's
    }
    EXPECT_TRUE(TriangulationChecker::check(t));
}

class RandomPoints : public testing::TestWithParam<std::uint32_t> {};

TEST_P(RandomPoints, TwoHundredGiveFourHundredAndOneDelaunayTriangles) {
    const std::uint32_t seed = GetParam();
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> coordinate(-1.0, 1.0);
    DelaunayTriangulation t;
    for (int i = 0; i < 200; ++i) {
        const double x = coordinate(random);
        const double y = coordinate(random);
        ASSERT_TRUE(insertChecked(t, x, y)) << "insertion " << i;
        ASSERT_EQ(t.faceMap.size(), 2u * (i + 1) + 1);
    }
    EXPECT_EQ(t.faceMap.size(), 401u);
    EXPECT_TRUE(TriangulationChecker::checkEmptyCircles(t));
    EXPECT_TRUE(TriangulationChecker::checkNoFlatTriangles(t));
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomPoints, testing::Values(1u, 2024u, 987654321u));

TEST(TriangulationInsert, TheSameRandomPointsInAnotherOrderGiveTheSameTriangles) {
    const std::uint32_t seed = 5150;
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> coordinate(-1.0, 1.0);
    std::vector<std::pair<double, double>> points(80);
    for (auto& p : points) p = {coordinate(random), coordinate(random)};
    DelaunayTriangulation forward;
    for (const auto& [x, y] : points) ASSERT_TRUE(insertChecked(forward, x, y));
    std::shuffle(points.begin(), points.end(), random);
    DelaunayTriangulation shuffled;
    for (const auto& [x, y] : points) ASSERT_TRUE(insertChecked(shuffled, x, y));
    EXPECT_EQ(triangleShapes(forward), triangleShapes(shuffled));
}

// A point on or beside the edge between the first point and the bottom super corner (x = 0).
// Exactly on that edge both triangles contain it and the older one is split; a hair off it,
// however small, only the triangle on its side contains it, and that one is split.
enum class Split { older, newer };

struct SharedEdgeCase {
    const char* name;
    double x;  // 0 is on the edge; the older triangle lies on the side x < 0
    Split split;
};

class PointOnSharedEdge : public testing::TestWithParam<SharedEdgeCase> {};

TEST_P(PointOnSharedEdge, SplitsTheOlderTriangleOnlyWhenExactlyOnIt) {
    const SharedEdgeCase& c = GetParam();
    DelaunayTriangulation t;
    const Vertex* bottom = t.vertexMap.rbegin()->second;  // (0, -1000), the last super corner
    ASSERT_EQ(bottom->y(), -1000.0);
    Vertex* first = nullptr;
    ASSERT_TRUE(insertChecked(t, 0.0, 0.0, &first));
    Vertex* probe = newPoint(c.x, -0.5);
    std::vector<DelaunayFace*> onEdge;
    for (const auto& entry : t.faceMap) {
        if (hasCorner(entry.second, first) && hasCorner(entry.second, bottom)) {
            onEdge.push_back(entry.second);
        }
    }
    ASSERT_EQ(onEdge.size(), 2u);
    DelaunayFace* older = onEdge[0];  // faceMap iterates by id
    DelaunayFace* newer = onEdge[1];
    ASSERT_LT(older->id, newer->id);
    for (int k = 0; k < 3; ++k) {
        const Vertex* corner = older->vertices[k];
        if (corner != first && corner != bottom) {
            ASSERT_LT(corner->x(), 0.0) << "the older triangle is not on the side x < 0";
        }
    }
    EXPECT_EQ(older->contains(probe), c.x <= 0.0);
    EXPECT_EQ(newer->contains(probe), c.x >= 0.0);
    const DelaunayFace* split = c.split == Split::older ? older : newer;
    std::set<const Vertex*> splitCorners(split->vertices, split->vertices + 3);
    const std::uint32_t firstNewId = nextFaceId;

    ASSERT_TRUE(t.insert(probe));
    EXPECT_TRUE(TriangulationChecker::check(t));
    EXPECT_TRUE(TriangulationChecker::checkNoFlatTriangles(t));
    EXPECT_TRUE(TriangulationChecker::checkEmptyCircles(t));
    // The three triangles of the split take the next three ids and are built on the split
    // triangle's corners; those that survived legalization show which one was split.
    int survivors = 0;
    for (std::uint32_t id = firstNewId; id < firstNewId + 3; ++id) {
        auto entry = t.faceMap.find(id);
        if (entry == t.faceMap.end()) continue;
        ++survivors;
        for (int k = 0; k < 3; ++k) {
            const Vertex* corner = entry->second->vertices[k];
            EXPECT_TRUE(corner == probe || splitCorners.count(corner) == 1)
                << "triangle " << id << " has corner " << corner->id
                << ", which is not a corner of the "
                << (c.split == Split::older ? "older" : "newer") << " triangle";
        }
    }
    EXPECT_GE(survivors, 2);
}

INSTANTIATE_TEST_SUITE_P(
    Positions, PointOnSharedEdge,
    testing::Values(SharedEdgeCase{"exactlyOnTheEdge", 0.0, Split::older},
                    SharedEdgeCase{"aHairOffOnTheNewerSide", 5e-10, Split::newer},
                    SharedEdgeCase{"theSmallestStepOffOnTheNewerSide",
                                   std::numeric_limits<double>::denorm_min(), Split::newer},
                    SharedEdgeCase{"aHairOffOnTheOlderSide", -5e-10, Split::older}),
    [](const testing::TestParamInfo<SharedEdgeCase>& info) { return info.param.name; });

// Four points on one circle, in convex position: either diagonal gives an empty-circle
// triangulation, and the tie rule of inCircleSign makes exactly one of them legal. Every one of
// the 24 insertion orders must end with that diagonal, whatever diagonal the insertions made
// first.
struct CocircularCase {
    const char* name;
    std::array<std::pair<double, double>, 4> corners;  // counterclockwise
};

class CocircularPoints : public testing::TestWithParam<CocircularCase> {};

TEST_P(CocircularPoints, GetTheDiagonalOfTheTieRuleInEveryOrder) {
    const CocircularCase& c = GetParam();
    double corners[4][2];
    for (int k = 0; k < 4; ++k) {
        corners[k][0] = c.corners[k].first;
        corners[k][1] = c.corners[k].second;
    }
    const double* a = corners[0];
    const double* b = corners[1];
    const double* cc = corners[2];
    const double* d = corners[3];
    ASSERT_EQ(exactInCircleSign(a, b, cc, d), 0) << "the four points are not cocircular";
    // Diagonal 0-2: triangles (0, 1, 2) and (0, 2, 3); diagonal 1-3: (0, 1, 3) and (1, 2, 3).
    const bool diagonal02Legal = inCircleSign(a, b, cc, d) < 0 && inCircleSign(a, cc, d, b) < 0;
    const bool diagonal13Legal = inCircleSign(a, b, d, cc) < 0 && inCircleSign(b, cc, d, a) < 0;
    ASSERT_NE(diagonal02Legal, diagonal13Legal);
    const int from = diagonal02Legal ? 0 : 1;

    std::array<int, 4> order = {0, 1, 2, 3};
    do {
        SCOPED_TRACE(testing::Message()
                     << "inserted in the order " << order[0] << order[1] << order[2] << order[3]);
        DelaunayTriangulation t;
        Vertex* placed[4] = {};
        for (int index : order) {
            ASSERT_TRUE(insertChecked(t, corners[index][0], corners[index][1], &placed[index]));
        }
        EXPECT_TRUE(hasEdge(t, placed[from], placed[from + 2]));
        EXPECT_FALSE(hasEdge(t, placed[1 - from], placed[3 - from]));
        EXPECT_TRUE(TriangulationChecker::checkEmptyCircles(t));
    } while (std::next_permutation(order.begin(), order.end()));
}

INSTANTIATE_TEST_SUITE_P(
    Rectangles, CocircularPoints,
    testing::Values(
        CocircularCase{"square", {{{-0.5, -0.5}, {0.5, -0.5}, {0.5, 0.5}, {-0.5, 0.5}}}},
        CocircularCase{"wideRectangle", {{{-0.6, -0.3}, {0.6, -0.3}, {0.6, 0.3}, {-0.6, 0.3}}}},
        CocircularCase{"tallRectangleOffCentre",
                       {{{-0.25, -0.5}, {0.75, -0.5}, {0.75, 0.125}, {-0.25, 0.125}}}},
        // A square standing on a corner: its diagonals are horizontal and vertical.
        CocircularCase{"diamond", {{{0.0, -0.5}, {0.5, 0.0}, {0.0, 0.5}, {-0.5, 0.0}}}}),
    [](const testing::TestParamInfo<CocircularCase>& info) { return info.param.name; });

TEST(TriangulationLegalize, PointInsideTheNeighboursCircleFlipsTheEdgeBetween) {
    DelaunayTriangulation t;
    Vertex* left = nullptr;
    Vertex* right = nullptr;
    Vertex* top = nullptr;
    ASSERT_TRUE(insertChecked(t, -0.5, 0.0, &left));
    ASSERT_TRUE(insertChecked(t, 0.5, 0.0, &right));
    ASSERT_TRUE(insertChecked(t, 0.0, 0.5, &top));
    // The triangle left-right-top (circle: centre 0, radius 0.5) lies above the edge; the new
    // point lies in the triangle below it but inside that circle.
    ASSERT_TRUE(hasEdge(t, left, right));
    const std::uint32_t firstNewId = nextFaceId;
    Vertex* v = nullptr;
    ASSERT_TRUE(insertChecked(t, 0.0, -0.1, &v));

    EXPECT_FALSE(hasEdge(t, left, right));
    EXPECT_TRUE(hasEdge(t, v, top));
    // One flip: N1 and N2 take the two ids after the split's three, share v and the far corner,
    // and each keeps one end of the old edge, seeing the other across the new one.
    EXPECT_EQ(nextFaceId, firstNewId + 5);
    EXPECT_EQ(v->incidentFaces.size(), 4u);
    ASSERT_EQ(t.faceMap.count(firstNewId + 3), 1u);
    ASSERT_EQ(t.faceMap.count(firstNewId + 4), 1u);
    DelaunayFace* n1 = t.faceMap.at(firstNewId + 3);
    DelaunayFace* n2 = t.faceMap.at(firstNewId + 4);
    for (const DelaunayFace* n : {n1, n2}) {
        EXPECT_TRUE(hasCorner(n, v));
        EXPECT_TRUE(hasCorner(n, top));
    }
    const Vertex* s0 = nullptr;
    const Vertex* s1 = nullptr;
    for (int k = 0; k < 3; ++k) {
        if (n1->vertices[k] != v && n1->vertices[k] != top) s0 = n1->vertices[k];
        if (n2->vertices[k] != v && n2->vertices[k] != top) s1 = n2->vertices[k];
    }
    ASSERT_NE(s0, nullptr);
    ASSERT_NE(s1, nullptr);
    EXPECT_EQ((std::set<const Vertex*>{s0, s1}), (std::set<const Vertex*>{left, right}));
    EXPECT_FALSE(hasCorner(n2, s0));
    EXPECT_FALSE(hasCorner(n1, s1));
    EXPECT_EQ(s0->oppositeFaces.at(n1->id), n2);
    EXPECT_EQ(s1->oppositeFaces.at(n2->id), n1);
    // The triangle that was legalized and the neighbour are gone from every record (the three
    // split ids other than survivors, and the neighbour's id, are keys nowhere).
    for (std::uint32_t id = firstNewId; id < firstNewId + 3; ++id) {
        if (t.faceMap.count(id) != 0) continue;
        for (const auto& entry : t.vertexMap) EXPECT_EQ(entry.second->oppositeFaces.count(id), 0u);
    }
}

// A split whose outer neighbour is flat: found by containment, that neighbour had no far corner
// to re-point (all its corners lie on the split triangle's boundary), and m kept recording the
// split triangle. Built by hand: the triangle below a-b is split, and across a-b lies the flat
// triangle a-m-b under the two triangles on m.
//
//              c
//            /   \ .
//          a --m-- b      (a-m-b is a flat triangle)
//            \   /
//              d
TEST(TriangulationInsert, FlatNeighbourOfTheSplitTriangleIsRepointedAndFlippedAway) {
    DelaunayTriangulation t;
    for (auto& entry : t.faceMap) delete entry.second;
    t.faceMap.clear();
    for (auto& entry : t.vertexMap) {
        entry.second->incidentFaces.clear();
        entry.second->oppositeFaces.clear();
    }
    Vertex* a = newPoint(-1, 0);
    Vertex* b = newPoint(1, 0);
    Vertex* m = newPoint(0, 0);
    Vertex* c = newPoint(0, 1);
    Vertex* d = newPoint(0, -1);
    for (Vertex* w : {a, b, m, c, d}) t.vertexMap.emplace(w->id, w);
    auto* lower = new DelaunayFace(a, b, d);  // the oldest, so the walk finds it first
    auto* flat = new DelaunayFace(a, m, b);
    auto* upperLeft = new DelaunayFace(a, m, c);
    auto* upperRight = new DelaunayFace(m, b, c);
    Face* outer = t.outerFace;
    const struct {
        DelaunayFace* face;
        Vertex* corner;
        Face* across;
    } records[] = {{lower, a, outer},          {lower, b, outer},          {lower, d, flat},
                   {flat, a, upperRight},      {flat, m, lower},           {flat, b, upperLeft},
                   {upperLeft, a, upperRight}, {upperLeft, m, outer},      {upperLeft, c, flat},
                   {upperRight, m, outer},     {upperRight, b, upperLeft}, {upperRight, c, flat}};
    for (const auto& record : records) {
        t.faceMap.emplace(record.face->id, record.face);
        record.corner->incidentFaces.insert(record.face);
        record.corner->oppositeFaces.emplace(record.face->id, record.across);
    }

    // Both triangles are released during the insertion: only their ids are looked at after it.
    const std::uint32_t lowerId = lower->id;
    const std::uint32_t flatId = flat->id;
    Vertex* v = newPoint(0.0, -0.5);
    ASSERT_TRUE(t.insert(v));
    EXPECT_EQ(t.faceMap.count(lowerId), 0u);
    // The flat triangle's far corner m is found by identity, so m records the piece on a-b,
    // not the split triangle; m lies inside that piece's circle, and the flip across a-b takes
    // the flat triangle away.
    EXPECT_EQ(t.faceMap.count(flatId), 0u);
    bool joined = false;
    for (const Face* around : v->incidentFaces) {
        for (int k = 0; k < 3; ++k) joined = joined || around->vertices[k] == m;
    }
    EXPECT_TRUE(joined) << "no edge from the new point to m";
    for (const auto& entry : t.faceMap) {
        EXPECT_FALSE(entry.second->isFlat()) << "triangle " << entry.first << " is flat";
    }
}

TEST(TriangulationLegalize, SuperTriangleEdgeReturnsAtOnce) {
    DelaunayTriangulation t;
    Vertex* v = nullptr;
    ASSERT_TRUE(insertChecked(t, 0.3, 0.3, &v));
    const auto facesBefore = t.faceMap;
    const std::uint32_t faceIds = nextFaceId;
    for (const auto& entry : facesBefore) t.legalize(v, entry.second);
    EXPECT_EQ(t.faceMap, facesBefore);
    EXPECT_EQ(nextFaceId, faceIds);
}

// ---------------------------------------------------------------------------------------------
// The click lattice

// Regression: a click exactly between two clicks of one pixel row lies on their common edge. The
// split left a zero-area triangle on that edge, which legalization once kept when its in-circle
// value came out near zero; that triangle then contained every later click on the row's line,
// so a click further along the row split it, far from where the click was. A zero-area piece is
// now flipped whatever the sign, and no triangle may stay flat.
struct RowCase {
    const char* name;
    int rowPixel;
    int rowJitter;
    std::array<int, 7> columnJitters;
};

class ClicksAlongOnePixelRow : public testing::TestWithParam<RowCase> {};

TEST_P(ClicksAlongOnePixelRow, ZeroAreaTriangleOnTheEdgeIsFlippedAway) {
    const RowCase& c = GetParam();
    const double y = latticeCoordinate(c.rowPixel, c.rowJitter);
    const double leftX = latticeCoordinate(100, c.columnJitters[0]);
    const double rightX = latticeCoordinate(140, c.columnJitters[1]);
    const double between = (leftX + rightX) * 0.5;
    const double further[] = {
        latticeCoordinate(180, c.columnJitters[2]), latticeCoordinate(220, c.columnJitters[3]),
        latticeCoordinate(60, c.columnJitters[4]), latticeCoordinate(300, c.columnJitters[5]),
        latticeCoordinate(20, c.columnJitters[6])};
    std::vector<double> xs = {leftX, rightX, between};
    xs.insert(xs.end(), std::begin(further), std::end(further));

    DelaunayTriangulation t;
    for (std::size_t i = 0; i < xs.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "click " << i << " at (" << xs[i] << ", " << y << ")");
        ASSERT_TRUE(insertChecked(t, xs[i], y));
        ASSERT_TRUE(TriangulationChecker::checkNoFlatTriangles(t));
        ASSERT_TRUE(TriangulationChecker::checkEmptyCircles(t));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ClicksAlongOnePixelRow,
    testing::Values(RowCase{"middleRowNoJitter", 200, 0, {0, 0, 0, 0, 0, 0, 0}},
                    RowCase{"upperRowJitterUp", 120, 1, {1, -1, 0, 1, -1, 0, 1}},
                    RowCase{"lowerRowJitterDown", 310, -1, {-1, -1, 1, 0, 0, -1, 1}},
                    RowCase{"topEdgeRow", 0, 0, {0, 1, -1, 0, 1, -1, 0}}),
    [](const testing::TestParamInfo<RowCase>& info) { return info.param.name; });

// Clicks on the lattice in the patterns people make: rows, columns, diagonals and grids, in a
// shuffled order, with no jitter, one shared jitter, or random jitter; a click within the drop
// distance of a placed point is skipped, as the input window does.
enum class Jitter { none, shared, random };

struct LatticeCase {
    const char* name;
    std::uint32_t seed;
    Jitter jitter;
};

std::vector<std::pair<int, int>> latticePattern(std::mt19937& random, int pattern) {
    std::vector<std::pair<int, int>> pixels;
    std::uniform_int_distribution<int> spacingOf(12, 30);
    const int spacing = spacingOf(random);
    const int count = std::min(windowPixels / spacing, 14);
    std::uniform_int_distribution<int> offsetOf(0, windowPixels - spacing * (count - 1));
    const int offset = offsetOf(random);
    const int fixed = std::uniform_int_distribution<int>(0, windowPixels)(random);
    switch (pattern) {
        case 0:  // a row
            for (int i = 0; i < count; ++i) pixels.push_back({offset + i * spacing, fixed});
            break;
        case 1:  // a column
            for (int i = 0; i < count; ++i) pixels.push_back({fixed, offset + i * spacing});
            break;
        case 2:  // the main diagonal
            for (int i = 0; i < count; ++i) {
                pixels.push_back({offset + i * spacing, offset + i * spacing});
            }
            break;
        case 3:  // the other diagonal
            for (int i = 0; i < count; ++i) {
                pixels.push_back({offset + i * spacing, windowPixels - offset - i * spacing});
            }
            break;
        default: {  // a k x k grid, k from 3 to 10
            const int k = pattern - 1;
            const int gridSpacing = std::min(spacing + 8, windowPixels / k);
            const int gridOffset =
                std::uniform_int_distribution<int>(0, windowPixels - gridSpacing * (k - 1))(random);
            for (int i = 0; i < k; ++i) {
                for (int j = 0; j < k; ++j) {
                    pixels.push_back({gridOffset + i * gridSpacing, gridOffset + j * gridSpacing});
                }
            }
        }
    }
    return pixels;
}

class LatticeClicks : public testing::TestWithParam<LatticeCase> {};

TEST_P(LatticeClicks, KeepEveryInvariantAfterEveryClick) {
    const LatticeCase& c = GetParam();
    std::mt19937 random(c.seed);
    std::uniform_int_distribution<int> jitterOf(-1, 1);
    const int sharedJitterX = jitterOf(random);
    const int sharedJitterY = jitterOf(random);
    // Patterns 0 to 3 are lines, 4 to 11 the grids 3 x 3 to 10 x 10.
    for (int pattern = 0; pattern < 12; ++pattern) {
        std::vector<std::pair<int, int>> pixels = latticePattern(random, pattern);
        std::shuffle(pixels.begin(), pixels.end(), random);
        // Two patterns at once, so that lines and grids cross each other.
        std::vector<std::pair<int, int>> second = latticePattern(random, (pattern + 5) % 12);
        std::shuffle(second.begin(), second.end(), random);
        pixels.insert(pixels.end(), second.begin(), second.end());

        DelaunayTriangulation t;
        std::vector<std::pair<double, double>> placed;
        for (const auto& [px, py] : pixels) {
            int jx = 0;
            int jy = 0;
            if (c.jitter == Jitter::shared) {
                jx = sharedJitterX;
                jy = sharedJitterY;
            } else if (c.jitter == Jitter::random) {
                jx = jitterOf(random);
                jy = jitterOf(random);
            }
            const double x = latticeCoordinate(px, jx);
            const double y = latticeCoordinate(py, jy);
            if (!ClickLattice::addClick(placed, x, y)) continue;
            SCOPED_TRACE(testing::Message()
                         << "seed " << c.seed << ", pattern " << pattern << ", click "
                         << placed.size() << " at pixel (" << px << ", " << py << ")");
            ASSERT_TRUE(insertChecked(t, x, y));
            ASSERT_TRUE(TriangulationChecker::checkNoFlatTriangles(t));
        }
        SCOPED_TRACE(testing::Message() << "seed " << c.seed << ", pattern " << pattern);
        EXPECT_EQ(t.faceMap.size(), 2 * placed.size() + 1);
        EXPECT_TRUE(TriangulationChecker::checkEmptyCircles(t));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, LatticeClicks,
    testing::Values(LatticeCase{"noJitter", 11, Jitter::none},
                    LatticeCase{"sharedJitter", 12, Jitter::shared},
                    LatticeCase{"sharedJitterOtherSeed", 99, Jitter::shared},
                    LatticeCase{"randomJitter", 13, Jitter::random},
                    LatticeCase{"randomJitterOtherSeed", 31337, Jitter::random}),
    [](const testing::TestParamInfo<LatticeCase>& info) { return info.param.name; });

}  // namespace

namespace {

// Regressions of windows larger than 666 pixels, whose click lattice is fine enough that twice a
// triangle's area falls below 1e-6 without being zero: an absolute tolerance of that size once
// called such triangles flat. The exact sign tells them apart from flat ones.

// Three clicks in one pixel row of a 700-pixel window, jittered (0, +1), (-1, 0), (-1, -1): the
// middle point lies 9e-7 below the line through the others. The flat triangle came out
// clockwise, was flipped across a short edge, and one triangle then stood twice in faceMap.
TEST(FineLattice, ThreeClicksInA700PixelRowKeepATiling) {
    const double points[3][2] = {{0.85142857142857142, -0.021904761904761958},
                                 {0.90476190476190477, -0.022857142857142909},
                                 {0.95904761904761904, -0.02380952380952386}};
    DelaunayTriangulation t;
    for (const auto& p : points) {
        ASSERT_TRUE(insertChecked(t, p[0], p[1]));
        ASSERT_TRUE(TriangulationChecker::check(t));
    }
    EXPECT_EQ(t.faceMap.size(), 7u);
}

// Nine clicks in one pixel row or column of a fine window, 19 to 40 pixels apart, each jittered
// at random: seeds at which the triangulation folded (adjacency records naming faces that had
// left the map, areas no longer summing to the super-triangle's), at the click given.
struct NineClicksCase {
    const char* name;
    double viewSize;
    unsigned seed;
};

class NineClicksInALine : public testing::TestWithParam<NineClicksCase> {};

TEST_P(NineClicksInALine, KeepEveryInvariantAfterEveryClick) {
    const NineClicksCase& c = GetParam();
    std::mt19937 generator(c.seed);
    const int size = static_cast<int>(c.viewSize);
    const int spacing = std::uniform_int_distribution<int>(19, 40)(generator);
    const int fixed = std::uniform_int_distribution<int>(0, size - 1)(generator);
    const int start = std::uniform_int_distribution<int>(0, size - 1 - 8 * spacing)(generator);
    const bool column = c.seed % 2 == 1;
    std::uniform_int_distribution<int> jitter(-1, 1);
    DelaunayTriangulation t;
    std::vector<std::pair<double, double>> placed;
    for (int k = 0; k < 9; ++k) {
        const int along = start + k * spacing;
        const double x =
            ClickLattice::viewCoordinate(column ? fixed : along, jitter(generator), c.viewSize);
        const double y =
            ClickLattice::viewCoordinate(column ? along : fixed, jitter(generator), c.viewSize);
        if (!ClickLattice::addClick(placed, x, y)) continue;
        SCOPED_TRACE(testing::Message() << "click " << k << " at (" << x << ", " << y << ")");
        ASSERT_TRUE(insertChecked(t, x, y));
        ASSERT_TRUE(TriangulationChecker::check(t));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Seeds, NineClicksInALine,
    testing::Values(NineClicksCase{"row700Seed154FoldedAtTheNinth", 700, 154},
                    NineClicksCase{"column700Seed41FoldedAtTheFourth", 700, 41},
                    NineClicksCase{"column1000Seed87FoldedAtTheNinth", 1000, 87},
                    NineClicksCase{"row1000Seed154FoldedAtTheNinth", 1000, 154}),
    [](const testing::TestParamInfo<NineClicksCase>& info) { return info.param.name; });

// Clicks in one pixel row of a fine window, evenly spaced, each a third of a pixel up, down or
// not at all in turn, and a third of a pixel left, right or not at all at random; clicked in a
// shuffled order. Three neighbouring clicks then lie almost on one line: twice their triangle's
// area is a small multiple of a jitter step squared, below 1e-6 and still not zero, the
// triangles an absolute tolerance once called flat. By the exact sign no triangle may be flat,
// and every validator must pass after every click.
struct FineRowCase {
    const char* name;
    double viewSize;
    unsigned seed;
};

class ClicksInAFinePixelRow : public testing::TestWithParam<FineRowCase> {};

TEST_P(ClicksInAFinePixelRow, LeaveNoFlatTriangleAndPassEveryValidator) {
    const FineRowCase& c = GetParam();
    // Twice the area below which the old tolerance called three points collinear.
    constexpr double thinDoubleArea = 1e-6;
    constexpr int maxClicks = 30;
    std::mt19937 generator(c.seed);
    const int size = static_cast<int>(c.viewSize);
    // More than the click distance of 0.05 apart, so that no click is dropped.
    const int minSpacing = static_cast<int>(0.05 * c.viewSize / 2.0) + 1;
    const int spacing = std::uniform_int_distribution<int>(minSpacing, 2 * minSpacing)(generator);
    const int count = std::min(maxClicks, size / spacing);
    const int start =
        std::uniform_int_distribution<int>(0, size - (count - 1) * spacing)(generator);
    const int row = std::uniform_int_distribution<int>(0, size)(generator);
    const int phase = std::uniform_int_distribution<int>(0, 2)(generator);
    std::uniform_int_distribution<int> jitter(-1, 1);
    std::vector<std::pair<double, double>> clicks;
    for (int k = 0; k < count; ++k) {
        clicks.push_back(
            {ClickLattice::viewCoordinate(start + k * spacing, jitter(generator), c.viewSize),
             ClickLattice::viewCoordinate(row, (k + phase) % 3 - 1, c.viewSize)});
    }
    // The row holds the triples this test is about: neighbours almost on one line.
    int thinTriples = 0;
    for (std::size_t k = 0; k + 2 < clicks.size(); ++k) {
        const auto& [x0, y0] = clicks[k];
        const auto& [x1, y1] = clicks[k + 1];
        const auto& [x2, y2] = clicks[k + 2];
        const double doubleArea = (x1 - x0) * (y2 - y0) - (y1 - y0) * (x2 - x0);
        if (doubleArea != 0.0 && std::fabs(doubleArea) < thinDoubleArea) ++thinTriples;
    }
    EXPECT_GT(thinTriples, 0) << "seed " << c.seed;
    std::shuffle(clicks.begin(), clicks.end(), generator);

    DelaunayTriangulation t;
    std::vector<std::pair<double, double>> placed;
    for (std::size_t k = 0; k < clicks.size(); ++k) {
        const auto [x, y] = clicks[k];
        ASSERT_TRUE(ClickLattice::addClick(placed, x, y));
        SCOPED_TRACE(testing::Message()
                     << "seed " << c.seed << ", click " << k << " at (" << x << ", " << y << ")");
        ASSERT_TRUE(insertChecked(t, x, y));  // includes the exact counterclockwise test
        ASSERT_TRUE(TriangulationChecker::checkNoFlatTriangles(t));
        ASSERT_TRUE(TriangulationChecker::checkEmptyCircles(t));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Windows, ClicksInAFinePixelRow,
    testing::Values(FineRowCase{"row700Seed3", 700, 3}, FineRowCase{"row700Seed58", 700, 58},
                    FineRowCase{"row4000Seed3", 4000, 3}, FineRowCase{"row4000Seed77", 4000, 77}),
    [](const testing::TestParamInfo<FineRowCase>& info) { return info.param.name; });

// Points of one pixel column of a 1000-pixel window, one to a few pixels apart, jittered by a
// third of a pixel and placed without the click distance (as a caller of the triangulation may):
// the last lies exactly on the line of an edge (x = 0.69), just past its end. The triangle on that
// edge does not contain it (containment is exact); split there, the piece on that edge had no
// area and lay over its neighbour, and no flip could take it away. The triangle that holds the
// point is split instead.
TEST(FineLattice, PointOnAnEdgesLinePastItsEndSplitsTheTriangleThatHoldsIt) {
    const double points[][2] = {
        {0.68933333333333324, 0.8693333333333334},  {0.69066666666666665, 0.89933333333333321},
        {0.68933333333333324, 0.90466666666666662}, {0.68999999999999995, 0.8933333333333332},
        {0.69066666666666665, 0.91199999999999992}, {0.68933333333333324, 0.87599999999999989},
        {0.69066666666666665, 0.91066666666666662}, {0.68999999999999995, 0.87999999999999989},
        {0.69066666666666665, 0.91933333333333322}, {0.69066666666666665, 0.92733333333333323},
        {0.69066666666666665, 0.87466666666666681}, {0.68999999999999995, 0.90733333333333321},
        {0.68933333333333324, 0.92999999999999994}, {0.68999999999999995, 0.94799999999999995},
        {0.68933333333333324, 0.94599999999999995}, {0.69066666666666665, 0.93466666666666665},
        {0.69066666666666665, 0.86666666666666681}, {0.69066666666666665, 0.8673333333333334},
        {0.68999999999999995, 0.91333333333333322}, {0.69066666666666665, 0.94066666666666665},
        {0.68933333333333324, 0.8913333333333332},  {0.68999999999999995, 0.94466666666666665},
        {0.68933333333333324, 0.92666666666666664}, {0.68999999999999995, 0.8819999999999999},
        {0.69066666666666665, 0.92266666666666663}, {0.68933333333333324, 0.93799999999999994},
        {0.68999999999999995, 0.88333333333333319}};
    DelaunayTriangulation t;
    for (const auto& p : points) {
        SCOPED_TRACE(testing::Message() << "point (" << p[0] << ", " << p[1] << ")");
        ASSERT_TRUE(insertChecked(t, p[0], p[1]));
    }
}

}  // namespace

namespace {

// Points anywhere on a random line of the square or within 1e-16 to 1e-3 of it (a quarter of
// them on it up to rounding), some scattered, kept 0.05 apart as clicks are: clusters of
// triangles of almost no area whose neighbours are almost flat along the same line. The
// triangulation stays a tiling of proper triangles, Delaunay edge by edge, after every point,
// and every insertion makes exactly the flips its new vertex's triangles count.
TEST(FineLattice, NearlyCollinearDoublesKeepATiling) {
    for (unsigned seed = 0; seed < 1500; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        std::mt19937 generator(seed);
        std::uniform_real_distribution<double> coordinate(-1.0, 1.0);
        std::uniform_real_distribution<double> along(0.0, 1.0);
        std::uniform_int_distribution<int> exponent(-16, -3);
        const double ax = coordinate(generator);
        const double ay = coordinate(generator);
        const double bx = coordinate(generator);
        const double by = coordinate(generator);
        DelaunayTriangulation t;
        std::vector<std::pair<double, double>> placed;
        const int count = 5 + static_cast<int>(seed % 20);
        for (int i = 0; i < count; ++i) {
            const double s = along(generator);
            const double offset = generator() % 4 == 0 ? 0.0
                                                       : std::pow(10.0, exponent(generator)) *
                                                             (generator() % 2 == 0 ? 1.0 : -1.0);
            double x = ax + s * (bx - ax) - offset * (by - ay);
            double y = ay + s * (by - ay) + offset * (bx - ax);
            if (generator() % 5 == 0) {
                x = coordinate(generator);
                y = coordinate(generator);
            }
            if (!ClickLattice::addClick(placed, x, y)) continue;
            ASSERT_TRUE(insertChecked(t, x, y)) << "point " << i;
        }
    }
}

}  // namespace
