// The hull's accelerators against its reference procedure. Each case plays a family of plane
// points that breaks naive geometry, as the scene plays them: clicks (the plane triangulation
// first, then the lift with the split triangle as the hint) and relifts (the hull emptied, every
// point lifted again and inserted newest first with insertAll), on several paraboloids. The
// hull's audit runs the scan beside every search, on the same hull before it changes, and the
// two must find the same faces in the same order: everything after that step of the insertion
// (horizon, fan, ids) is then the reference's. After every step the hull also passes the hull
// checker, its neighbour links are mutual and across the right edges (so the horizon read off
// them is the one the incident sets give), and the ring walk by links equals
// orderIncidentFaces at every vertex.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "geometry/hull/ConvexHull.h"
#include "geometry/hull/HullHorizon.h"
#include "geometry/hull/HullNeighbors.h"
#include "geometry/hull/HullRing.h"
#include "geometry/kernel/Numeric.h"
#include "geometry/kernel/Vertex.h"
#include "geometry/triangulation/DelaunayTriangulation.h"
#include "scene/Paraboloid.h"
#include "tests/support/ClickLattice.h"
#include "tests/support/HullChecker.h"

namespace {

using PlanePoint = std::pair<double, double>;

// A click on a pixel column or row of the 400-pixel input window, moved by `jitterSteps` thirds
// of a pixel.
double pixelToView(int pixel, int jitterSteps = 0) {
    return ClickLattice::viewCoordinate(pixel, jitterSteps);
}

// Keeps the points a click sequence would keep.
std::vector<PlanePoint> asClicked(const std::vector<PlanePoint>& wanted) {
    std::vector<PlanePoint> kept;
    for (const PlanePoint& p : wanted) ClickLattice::addClick(kept, p.first, p.second);
    return kept;
}

// --- The families ---------------------------------------------------------------------------

// Runs along a pixel row, column, diagonal or anti-diagonal, every point with the same jitter
// (so they are exactly collinear), then a few points off the line.
std::vector<PlanePoint> lineFamily(int direction, int spacing, std::mt19937& random) {
    std::uniform_int_distribution<int> jitter(-1, 1);
    const int jx = jitter(random), jy = jitter(random);
    const int fixed = std::uniform_int_distribution<int>(0, 399)(random);
    std::vector<PlanePoint> points;
    for (int t = 0; t < 400; t += spacing) {
        int px = t, py = fixed;
        if (direction == 1) std::swap(px, py);
        if (direction == 2) py = t;
        if (direction == 3) py = 399 - t;
        points.push_back({pixelToView(px, jx), pixelToView(py, jy)});
    }
    std::uniform_real_distribution<double> anywhere(-1.0, 1.0);
    for (int i = 0; i < 6; ++i) points.push_back({anywhere(random), anywhere(random)});
    return points;
}

// A pixel-exact lattice (every point cocircular with many others), optionally opened by the four
// corners of a rectangle or a square (four cocircular points: the first tetrahedron stands on
// the tie rule alone).
std::vector<PlanePoint> latticeFamily(int size, int spacing, int opening) {
    std::vector<PlanePoint> points;
    const int origin = 200 - size * spacing / 2;
    if (opening == 1) {  // a rectangle
        for (const auto& corner : {std::pair<int, int>{20, 40}, {380, 40}, {380, 300}, {20, 300}})
            points.push_back({pixelToView(corner.first), pixelToView(corner.second)});
    } else if (opening == 2) {  // a square
        for (const auto& corner : {std::pair<int, int>{50, 50}, {350, 50}, {350, 350}, {50, 350}})
            points.push_back({pixelToView(corner.first), pixelToView(corner.second)});
    }
    for (int i = 0; i < size; ++i) {
        for (int j = 0; j < size; ++j)
            points.push_back(
                {pixelToView(origin + i * spacing), pixelToView(origin + j * spacing)});
    }
    return points;
}

// The centre, then concentric rings of points on circles about it.
std::vector<PlanePoint> ringFamily(int perRing) {
    std::vector<PlanePoint> points{{0.0, 0.0}};
    const double pi = std::acos(-1.0);
    for (double radius : {0.9, 0.5}) {
        for (int k = 0; k < perRing; ++k) {
            const double angle = 2.0 * pi * k / perRing;
            points.push_back({radius * std::cos(angle), radius * std::sin(angle)});
        }
    }
    return points;
}

// The border of the view square: rows and columns of clicks along its four edges, then a few
// points inside.
std::vector<PlanePoint> viewEdgeFamily(std::mt19937& random) {
    std::vector<PlanePoint> points;
    for (int t = 0; t < 400; t += 23) {
        points.push_back({pixelToView(t), -1.0});
        points.push_back({pixelToView(399), pixelToView(t)});
        points.push_back({pixelToView(399 - t), pixelToView(399)});
        points.push_back({-1.0, pixelToView(399 - t)});
    }
    std::uniform_real_distribution<double> inside(-0.9, 0.9);
    for (int i = 0; i < 8; ++i) points.push_back({inside(random), inside(random)});
    return points;
}

std::vector<PlanePoint> uniformFamily(int count, std::mt19937& random) {
    std::uniform_real_distribution<double> anywhere(-1.0, 1.0);
    std::vector<PlanePoint> points;
    for (int i = 0; i < count; ++i) points.push_back({anywhere(random), anywhere(random)});
    return points;
}

// Edge midpoints are added while playing (they depend on the triangulation so far): after
// every few clicks, the midpoint of a triangulation edge between two placed points.
constexpr int midpointEvery = 3;

// --- The lockstep player ------------------------------------------------------------------

// A slope and apex the keys can reach; the offset follows from them by the offset rule.
struct ParaboloidSetting {
    double slope;
    double centerX;
    double centerY;
};

Paraboloid paraboloidOf(const ParaboloidSetting& s) {
    Paraboloid paraboloid;
    paraboloid.slope = s.slope;
    paraboloid.moveCenter(s.centerX, s.centerY);  // applies the offset rule for the new slope
    return paraboloid;
}

Vertex* liftedVertex(const Paraboloid& paraboloid, const PlanePoint& p) {
    return new Vertex(new double[3]{p.first, p.second, paraboloid.heightAt(p.first, p.second)}, 3);
}

::testing::AssertionResult ringsByLinks(const ConvexHull& hull) {
    for (const auto& [id, v] : hull.vertexMap) {
        Geometry::Face** walked = orderedRing(v);
        Geometry::Face** reference = v->orderIncidentFaces();
        const bool same = std::equal(walked, walked + v->incidentFaces.size(), reference);
        delete[] walked;
        delete[] reference;
        if (!same) return ::testing::AssertionFailure() << "ring of vertex " << id;
    }
    return ::testing::AssertionSuccess();
}

// A hull driven as the scene drives it, with the audit on: every insertion whose faces the
// search found is checked against the scan on the same hull, before anything changes.
class Session {
  public:
    Session() { hull.audit = &audit; }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    void click(const PlanePoint& p) {
        auto* plane = new Vertex(new double[2]{p.first, p.second}, 2);
        if (!triangulation.insert(plane)) {
            delete plane;
            return;
        }
        placed.push_back(p);
        hull.insert(liftedVertex(paraboloid, p), triangulation.lastSplitCorners);
    }

    void relift(const ParaboloidSetting& s) {
        paraboloid = paraboloidOf(s);
        hull.clear();
        std::vector<Vertex*> lifted;
        for (auto p = placed.rbegin(); p != placed.rend(); ++p)
            lifted.push_back(liftedVertex(paraboloid, *p));
        hull.insertAll(lifted);
    }

    // Everything that must hold after a step.
    ::testing::AssertionResult check() const {
        if (audit.disagreed != 0)
            return ::testing::AssertionFailure() << "the search found other faces than the scan";
        if (hull.valid) {
            // A flat hull only stands in for one, but its faces are linked all the same.
            auto checked =
                hull.flat ? HullChecker::checkNeighborLinks(hull) : HullChecker::check(hull);
            if (!checked) return checked;
        }
        return ringsByLinks(hull);
    }

    // The midpoint of an edge of the triangulation between two placed points (not the outline).
    bool edgeMidpoint(std::mt19937& random, PlanePoint& midpoint) const {
        std::vector<PlanePoint> midpoints;
        for (const auto& [id, face] : triangulation.faceMap) {
            for (int c = 0; c < 3; ++c) {
                const Vertex* a = face->vertices[c];
                const Vertex* b = face->vertices[(c + 1) % 3];
                if (a->isSuper || b->isSuper) continue;
                midpoints.push_back({(a->x() + b->x()) / 2.0, (a->y() + b->y()) / 2.0});
            }
        }
        if (midpoints.empty()) return false;
        midpoint =
            midpoints[std::uniform_int_distribution<std::size_t>(0, midpoints.size() - 1)(random)];
        return true;
    }

    const std::vector<PlanePoint>& points() const { return placed; }

    ConvexHull::SearchAudit audit;

  private:
    DelaunayTriangulation triangulation;
    ConvexHull hull;
    Paraboloid paraboloid;
    std::vector<PlanePoint> placed;
};

// The paraboloids a session visits: the slope floor, a steep slope, the apex out of the square
// and hundreds of units out, and back to the defaults.
const ParaboloidSetting sessionSettings[] = {
    {0.1, 0.0, 0.0}, {4.0, 0.0, 0.0}, {1.0, 2.5, -0.75}, {1.0, 300.0, -250.0}, {1.0, 0.0, 0.0}};
// Half the clicks come before the relifts at the default surface, the rest on the apex far out.
const ParaboloidSetting farApex{1.0, 300.0, -250.0};
const ParaboloidSetting nearApex{1.0, 2.5, -0.75};

struct FamilyCase {
    std::string name;
    unsigned seed;
    std::vector<PlanePoint> points;
    bool midpoints;  // add edge midpoints while clicking
    // The session also takes the apex hundreds of units out.
    bool apexFarOut = true;
    // Every insertion into a solid hull finds a seed (no flat phase): the scan may run only
    // for the first faces.
    bool alwaysSolid = false;
};

void PrintTo(const FamilyCase& c, std::ostream* os) { *os << c.name; }

std::vector<FamilyCase> familyCases() {
    std::vector<FamilyCase> cases;
    const char* directions[] = {"Row", "Column", "Diagonal", "AntiDiagonal"};
    for (int direction = 0; direction < 4; ++direction) {
        for (int spacing : {11, 20}) {
            const unsigned seed = 100u + 10u * direction + spacing;
            std::mt19937 random(seed);
            cases.push_back(
                {std::string(directions[direction]) + "Spacing" + std::to_string(spacing), seed,
                 lineFamily(direction, spacing, random), false});
        }
    }
    const char* openings[] = {"", "RectangleFirst", "SquareFirst"};
    for (int opening = 0; opening < 3; ++opening) {
        for (int size : {4, 7, 11}) {
            cases.push_back({"Lattice" + std::to_string(size) + openings[opening], 0u,
                             latticeFamily(size, 30, opening), false});
        }
    }
    {
        std::vector<PlanePoint> reversed = latticeFamily(9, 33, 1);
        std::reverse(reversed.begin(), reversed.end());
        cases.push_back({"Lattice9Reversed", 0u, reversed, false});
        std::vector<PlanePoint> shuffledPoints = latticeFamily(9, 33, 0);
        std::mt19937 random(7u);
        std::shuffle(shuffledPoints.begin(), shuffledPoints.end(), random);
        cases.push_back({"Lattice9Shuffled", 7u, shuffledPoints, false});
    }
    cases.push_back({"Rings12", 0u, ringFamily(12), false});
    cases.push_back({"Rings20", 0u, ringFamily(20), false});
    for (unsigned seed : {31u, 32u}) {
        std::mt19937 random(seed);
        cases.push_back({"ViewEdges" + std::to_string(seed), seed, viewEdgeFamily(random), false});
    }
    for (unsigned seed : {41u, 42u}) {
        std::mt19937 random(seed);
        cases.push_back(
            {"EdgeMidpoints" + std::to_string(seed), seed, uniformFamily(40, random), true});
    }
    for (unsigned seed : {51u, 52u, 53u}) {
        std::mt19937 random(seed);
        cases.push_back({"Uniform" + std::to_string(seed), seed, uniformFamily(150, random), false,
                         true, true});
    }
    for (FamilyCase& c : cases) c.points = asClicked(c.points);
    return cases;
}

class SearchAgainstScan : public ::testing::TestWithParam<FamilyCase> {};

TEST_P(SearchAgainstScan, SameFacesAndIdsAfterEveryClickAndRelift) {
    const FamilyCase& c = GetParam();
    SCOPED_TRACE(c.name + ", seed " + std::to_string(c.seed));
    std::mt19937 random(c.seed + 1000u);
    Session play;

    // 1. Clicks at the default surface, half the points (with midpoints where asked).
    const std::size_t half = c.points.size() / 2;
    for (std::size_t i = 0; i < half; ++i) {
        play.click(c.points[i]);
        ASSERT_TRUE(play.check()) << "after click " << i;
        PlanePoint midpoint;
        if (c.midpoints && i % midpointEvery == midpointEvery - 1 &&
            play.edgeMidpoint(random, midpoint)) {
            std::vector<PlanePoint> together = play.points();
            together.push_back(midpoint);
            if (asClicked(together).size() == together.size()) {
                play.click(midpoint);
                ASSERT_TRUE(play.check()) << "after the midpoint click after click " << i;
            }
        }
    }
    // 2. Relifts over the session's surfaces.
    for (const ParaboloidSetting& s : sessionSettings) {
        if (s.centerX == farApex.centerX && !c.apexFarOut) continue;
        play.relift(s);
        ASSERT_TRUE(play.check()) << "after the relift to slope " << s.slope << ", apex ("
                                  << s.centerX << ", " << s.centerY << ")";
    }
    // 3. The other clicks with the apex far out (or just outside the square), then a relift
    //    back.
    play.relift(c.apexFarOut ? farApex : nearApex);
    for (std::size_t i = half; i < c.points.size(); ++i) {
        play.click(c.points[i]);
        ASSERT_TRUE(play.check()) << "after click " << i << " with the apex far out";
    }
    play.relift({1.0, 0.0, 0.0});
    ASSERT_TRUE(play.check()) << "after the last relift";

    // The search, not only the scan, decided insertions; on a hull that is never flat, nearly
    // all of them (the scan finds the faces of the fifth point of a click sequence only).
    EXPECT_GT(play.audit.searched, 0u);
    if (c.alwaysSolid) {
        EXPECT_LE(play.audit.scanned, 1u);
    }
    EXPECT_EQ(play.audit.disagreed, 0u);
}

INSTANTIATE_TEST_SUITE_P(Families, SearchAgainstScan, ::testing::ValuesIn(familyCases()),
                         [](const ::testing::TestParamInfo<FamilyCase>& info) {
                             return info.param.name;
                         });

// A seed that does not see the point, or a hull the search cannot vouch for, sends the
// insertion to the scan: the faces are the same.
// Rings of clicks on one circle, up to the rounding of cos and sin: nearly every in-circle sign
// the search asks among them is a near tie, decided exactly (an exact tie by the tie rule), and
// the faces a point sees border faces it all but sees. The search must stop at exactly the faces
// the scan finds, neither short of them nor beyond. Concentric rings clicked after them, and
// relifts, search across those near ties; the apex far out, where the lifted heights run into
// the thousands, must change nothing. Every seeded search is checked against the scan.
TEST(VisibleRegionSearch, NearTiesOfRingsWithTheApexFarOutHideNoVisibleFace) {
    const double pi = std::acos(-1.0);
    for (const ParaboloidSetting& apex :
         {ParaboloidSetting{1.0, 1000.0, 1000.0}, ParaboloidSetting{1.0, 300.0, -250.0},
          ParaboloidSetting{1.0, -400.0, 120.0}}) {
        SCOPED_TRACE(::testing::Message() << "apex " << apex.centerX << ", " << apex.centerY);
        Session session;
        session.relift(apex);
        std::vector<PlanePoint> rings;
        for (double radius : {0.5, 0.45, 0.3, 0.8}) {
            const int perRing = radius == 0.5 ? 40 : 24;
            for (int k = 0; k < perRing; ++k) {
                const double angle = 2.0 * pi * (k + 0.5 * (radius < 0.5)) / perRing;
                rings.push_back({radius * std::cos(angle), radius * std::sin(angle)});
            }
            if (radius == 0.5) rings.push_back({0.1, -0.05});
        }
        for (const PlanePoint& p : asClicked(rings)) {
            session.click(p);
            ASSERT_TRUE(session.check()) << "after the click at " << p.first << ", " << p.second;
        }
        session.relift(apex);
        ASSERT_TRUE(session.check()) << "after the relift";
        EXPECT_GT(session.audit.searched, 60u);
    }
}

TEST(VisibleRegionSearch, RefusesASeedThatDoesNotSeeThePoint) {
    ConvexHull hull;
    Paraboloid paraboloid;
    std::mt19937 random(61u);
    for (const PlanePoint& p : uniformFamily(30, random)) hull.insert(liftedVertex(paraboloid, p));
    ASSERT_TRUE(hull.valid && !hull.flat);
    std::unique_ptr<Vertex> p(liftedVertex(paraboloid, {0.01, -0.02}));
    VisibleRegion region;
    std::vector<Geometry::HullFace*> visible;
    for (const auto& [id, f] : hull.faceMap) {
        const bool searched = region.search(f, p.get(), visible);
        if (!ConvexHull::sees(f, p.get())) {
            EXPECT_FALSE(searched) << "face " << id;
            continue;
        }
        ASSERT_TRUE(searched) << "from face " << id;
        std::vector<Geometry::HullFace*> scanned;
        for (const auto& entry : hull.faceMap) {
            if (ConvexHull::sees(entry.second, p.get())) scanned.push_back(entry.second);
        }
        EXPECT_EQ(visible, scanned) << "from face " << id;
    }
    EXPECT_FALSE(region.search(nullptr, p.get(), visible));
}

// The horizon cycle read off the links while searching is the one the reference reads off the
// sorted horizon edges: the same vertices from the same start (the first in the plane, which
// decides the fan's ids), and the same face beyond each edge, from every seed that sees the
// point. Points near rings and lattice rows put equal x or y and near ties on the horizon.
TEST(VisibleRegionSearch, HorizonCycleOffTheLinksIsTheReferenceWalk) {
    struct HullCase {
        const char* name;
        std::vector<PlanePoint> hullPoints;
        std::vector<PlanePoint> probes;
    };
    std::mt19937 random(71u);
    const std::vector<PlanePoint> lattice = latticeFamily(7, 30, 1);
    std::vector<PlanePoint> latticeProbes;
    for (std::size_t i = 0; i + 1 < lattice.size(); i += 5) {
        latticeProbes.push_back({(lattice[i].first + lattice[i + 1].first) / 2,
                                 (lattice[i].second + lattice[i + 1].second) / 2});
    }
    latticeProbes.push_back({0.0, 0.0});
    const std::vector<HullCase> cases = {
        {"Uniform", uniformFamily(60, random), uniformFamily(25, random)},
        {"Rings", ringFamily(12), {{0.0, 0.0}, {0.31, -0.02}, {-0.5, 0.5}, {0.95, 0.95}}},
        {"Lattice", lattice, latticeProbes},
        {"FarOutside", uniformFamily(40, random), {{3.0, 0.2}, {-2.5, -2.5}, {0.0, 4.0}}},
    };
    Paraboloid paraboloid;
    for (const HullCase& c : cases) {
        SCOPED_TRACE(c.name);
        ConvexHull hull;
        for (const PlanePoint& p : asClicked(c.hullPoints)) {
            hull.insert(liftedVertex(paraboloid, p));
        }
        ASSERT_TRUE(hull.valid && !hull.flat);
        std::size_t compared = 0;
        for (const PlanePoint& probe : c.probes) {
            std::unique_ptr<Vertex> p(liftedVertex(paraboloid, probe));
            if (hull.vertexAt(p->coords)) continue;  // a point given twice sees no face
            for (const auto& [id, f] : hull.faceMap) {
                VisibleRegion region;
                std::vector<Geometry::HullFace*> visible;
                std::vector<Vertex*> horizon;
                std::vector<Geometry::HullFace*> beyond;
                const bool walked = region.searchHorizon(f, p.get(), visible, horizon, beyond);
                if (!ConvexHull::sees(f, p.get())) {
                    EXPECT_FALSE(walked) << "face " << id;
                    continue;
                }
                ASSERT_TRUE(walked) << "from face " << id;
                // The reference: the searched faces' horizon edges, sorted, walked.
                VisibleRegion reference;
                std::vector<Geometry::HullFace*> referenceVisible;
                ASSERT_TRUE(reference.search(f, p.get(), referenceVisible));
                HorizonEdges found, edges;
                std::vector<std::size_t> order;
                reference.horizonOf(referenceVisible, found);
                sortHorizon(found, order, edges);
                std::vector<Vertex*> referenceHorizon;
                walkHorizon(edges, referenceHorizon);
                std::vector<Geometry::HullFace*> referenceBeyond;
                beyondOfCycle(referenceHorizon, edges, referenceBeyond);
                EXPECT_EQ(visible, referenceVisible) << "from face " << id;
                EXPECT_EQ(horizon, referenceHorizon) << "from face " << id;
                EXPECT_EQ(beyond, referenceBeyond) << "from face " << id;
                EXPECT_EQ(horizon.size(), found.size()) << "from face " << id;
                ++compared;
            }
        }
        EXPECT_GT(compared, c.probes.size());
    }
}

// The seed of a click is the lower face over the split triangle; a triangle with a super corner
// has no twin there and seeds from the twins it has.
TEST(VisibleRegionSearch, SeedsUnderTheSplitTriangleAndBesideTheOutline) {
    DelaunayTriangulation triangulation;
    ConvexHull hull;
    Paraboloid paraboloid;
    std::mt19937 random(62u);
    std::size_t seeded = 0, besideOutline = 0;
    ConvexHull::SearchAudit audit;
    hull.audit = &audit;
    for (const PlanePoint& p : asClicked(uniformFamily(80, random))) {
        auto* plane = new Vertex(new double[2]{p.first, p.second}, 2);
        ASSERT_TRUE(triangulation.insert(plane));
        const bool super =
            std::any_of(triangulation.lastSplitCorners, triangulation.lastSplitCorners + 3,
                        [](const Vertex* v) { return v->isSuper; });
        const std::size_t before = audit.searched;
        hull.insert(liftedVertex(paraboloid, p), triangulation.lastSplitCorners);
        if (audit.searched > before) {
            ++seeded;
            if (super) ++besideOutline;
        }
    }
    EXPECT_EQ(audit.disagreed, 0u);
    EXPECT_GT(seeded, 60u);
    EXPECT_GT(besideOutline, 0u) << "no click outside the points so far was seeded";
}

// A face made elsewhere and handed to the hull has no links, so the search could not reach it.
// The hull then scans, and a face the new point sees leaves as the scan decides.
TEST(VisibleRegionSearch, AdoptedFaceSendsTheInsertionToTheScan) {
    DelaunayTriangulation triangulation;
    ConvexHull hull;
    Paraboloid paraboloid;
    std::mt19937 random(64u);
    const std::vector<PlanePoint> points = asClicked(uniformFamily(40, random));
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        auto* plane = new Vertex(new double[2]{points[i].first, points[i].second}, 2);
        ASSERT_TRUE(triangulation.insert(plane));
        hull.insert(liftedVertex(paraboloid, points[i]), triangulation.lastSplitCorners);
    }
    auto* plane = new Vertex(new double[2]{points.back().first, points.back().second}, 2);
    ASSERT_TRUE(triangulation.insert(plane));
    Vertex* p = liftedVertex(paraboloid, points.back());
    const Geometry::HullFace* seen = nullptr;
    for (const auto& [id, f] : hull.faceMap) {
        if (ConvexHull::sees(f, p)) seen = f;
    }
    ASSERT_NE(seen, nullptr);
    auto* entered = new Geometry::HullFace();
    entered->vertexCount = 3;
    entered->vertices = new Vertex* [3] { seen->vertices[0], seen->vertices[1], seen->vertices[2] };
    entered->normal = new double[3]{seen->normal[0], seen->normal[1], seen->normal[2]};
    entered->id = 0xFFFFFFFFu;
    hull.adoptFace(entered);

    ConvexHull::SearchAudit audit;
    hull.audit = &audit;
    hull.insert(p, triangulation.lastSplitCorners);
    EXPECT_EQ(audit.scanned, 1u);
    EXPECT_EQ(hull.faceMap.count(0xFFFFFFFFu), 0u) << "the entered face the point sees stayed";
}

// The link checker refuses a link that is not mutual or crosses another edge, and the ring walk
// falls back to the incident sets where a link is broken.
TEST(HullNeighborLinks, CheckerAndRingWalkNoticeABrokenLink) {
    ConvexHull hull;
    Paraboloid paraboloid;
    std::mt19937 random(63u);
    for (const PlanePoint& p : uniformFamily(20, random)) hull.insert(liftedVertex(paraboloid, p));
    ASSERT_TRUE(HullChecker::checkNeighborLinks(hull));
    Geometry::HullFace* f = hull.faceMap.begin()->second;
    Geometry::HullFace* across = f->neighbors[0];
    Geometry::HullFace* other = f->neighbors[1];

    f->neighbors[0] = other;  // a face that has the edge of slot 1, not of slot 0
    EXPECT_FALSE(HullChecker::checkNeighborLinks(hull));
    const Vertex* v = f->vertices[0];
    Geometry::Face** walked = orderedRing(v);
    Geometry::Face** reference = v->orderIncidentFaces();
    EXPECT_TRUE(std::equal(walked, walked + v->incidentFaces.size(), reference));
    delete[] walked;
    delete[] reference;

    f->neighbors[0] = nullptr;
    EXPECT_FALSE(HullChecker::checkNeighborLinks(hull));
    f->neighbors[0] = across;
    EXPECT_TRUE(HullChecker::checkNeighborLinks(hull));
}

// A ring of points on one circle (up to the rounding of cos and sin), then a point inside it.
// The ring's lifts lie in one plane up to that rounding, and with the apex far out their heights
// run into the thousands, so a side test by the lifted coordinates would be rounding noise; the
// exact in-circle sign and its tie rule decide every face from the plane points instead. So the
// ring must give a closed hull from its fourth point on, never a flat one (that is only for
// points on one line): the ring's polygon triangulated once below and once above, every ring
// point a corner on both sides. The point inside sees every lower face and closes the
// hull with a fan about it, one face for every ring edge. Each case inserts the ring (in either
// order) and checks the hull after every insertion.
struct RingCase {
    const char* name;
    int ringPoints;
    double radius;
    double apexX, apexY;
    bool descending;  // the ring inserted k = n - 1 down to 0, otherwise 0 up to n - 1
    double insideX, insideY;
};

void PrintTo(const RingCase& c, std::ostream* os) { *os << c.name; }

const RingCase ringCases[] = {
    {"Ring20Radius09ThenCentre", 20, 0.9, 300.0, -250.0, true, 0.0, 0.0},
    {"Ring12Radius05ThenCentre", 12, 0.5, 300.0, -250.0, true, 0.0, 0.0},
    {"Ring16Radius099Ascending", 16, 0.99, 300.0, -250.0, false, 0.1, -0.05},
    {"Ring24Radius05ThenNearCentre", 24, 0.5, 300.0, -250.0, true, 0.1, -0.05},
    {"Ring8Radius099ThenCentre", 8, 0.99, 300.0, -250.0, true, 0.0, 0.0},
    {"Ring20Radius03ApexWest", 20, 0.3, -400.0, 120.0, false, 0.0, 0.0},
    {"Ring32Radius09ApexSouth", 32, 0.9, 0.0, -600.0, true, 0.1, -0.05},
    {"Ring24Radius099ApexFarCorner", 24, 0.99, 1000.0, 1000.0, false, 0.0, 0.0},
    {"Ring40Radius05ApexFarCorner", 40, 0.5, 1000.0, 1000.0, true, 0.1, -0.05},
    // The apex near the square: heights near 1, the ring's lifts in their plane to a few units
    // in the last place.
    {"Ring20Radius09ApexNear", 20, 0.9, 2.5, -0.75, true, 0.0, 0.0},
};

class ConvexHullRebuild : public ::testing::TestWithParam<RingCase> {};

TEST_P(ConvexHullRebuild, RingThenAPointInsideCloseTheHull) {
    const RingCase& c = GetParam();
    Paraboloid paraboloid;
    paraboloid.moveCenter(c.apexX, c.apexY);
    ConvexHull hull;
    const double pi = std::acos(-1.0);
    const auto closed = [&hull]() -> ::testing::AssertionResult {
        if (!hull.valid || hull.flat) {
            return ::testing::AssertionFailure()
                   << "the hull is " << (hull.valid ? "flat" : "not valid") << " with "
                   << hull.vertexMap.size() << " vertices";
        }
        if (auto checked = HullChecker::check(hull); !checked) return checked;
        return ringsByLinks(hull);
    };
    for (int i = 0; i < c.ringPoints; ++i) {
        const int k = c.descending ? c.ringPoints - 1 - i : i;
        const double angle = 2.0 * pi * k / c.ringPoints;
        hull.insert(
            liftedVertex(paraboloid, {c.radius * std::cos(angle), c.radius * std::sin(angle)}));
        if (i < 3) continue;
        ASSERT_TRUE(closed()) << "after ring point " << i;
    }
    // The ring's polygon below and above: no three ring points on one line, so no vertical face.
    std::size_t upper = 0;
    for (const auto& [id, f] : hull.faceMap) {
        const int turn = exactOrientationSign(f->vertices[0]->coords, f->vertices[1]->coords,
                                              f->vertices[2]->coords);
        ASSERT_NE(turn, 0) << "face " << id << " stands vertical over the ring";
        if (turn > 0) ++upper;
    }
    EXPECT_EQ(upper, static_cast<std::size_t>(c.ringPoints - 2));

    Vertex* inside = liftedVertex(paraboloid, {c.insideX, c.insideY});
    hull.insert(inside);
    ASSERT_TRUE(closed()) << "after the point inside";
    EXPECT_EQ(hull.faceMap.size(), 2u * hull.vertexMap.size() - 4u);
    EXPECT_EQ(inside->incidentFaces.size(), static_cast<std::size_t>(c.ringPoints))
        << "the point inside is not the apex of a fan over every ring edge";
}

INSTANTIATE_TEST_SUITE_P(Rings, ConvexHullRebuild, ::testing::ValuesIn(ringCases),
                         [](const ::testing::TestParamInfo<RingCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
