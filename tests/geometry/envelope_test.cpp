#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <list>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "geometry/envelope/UpperEnvelope.h"
#include "geometry/hull/ConvexHull.h"
#include "geometry/hull/HullFace.h"
#include "geometry/hull/HullRing.h"
#include "geometry/kernel/LiftSurface.h"
#include "geometry/kernel/Vertex.h"
#include "tests/support/EnvelopeChecker.h"
#include "tests/support/HullChecker.h"

namespace {

constexpr LiftSurface unitSurface{1.0, 0.0, 0.0, 1.0};

Vertex* lift(double x, double y, const LiftSurface& s) {
    const double dx = x - s.centerX;
    const double dy = y - s.centerY;
    return new Vertex(new double[3]{x, y, s.slope * (dx * dx + dy * dy) + s.offset}, 3);
}

struct PlanePoint {
    double x;
    double y;
};

// Circumcentre as the crossing of the perpendicular bisectors of p-q and p-r, by Cramer's rule.
PlanePoint circumcentreOf(PlanePoint p, PlanePoint q, PlanePoint r) {
    const double a1 = q.x - p.x, b1 = q.y - p.y;
    const double a2 = r.x - p.x, b2 = r.y - p.y;
    const double c1 = (a1 * (q.x + p.x) + b1 * (q.y + p.y)) / 2.0;
    const double c2 = (a2 * (r.x + p.x) + b2 * (r.y + p.y)) / 2.0;
    const double d = a1 * b2 - a2 * b1;
    return {(c1 * b2 - c2 * b1) / d, (a1 * c2 - a2 * c1) / d};
}

// Owns a hull and the envelope built over it; releases the envelope on every rebuild.
class EnvelopeTest : public ::testing::Test {
  protected:
    ~EnvelopeTest() override { releaseEnvelope(envelope); }

    Vertex* add(double x, double y) {
        Vertex* v = lift(x, y, surface);
        hull.insert(v);
        return v;
    }
    void build() {
        releaseEnvelope(envelope);
        buildUpperEnvelope(hull, surface, envelope);
    }
    const Geometry::HullFace* faceOf(const Vertex* v) const {
        auto face = envelope.begin();
        for (const auto& entry : hull.vertexMap) {
            if (entry.second == v) return *face;
            ++face;
        }
        return nullptr;
    }
    static bool isUpper(const Geometry::Face* f) {
        return static_cast<const Geometry::HullFace*>(f)->normal[2] > 0.0;
    }
    static std::size_t lowerFacesAt(const Vertex* v) {
        return static_cast<std::size_t>(
            std::count_if(v->incidentFaces.begin(), v->incidentFaces.end(),
                          [](const Geometry::Face* f) { return !isUpper(f); }));
    }

    LiftSurface surface = unitSurface;
    ConvexHull hull;
    std::list<Geometry::HullFace*> envelope;
};

TEST_F(EnvelopeTest, IsEmptyWithThreePoints) {
    add(-0.5, -0.4);
    add(0.6, -0.3);
    add(0.1, 0.7);
    build();
    EXPECT_TRUE(envelope.empty());
}

// Four plane points in convex position: two lower faces (the two triangles), two upper ones,
// and every point on the boundary, so every envelope face is closed by two far points.
TEST_F(EnvelopeTest, FourPointsInConvexPositionGiveOnlyUnboundedFaces) {
    Vertex* corners[4] = {add(-0.7, -0.6), add(0.8, -0.5), add(0.6, 0.7), add(-0.5, 0.4)};
    build();
    ASSERT_TRUE(EnvelopeChecker::check(hull, envelope, surface));
    for (const Vertex* v : corners) {
        const Geometry::HullFace* face = faceOf(v);
        EXPECT_EQ(static_cast<std::size_t>(face->vertexCount), lowerFacesAt(v) + 2)
            << "vertex " << v->id;
    }
}

// The diagonal's ends see the two lower faces on either side of one upper face B: both far
// points come from B's dual point, one beyond each lower face's dual point.
TEST_F(EnvelopeTest, UpperFaceBetweenTwoLowerFacesGivesTwoFarPoints) {
    const PlanePoint plane[4] = {{-0.7, -0.6}, {0.8, -0.5}, {0.6, 0.7}, {-0.5, 0.4}};
    Vertex* corners[4];
    for (int i = 0; i < 4; ++i) corners[i] = add(plane[i].x, plane[i].y);
    build();
    ASSERT_TRUE(EnvelopeChecker::check(hull, envelope, surface));
    int checked = 0;
    for (int i = 0; i < 4; ++i) {
        const Vertex* v = corners[i];
        if (lowerFacesAt(v) != 2) continue;
        ++checked;
        std::vector<PlanePoint> lowerCentres;
        PlanePoint upperCentre{0.0, 0.0};
        for (const Geometry::Face* f : v->incidentFaces) {
            const double* p = f->vertices[0]->coords;
            const double* q = f->vertices[1]->coords;
            const double* r = f->vertices[2]->coords;
            const PlanePoint centre = circumcentreOf({p[0], p[1]}, {q[0], q[1]}, {r[0], r[1]});
            if (isUpper(f)) {
                upperCentre = centre;
            } else {
                lowerCentres.push_back(centre);
            }
        }
        ASSERT_EQ(lowerCentres.size(), 2u);
        std::vector<PlanePoint> expected = lowerCentres;
        for (const PlanePoint& a : lowerCentres) {
            expected.push_back(
                {a.x + 100.0 * (a.x - upperCentre.x), a.y + 100.0 * (a.y - upperCentre.y)});
        }
        const Geometry::HullFace* face = faceOf(v);
        ASSERT_EQ(face->vertexCount, 4);
        for (const PlanePoint& e : expected) {
            const bool found =
                std::any_of(face->vertices, face->vertices + 4, [&](const Vertex* corner) {
                    const double slack = 1e-9 * (1.0 + std::fabs(e.x) + std::fabs(e.y));
                    return std::fabs(corner->coords[0] - e.x) <= slack &&
                           std::fabs(corner->coords[1] - e.y) <= slack;
                });
            EXPECT_TRUE(found) << "no corner at (" << e.x << ", " << e.y << ") for vertex "
                               << v->id;
        }
    }
    EXPECT_EQ(checked, 2) << "the two ends of the diagonal";
}

// A point strictly inside the others: its face is closed, one corner per triangle around it,
// over that triangle's circumcentre, running clockwise seen from above.
TEST_F(EnvelopeTest, InteriorPointHasOneCornerOverEachCircumcentreAroundIt) {
    const PlanePoint outer[4] = {{-0.8, -0.7}, {0.7, -0.8}, {0.8, 0.7}, {-0.7, 0.8}};
    const PlanePoint middle{0.05, 0.02};
    for (const PlanePoint& p : outer) add(p.x, p.y);
    Vertex* centre = add(middle.x, middle.y);
    build();
    ASSERT_TRUE(EnvelopeChecker::check(hull, envelope, surface));

    const Geometry::HullFace* face = faceOf(centre);
    ASSERT_EQ(face->vertexCount, 4);
    std::vector<PlanePoint> expected;
    for (int i = 0; i < 4; ++i)
        expected.push_back(circumcentreOf(middle, outer[i], outer[(i + 1) % 4]));
    for (const PlanePoint& e : expected) {
        const int matches = static_cast<int>(
            std::count_if(face->vertices, face->vertices + 4, [&](const Vertex* corner) {
                return std::fabs(corner->coords[0] - e.x) < 1e-9 &&
                       std::fabs(corner->coords[1] - e.y) < 1e-9;
            }));
        EXPECT_EQ(matches, 1) << "circumcentre (" << e.x << ", " << e.y << ")";
    }
    double twiceArea = 0.0;
    for (int i = 0; i < 4; ++i) {
        const double* p = face->vertices[i]->coords;
        const double* q = face->vertices[(i + 1) % 4]->coords;
        twiceArea += p[0] * q[1] - q[0] * p[1];
    }
    EXPECT_LT(twiceArea, 0.0) << "corners run clockwise seen from above";
}

// Three exactly collinear plane points on y = 0 with every other point above them make a
// vertical hull face whose tangent planes meet in no single point. The envelope is built all
// the same: the middle point's cell is the strip between the row's perpendicular bisectors,
// closed by two far points straight below the dual points at x = -0.25 and x = 0.25, beyond
// the clip box.
TEST_F(EnvelopeTest, VerticalHullFaceGivesFarPointsPerpendicularToTheRow) {
    add(-0.5, 0.0);
    Vertex* middle = add(0.0, 0.0);
    add(0.5, 0.0);
    add(0.25, 0.75);
    add(-0.25, 0.5);
    ASSERT_TRUE(HullChecker::check(hull));
    ASSERT_FALSE(hull.flat);
    build();
    ASSERT_TRUE(EnvelopeChecker::check(hull, envelope, surface));
    const Geometry::HullFace* face = faceOf(middle);
    std::vector<double> farXs;
    for (int c = 0; c < face->vertexCount; ++c) {
        const double* p = face->vertices[c]->coords;
        if (p[1] >= -1.0) continue;
        farXs.push_back(p[0]);
        EXPECT_NEAR(p[2], 1.0, 1e-12) << "on the level tangent plane at the apex";
    }
    std::sort(farXs.begin(), farXs.end());
    ASSERT_EQ(farXs.size(), 2u) << "two far points below the row";
    EXPECT_NEAR(farXs[0], -0.25, 1e-12);
    EXPECT_NEAR(farXs[1], 0.25, 1e-12);

    add(0.0, -0.5);  // the three are no longer on the hull's boundary together
    build();
    EXPECT_TRUE(EnvelopeChecker::check(hull, envelope, surface));
}

TEST_F(EnvelopeTest, EveryRebuildTakesNewIds) {
    std::mt19937 random(21);
    SCOPED_TRACE("seed 21");
    std::uniform_real_distribution<double> coordinate(-1.0, 1.0);
    for (int i = 0; i < 12; ++i) add(coordinate(random), coordinate(random));
    build();
    ASSERT_TRUE(EnvelopeChecker::check(hull, envelope, surface));
    std::vector<std::set<std::array<double, 3>>> before;
    std::uint32_t largestFace = 0;
    std::uint32_t largestCorner = 0;
    for (const Geometry::HullFace* face : envelope) {
        std::set<std::array<double, 3>> corners;
        for (int c = 0; c < face->vertexCount; ++c) {
            const double* p = face->vertices[c]->coords;
            corners.insert({p[0], p[1], p[2]});
            largestCorner = std::max(largestCorner, face->vertices[c]->id);
        }
        before.push_back(corners);
        largestFace = std::max(largestFace, face->id);
    }

    build();
    ASSERT_EQ(envelope.size(), before.size());
    auto previous = before.begin();
    for (const Geometry::HullFace* face : envelope) {
        EXPECT_GT(face->id, largestFace);
        std::set<std::array<double, 3>> corners;
        for (int c = 0; c < face->vertexCount; ++c) {
            const double* p = face->vertices[c]->coords;
            corners.insert({p[0], p[1], p[2]});
            EXPECT_GT(face->vertices[c]->id, largestCorner);
        }
        EXPECT_EQ(corners, *previous++);
    }
}

// The corners of a square lie on one circle: the two lower faces over it share one dual point,
// which the vertices on their common edge receive twice.
TEST_F(EnvelopeTest, CocircularLowerFacesShareTheirDualPoint) {
    add(-0.5, -0.5);
    add(0.5, -0.5);
    add(0.5, 0.5);
    add(-0.5, 0.5);
    add(0.95, 0.0);
    add(-0.1, -0.9);
    ASSERT_TRUE(HullChecker::check(hull));
    build();
    ASSERT_TRUE(EnvelopeChecker::check(hull, envelope, surface));
    int coinciding = 0;
    for (const Geometry::HullFace* face : envelope) {
        for (int i = 0; i < face->vertexCount; ++i) {
            for (int j = i + 1; j < face->vertexCount; ++j) {
                const double* p = face->vertices[i]->coords;
                const double* q = face->vertices[j]->coords;
                if (std::fabs(p[0] - q[0]) < 1e-12 && std::fabs(p[1] - q[1]) < 1e-12) {
                    EXPECT_NEAR(p[0], 0.0, 1e-12);
                    EXPECT_NEAR(p[1], 0.0, 1e-12);
                    ++coinciding;
                }
            }
        }
    }
    EXPECT_EQ(coinciding, 2) << "one pair at each end of the square's diagonal";
}

// Random sets and paraboloids, checked against the textbook circumcentres.
class RandomEnvelope : public EnvelopeTest, public ::testing::WithParamInterface<unsigned> {};

TEST_P(RandomEnvelope, StandsOverTheVoronoiCellsAfterEveryInsertion) {
    const unsigned seed = GetParam();
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> coordinate(-1.0, 1.0);
    std::uniform_real_distribution<double> slope(0.1, 4.0);
    const LiftSurface s{slope(random), coordinate(random), coordinate(random), 1.0};
    surface = s;
    for (int i = 0; i < 40; ++i) {
        add(coordinate(random), coordinate(random));
        build();
        if (!hull.valid) {
            EXPECT_TRUE(envelope.empty());
            continue;
        }
        ASSERT_TRUE(EnvelopeChecker::check(hull, envelope, surface)) << "after " << i + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomEnvelope, ::testing::Values(31u, 32u, 33u, 34u));

// --- The ring walk ---------------------------------------------------------------------------

// A vertex with hand-made incident faces, which the walk only reads.
class RingWalk : public ::testing::Test {
  protected:
    ~RingWalk() override {
        for (Geometry::HullFace* f : faces) delete f;
        for (Vertex* v : vertices) delete v;
    }
    Vertex* vertex(double x, double y) {
        vertices.push_back(new Vertex(new double[3]{x, y, 0.0}, 3));
        return vertices.back();
    }
    // A face whose corners stay in the given order.
    Geometry::HullFace* face(Vertex* a, Vertex* b, Vertex* c) {
        auto* f = new Geometry::HullFace();
        f->vertices = new Vertex* [3] { a, b, c };
        f->vertexCount = 3;
        f->id = nextFaceId++;
        faces.push_back(f);
        for (Vertex* corner : {a, b, c}) corner->incidentFaces.insert(f);
        return f;
    }
    // Every incident face exactly once.
    static ::testing::AssertionResult listsEveryFaceOnce(const Vertex* v, Geometry::Face** ring) {
        const std::set<Geometry::Face*> seen(ring, ring + v->incidentFaces.size());
        std::set<Geometry::Face*> expected(v->incidentFaces.begin(), v->incidentFaces.end());
        if (seen != expected) return ::testing::AssertionFailure() << "faces missing or repeated";
        return ::testing::AssertionSuccess();
    }

    std::vector<Geometry::HullFace*> faces;
    std::vector<Vertex*> vertices;
};

TEST_F(RingWalk, ClosedRingTurnsAcrossTheEdgeLeavingTheVertex) {
    Vertex* v = vertex(0, 0);
    Vertex* around[4] = {vertex(1, 0), vertex(0, 1), vertex(-1, 0), vertex(0, -1)};
    for (int i = 0; i < 4; ++i) face(v, around[(i + 1) % 4], around[i]);
    Geometry::Face** ring = v->orderIncidentFaces();
    ASSERT_TRUE(listsEveryFaceOnce(v, ring));
    for (int i = 0; i < 4; ++i) {
        const Geometry::Face* g = ring[i];
        const Geometry::Face* next = ring[(i + 1) % 4];
        // The corner after v in g is a corner of the next face.
        int at = 0;
        while (g->vertices[at] != v) ++at;
        const Vertex* w = g->vertices[(at + 1) % 3];
        EXPECT_TRUE(std::find(next->vertices, next->vertices + 3, w) != next->vertices + 3);
    }
    delete[] ring;
}

// Three faces of a fan around v with a gap between a and d: from the open end no face follows.
TEST_F(RingWalk, OpenRingStillListsEveryFaceOnce) {
    Vertex* v = vertex(0, 0);
    Vertex* a = vertex(1, 0);
    Vertex* b = vertex(0, 1);
    Vertex* c = vertex(-1, 0);
    Vertex* d = vertex(0, -1);
    face(v, b, a);
    face(v, c, b);
    face(v, d, c);
    Geometry::Face** ring = v->orderIncidentFaces();
    EXPECT_TRUE(listsEveryFaceOnce(v, ring));
    delete[] ring;
}

// Two faces that both run v -> a would send the walk back and forth between them.
TEST_F(RingWalk, InconsistentRingDoesNotRevisitAFace) {
    Vertex* v = vertex(0, 0);
    Vertex* a = vertex(1, 0);
    Vertex* b = vertex(0, 1);
    Vertex* c = vertex(0, -1);
    Vertex* d = vertex(-1, 0);
    face(v, a, b);
    face(v, a, c);
    face(v, d, b);
    Geometry::Face** ring = v->orderIncidentFaces();
    EXPECT_TRUE(listsEveryFaceOnce(v, ring));
    delete[] ring;
}

// The walk by links around a closed fan of five faces, whose lowest id is neither the first
// face made nor, by address, the set's first: unbroken links give the ring from the lowest id
// on; a broken link (to a face without v, back into the ring too soon, or none) must leave the
// links for the search of the incident set. Either way the ring is orderIncidentFaces's.
struct LinkFault {
    const char* name;
    int from;  // the face whose link across the edge leaving v is changed; -1 for none
    int to;    // the face it then leads to: a fan face, 5 for the face without v, -1 for none
};

class RingByLinks : public RingWalk, public ::testing::WithParamInterface<LinkFault> {};

TEST_P(RingByLinks, GivesTheRingOfTheIncidentSet) {
    constexpr int fan = 5;
    Vertex* v = vertex(0, 0);
    std::vector<Vertex*> around;
    for (int i = 0; i < fan; ++i) {
        const double angle = 2.0 * M_PI * i / fan;
        around.push_back(vertex(std::cos(angle), std::sin(angle)));
    }
    for (int i = 0; i < fan; ++i) face(v, around[(i + 1) % fan], around[i]);
    Geometry::HullFace* away = face(around[0], around[1], around[2]);
    // Ids out of ring order: the lowest on the third face.
    const std::uint32_t ids[fan] = {9, 7, 1, 5, 3};
    const std::uint32_t base = nextFaceId;
    for (int i = 0; i < fan; ++i) faces[i]->id = base + ids[i];
    nextFaceId = base + 10;
    // Across the edge from v to the corner after it lies the next face of the fan.
    for (int i = 0; i < fan; ++i) faces[i]->neighbors[0] = faces[(i + 1) % fan];
    const LinkFault& fault = GetParam();
    if (fault.from >= 0) faces[fault.from]->neighbors[0] = fault.to < 0 ? nullptr : faces[fault.to];
    ASSERT_EQ(faces[fan], away);

    std::vector<const Geometry::HullFace*> ring;
    ringInto(v, ring);
    Geometry::Face** reference = v->orderIncidentFaces();
    ASSERT_EQ(ring.size(), static_cast<std::size_t>(fan));
    for (int i = 0; i < fan; ++i) {
        EXPECT_EQ(ring[i], reference[i]) << "place " << i;
    }
    EXPECT_EQ(ring[0], faces[2]) << "the ring starts at the lowest id";
    delete[] reference;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, RingByLinks,
    ::testing::Values(LinkFault{"UnbrokenLinks", -1, -1}, LinkFault{"LinkToAFaceWithoutV", 1, 5},
                      LinkFault{"LinkBackToTheStartTooSoon", 1, 0},
                      LinkFault{"LinkIntoTheMiddleOfTheRing", 4, 2},
                      LinkFault{"LinkToItself", 3, 3}, LinkFault{"MissingLink", 2, -1}),
    [](const ::testing::TestParamInfo<LinkFault>& info) { return std::string(info.param.name); });

TEST_F(RingWalk, VertexWithoutFacesGivesAnEmptyRing) {
    Vertex* v = vertex(0, 0);
    Geometry::Face** ring = v->orderIncidentFaces();
    EXPECT_NE(ring, nullptr);
    delete[] ring;
}

}  // namespace

namespace {

// --- The far point of one cell edge ------------------------------------------------------------

// The edge v-w on the x axis with the lower face's third corner p above it: the cell edge
// leaves straight down. B at A's place (four cocircular points) gives the difference no
// direction, and neither does a neighbour without a dual point (a vertical face): both go
// down along the tangent line of v and w, beyond the clip box.
class FarPointOfAnEdge : public ::testing::Test {
  protected:
    ~FarPointOfAnEdge() override {
        for (Geometry::HullFace* f : {&lower, &beyond}) f->vertices = nullptr;
        for (Vertex* v : {v0, w0, p0, q0}) delete v;
    }
    static Vertex* plane(double x, double y) { return new Vertex(new double[3]{x, y, 0.0}, 3); }
    void SetUp() override {
        lower.vertices = lowerCorners;
        lower.vertexCount = 3;
        beyond.vertices = beyondCorners;
        beyond.vertexCount = 3;
    }

    const LiftSurface surface{1.0, 0.1, -0.2, 1.0};
    Vertex* v0 = plane(-0.3, -0.4);
    Vertex* w0 = plane(0.5, -0.4);
    Vertex* p0 = plane(0.1, 0.3);
    Vertex* q0 = plane(0.2, 0.6);
    Vertex* lowerCorners[3] = {v0, w0, p0};
    Vertex* beyondCorners[3] = {w0, v0, q0};
    Geometry::HullFace lower;
    Geometry::HullFace beyond;

    // On both tangent planes, straight below a (x kept), outside the clip box.
    void expectDownwardFromA(const Envelope::Point& a, const Envelope::Point& f) const {
        EXPECT_TRUE(Envelope::outsideClipBox(f));
        EXPECT_DOUBLE_EQ(f[0], a[0]);
        EXPECT_LT(f[1], a[1]);
        for (const Vertex* end : {v0, w0}) {
            const Envelope::Plane t = Envelope::tangentPlane(end, surface);
            EXPECT_NEAR(t[0] * f[0] + t[1] * f[1] - f[2] + t[3], 0.0,
                        1e-12 * (1.0 + std::fabs(f[2])));
        }
    }
    // A on the tangent line of v and w, over the bisector x = 0.1 of v-w.
    Envelope::Point dualOnTheLine(double y) const {
        const Envelope::Plane t = Envelope::tangentPlane(v0, surface);
        return {0.1, y, t[0] * 0.1 + t[1] * y + t[3]};
    }
    // The lower face's dual point at a, known to the given tolerance.
    static Envelope::FaceDual lowerAt(const Envelope::Point& a, double tolerance = 0.0) {
        Envelope::FaceDual dual;
        dual.exists = true;
        dual.at = a;
        dual.tolerance = tolerance;
        return dual;
    }
};

TEST_F(FarPointOfAnEdge, SecondDualAtThePlaceOfTheFirstGivesThePerpendicular) {
    const Envelope::Point a = dualOnTheLine(0.05);
    Envelope::FaceDual b;
    b.upper = true;
    b.exists = true;
    b.at = a;
    expectDownwardFromA(a, Envelope::farPoint(v0, &lower, lowerAt(a), &beyond, b, surface));
    // Apart by less than the two tolerances together: still one place.
    b.at = dualOnTheLine(0.05 + 2e-9);
    b.tolerance = 1e-9;
    expectDownwardFromA(a, Envelope::farPoint(v0, &lower, lowerAt(a, 1.5e-9), &beyond, b, surface));
}

TEST_F(FarPointOfAnEdge, NeighbourWithoutADualPointGivesThePerpendicular) {
    const Envelope::Point a = dualOnTheLine(-2.5);  // already below the box: still moves on
    Envelope::FaceDual none;
    const Envelope::Point f = Envelope::farPoint(v0, &lower, lowerAt(a), &beyond, none, surface);
    expectDownwardFromA(a, f);
    const double reach = std::hypot(f[0] - a[0], f[1] - a[1], f[2] - a[2]);
    EXPECT_GE(reach, Envelope::farPointMargin * (1.0 - 1e-12)) << "at least the margin beyond A";
}

TEST_F(FarPointOfAnEdge, SecondDualApartKeepsItsRayAndFactorWhereThatIsOutside) {
    const Envelope::Point a = dualOnTheLine(0.05);
    Envelope::FaceDual b;
    b.upper = true;
    b.exists = true;
    // 0.1 above A: 100 times beyond lies 10 units below, outside; 0.001 above: inside.
    b.at = dualOnTheLine(0.15);
    const Envelope::Point far = Envelope::farPoint(v0, &lower, lowerAt(a), &beyond, b, surface);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(far[k], a[k] + (a[k] - b.at[k]) * 100.0);
    b.at = dualOnTheLine(0.051);
    expectDownwardFromA(a, Envelope::farPoint(v0, &lower, lowerAt(a), &beyond, b, surface));
    // Apart by more than the tolerances: the ray from the difference, however short (here
    // leaning off the perpendicular, towards -x).
    b.at = {a[0] + 1e-6, a[1] + 1e-6, a[2]};
    b.tolerance = 1e-9;
    const Envelope::Point near =
        Envelope::farPoint(v0, &lower, lowerAt(a, 1e-9), &beyond, b, surface);
    EXPECT_LT(near[0], a[0] - 1.0) << "took the perpendicular";
}

}  // namespace
