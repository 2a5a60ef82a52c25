#include "geometry/hull/HullValidation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "geometry/hull/ConvexHull.h"
#include "geometry/hull/HullFace.h"
#include "geometry/kernel/Vertex.h"

// The hull validators must see each kind of fault they promise to find: the hull of seeded
// points passes, and each corruption, made on a fresh hull, is reported by a line that names
// the rule it breaks.

namespace {

using Geometry::HullFace;

constexpr unsigned pointSeed = 91u;
constexpr int pointCount = 30;

// The plane point (x, y) lifted to the unit paraboloid z = x^2 + y^2 + 1.
Vertex* lifted(double x, double y) {
    return new Vertex(new double[3]{x, y, x * x + y * y + 1.0}, 3);
}

void insertSeededPoints(ConvexHull& hull) {
    std::mt19937 generator(pointSeed);
    std::uniform_real_distribution<double> coordinate(-0.9, 0.9);
    for (int i = 0; i < pointCount; ++i) {
        const double x = coordinate(generator);
        const double y = coordinate(generator);
        hull.insert(lifted(x, y));
    }
}

HullFace* middleFace(const ConvexHull& hull) {
    return std::next(hull.faceMap.begin(), static_cast<long>(hull.faceMap.size() / 2))->second;
}

bool someLineHas(const std::vector<std::string>& lines, const std::string& phrase) {
    return std::any_of(lines.begin(), lines.end(), [&phrase](const std::string& line) {
        return line.find(phrase) != std::string::npos;
    });
}

struct Corruption {
    const char* name;
    std::function<void(ConvexHull&, HullFace*)> apply;
    const char* phrase;  // in some line of the report
    bool linksOnly;      // found by neighborLinkViolations as well
};

void PrintTo(const Corruption& c, std::ostream* os) { *os << c.name; }

class HullValidation : public testing::TestWithParam<Corruption> {};

TEST_P(HullValidation, ReportsTheCorruption) {
    SCOPED_TRACE(testing::Message() << "points of seed " << pointSeed);
    ConvexHull hull;
    insertSeededPoints(hull);
    ASSERT_TRUE(hull.valid && !hull.flat);
    ASSERT_EQ(hullViolations(hull), std::vector<std::string>());
    ASSERT_EQ(neighborLinkViolations(hull), std::vector<std::string>());
    GetParam().apply(hull, middleFace(hull));
    const std::vector<std::string> found = hullViolations(hull);
    EXPECT_TRUE(someLineHas(found, GetParam().phrase))
        << testing::PrintToString(found) << " names no \"" << GetParam().phrase << "\"";
    EXPECT_EQ(neighborLinkViolations(hull).empty(), !GetParam().linksOnly);
}

const Corruption corruptions[] = {
    {"NormalScaled", [](ConvexHull&, HullFace* f) { f->normal[0] = 2.0 * f->normal[0] + 1.0; },
     "normal differs", false},
    // Turned inside out: its edges run the way its neighbours' do, and its normal (recomputed,
    // so that it matches the corners) points into the hull.
    {"FaceTurned",
     [](ConvexHull&, HullFace* f) {
         std::swap(f->vertices[1], f->vertices[2]);
         f->computeNormal();
     },
     "has no opposite face", true},
    {"IncidentSetMissesAFace",
     [](ConvexHull&, HullFace* f) { f->vertices[0]->incidentFaces.erase(f); }, "incident set has",
     false},
    // A corner moved far out in the plane: faces elsewhere no longer hold it behind them.
    {"CornerMovedOut",
     [](ConvexHull&, HullFace* f) {
         Vertex* v = f->vertices[0];
         v->coords[0] *= 3.0;
         v->coords[1] *= 3.0;
     },
     "sees face", false},
    {"LinkCleared", [](ConvexHull&, HullFace* f) { f->neighbors[0] = nullptr; }, "no neighbour",
     true},
    {"LinkToTheFaceAcrossAnotherEdge",
     [](ConvexHull&, HullFace* f) { f->neighbors[0] = f->neighbors[1]; },
     "neighbour lacks the edge", true},
    {"LinkNotReturned",
     [](ConvexHull& hull, HullFace* f) {
         HullFace* across = f->neighbors[0];
         for (HullFace*& back : across->neighbors) {
             if (back == f)
                 back = hull.faceMap.begin()->second == f ? std::next(hull.faceMap.begin())->second
                                                          : hull.faceMap.begin()->second;
         }
     },
     "does not link back", true},
};

INSTANTIATE_TEST_SUITE_P(Corruptions, HullValidation, testing::ValuesIn(corruptions),
                         [](const testing::TestParamInfo<Corruption>& info) {
                             return std::string(info.param.name);
                         });

// Hulls that are not closed are reported as such, whatever their faces.
TEST(HullValidationStates, AnEmptyOrFlatHullIsNoClosedHull) {
    ConvexHull hull;
    EXPECT_TRUE(someLineHas(hullViolations(hull), "not valid"));
    // On the diagonal, exactly.
    for (int i = 0; i < 5; ++i) hull.insert(lifted(-0.5 + 0.25 * i, -0.5 + 0.25 * i));
    ASSERT_TRUE(hull.valid && hull.flat);
    EXPECT_TRUE(someLineHas(hullViolations(hull), "flat"));
    // The stand-in faces of a flat hull are linked all the same.
    EXPECT_EQ(neighborLinkViolations(hull), std::vector<std::string>());
}

}  // namespace
