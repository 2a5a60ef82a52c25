#include "geometry/triangulation/TriangulationValidation.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <functional>
#include <iterator>
#include <random>
#include <utility>

// The validators must see each kind of fault they promise to find: a sound triangulation of
// seeded points passes, and each corruption, made on a fresh copy, is reported.

namespace {

using Geometry::DelaunayFace;
using Geometry::Face;

void placeSeededPoints(DelaunayTriangulation& t, unsigned seed, int count) {
    std::mt19937 generator(seed);
    std::uniform_real_distribution<double> coordinate(-1.0, 1.0);
    for (int i = 0; i < count; ++i) {
        const double x = coordinate(generator);
        const double y = coordinate(generator);
        ASSERT_TRUE(t.insert(new Vertex(new double[2]{x, y}, 2)));
    }
}

// A triangle without a super corner, in the middle of the placed points.
DelaunayFace* innerTriangle(DelaunayTriangulation& t) {
    for (auto it = std::next(t.faceMap.begin(), t.faceMap.size() / 2); it != t.faceMap.end();
         ++it) {
        const DelaunayFace* f = it->second;
        if (!f->vertices[0]->isSuper && !f->vertices[1]->isSuper && !f->vertices[2]->isSuper) {
            return it->second;
        }
    }
    return nullptr;
}

struct Corruption {
    const char* name;
    std::function<void(DelaunayTriangulation&, DelaunayFace*)> apply;
    bool emptyCircleFault;  // found by the brute-force circle test rather than the invariants
};

class TriangulationValidation : public testing::TestWithParam<Corruption> {};

TEST_P(TriangulationValidation, ReportsTheCorruption) {
    DelaunayTriangulation t;
    placeSeededPoints(t, 77u, 40);
    ASSERT_TRUE(triangulationViolations(t).empty());
    ASSERT_TRUE(emptyCircleViolations(t).empty());
    ASSERT_TRUE(flatTriangles(t).empty());
    DelaunayFace* face = innerTriangle(t);
    ASSERT_NE(face, nullptr);
    GetParam().apply(t, face);
    if (GetParam().emptyCircleFault) {
        EXPECT_FALSE(emptyCircleViolations(t).empty());
    } else {
        EXPECT_FALSE(triangulationViolations(t).empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Corruptions, TriangulationValidation,
    testing::Values(Corruption{"cornersClockwise",
                               [](DelaunayTriangulation&, DelaunayFace* f) {
                                   std::swap(f->vertices[0], f->vertices[1]);
                               },
                               false},
                    Corruption{"oppositeRecordPointsAtAnotherFace",
                               [](DelaunayTriangulation& t, DelaunayFace* f) {
                                   Face*& across = f->vertices[0]->oppositeFaces.at(f->id);
                                   across = t.faceMap.begin()->second == across
                                                ? std::next(t.faceMap.begin())->second
                                                : t.faceMap.begin()->second;
                               },
                               false},
                    Corruption{"incidentSetMissesAFace",
                               [](DelaunayTriangulation&, DelaunayFace* f) {
                                   f->vertices[1]->incidentFaces.erase(f);
                               },
                               false},
                    Corruption{"faceGoneFromFaceMap",
                               [](DelaunayTriangulation& t, DelaunayFace* f) {
                                   // Kept alive (the records still name it) and released at exit.
                                   static std::vector<std::unique_ptr<DelaunayFace>> departed;
                                   t.faceMap.erase(f->id);
                                   departed.emplace_back(f);
                               },
                               false},
                    // A corner moved to the centre of the circle of the triangle across its
                    // opposite edge (a triangle it is not a corner of): the records are untouched,
                    // but that circle now holds a vertex.
                    Corruption{"cornerMovedIntoANeighboursCircle",
                               [](DelaunayTriangulation&, DelaunayFace* f) {
                                   Vertex* w = f->vertices[0];
                                   const auto* across =
                                       static_cast<const DelaunayFace*>(w->oppositeFaces.at(f->id));
                                   w->coords[0] = across->centerX;
                                   w->coords[1] = across->centerY;
                               },
                               true}),
    [](const testing::TestParamInfo<Corruption>& info) { return info.param.name; });

}  // namespace
