// The scene updates its Voronoi map and envelope in place after a click, touching only what the
// click changed, and a relift keeps the hull's faces where it can vouch for them (KeptFaces)
// instead of inserting every point again. Neither hands out the ids a whole rebuild would, but
// both must draw what it draws. These tests replay seeded sessions and degenerate click families
// at every window size, with the slope and the apex moved by relifts, and after every step
// compare what the scene draws
// - with whole rebuilds of the map and the envelope from the scene's own triangulation and hull;
// - with a reference scene driven step by step as the model describes it: a relift inserts every
//   point into the emptied hull again, newest first, and the Voronoi map and the envelope are
//   rebuilt from scratch after every change.
// Compared bit for bit: the envelope's faces in list order (it is translucent, so its order
// shows), each with its corner cycle from its first corner and its plane; the hull's faces as
// corner cycles with their normals, in any order (they are opaque and depth-tested); the lifted
// points in vertex order; the triangles and the Voronoi map by their corners. Of the ids, what
// holds of every id: a record keeps its id, a step hands out only ids above every id before it,
// no two live records share one, and the envelope's faces follow their hull vertices' ids.
//
// The relift's accelerator is also held against the re-insertion directly, on every click family
// at three window sizes and nine paraboloids, with an independent count of when it may vouch.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iostream>
#include <iterator>
#include <list>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "geometry/envelope/UpperEnvelope.h"
#include "geometry/hull/ConvexHull.h"
#include "geometry/hull/HullFace.h"
#include "geometry/hull/KeptFaces.h"
#include "geometry/kernel/Face.h"
#include "geometry/kernel/Numeric.h"
#include "geometry/kernel/Vertex.h"
#include "geometry/triangulation/DelaunayTriangulation.h"
#include "scene/Paraboloid.h"
#include "scene/PointList.h"
#include "scene/Scene.h"
#include "scene/VoronoiDiagram.h"
#include "tests/support/ClickFamilies.h"
#include "tests/support/ClickLattice.h"

namespace {

using Point3 = std::array<double, 3>;
using Cycle = std::vector<Point3>;

// Values computed from a corner order may differ by rounding between two rotations.
constexpr double relativeTolerance = 1e-12;

Point3 pointOf(const Vertex* v) { return {v->x(), v->y(), v->z()}; }

std::uint64_t bitsOf(double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The corners of a face as a cycle starting at its smallest corner (lexicographic), in the
// face's own direction.
Cycle canonicalCycle(const Geometry::Face* face) {
    Cycle corners;
    for (int i = 0; i < face->vertexCount; ++i) corners.push_back(pointOf(face->vertices[i]));
    if (!corners.empty()) {
        std::rotate(corners.begin(), std::min_element(corners.begin(), corners.end()),
                    corners.end());
    }
    return corners;
}

// A circumcircle computed from another first corner may differ by rounding; two rotations of the
// same records were seen to differ by a few 1e-12 relative. The same rotation gives the same
// bits; values from another rotation are held to this looser bound.
constexpr double rotatedCircleTolerance = 1e-9;

bool close(double a, double b, double scale, double tolerance = relativeTolerance) {
    if (a == b) return true;  // also equal infinities
    if (std::isnan(a) && std::isnan(b)) return true;
    return std::fabs(a - b) <= tolerance * std::max({std::fabs(a), std::fabs(b), scale});
}

double largestMagnitude(const Cycle& cycle) {
    double largest = 1.0;
    for (const Point3& p : cycle) {
        for (double c : p) largest = std::max(largest, std::fabs(c));
    }
    return largest;
}

std::string describe(const Cycle& cycle) {
    std::ostringstream text;
    text.precision(17);
    for (const Point3& p : cycle) text << "(" << p[0] << ", " << p[1] << ", " << p[2] << ") ";
    return text.str();
}

// --- Triangulation and Voronoi map, keyed by triangle corners -------------------------------

struct TriangleContent {
    double centerX;
    double centerY;
    double radius;
    // Per corner (by its coordinates): the triangle across the opposite edge, empty across the
    // super-triangle's outline; and the Voronoi neighbour's centre there.
    std::map<Point3, Cycle> across;
    std::map<Point3, std::array<double, 2>> neighborCenter;
    std::array<double, 2> voronoiCenter{};
    Point3 firstCorner{};  // the stored rotation starts here
};

std::map<Cycle, TriangleContent> planeContent(const DelaunayTriangulation& triangulation,
                                              const VoronoiMap& voronoi) {
    std::map<const VoronoiVertex*, const Geometry::DelaunayFace*> faceOfRecord;
    for (const auto& [id, record] : voronoi) {
        const auto face = triangulation.faceMap.find(id);
        if (face != triangulation.faceMap.end()) faceOfRecord[record] = face->second;
    }
    std::map<Cycle, TriangleContent> content;
    for (const auto& [id, face] : triangulation.faceMap) {
        TriangleContent& entry = content[canonicalCycle(face)];
        entry.centerX = face->centerX;
        entry.centerY = face->centerY;
        entry.radius = face->radius;
        entry.firstCorner = pointOf(face->vertices[0]);
        const auto record = voronoi.find(id);
        if (record == voronoi.end()) continue;
        entry.voronoiCenter = {record->second->center[0], record->second->center[1]};
        for (int i = 0; i < 3; ++i) {
            const VoronoiVertex* neighbor = record->second->neighbors[i];
            const Point3 corner = pointOf(face->vertices[i]);
            if (neighbor == nullptr) {
                entry.across[corner] = {};
                continue;
            }
            const auto neighborFace = faceOfRecord.find(neighbor);
            entry.across[corner] = neighborFace == faceOfRecord.end()
                                       ? Cycle{{-1.0, -1.0, -1.0}}  // a record of no triangle
                                       : canonicalCycle(neighborFace->second);
            entry.neighborCenter[corner] = {neighbor->center[0], neighbor->center[1]};
        }
    }
    return content;
}

void expectSamePlane(const std::map<Cycle, TriangleContent>& actual,
                     const std::map<Cycle, TriangleContent>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (auto a = actual.begin(), e = expected.begin(); a != actual.end(); ++a, ++e) {
        ASSERT_EQ(a->first, e->first) << "triangles differ";
        SCOPED_TRACE("triangle " + describe(a->first));
        // Circles of triangles with a super corner come from coordinates of size 1000: their
        // rounding is relative to that size.
        const double scale = largestMagnitude(a->first);
        const double tolerance =
            a->second.firstCorner == e->second.firstCorner ? 0.0 : rotatedCircleTolerance;
        EXPECT_TRUE(close(a->second.centerX, e->second.centerX, scale, tolerance));
        EXPECT_TRUE(close(a->second.centerY, e->second.centerY, scale, tolerance));
        EXPECT_TRUE(close(a->second.radius, e->second.radius, scale, tolerance));
        EXPECT_TRUE(
            close(a->second.voronoiCenter[0], e->second.voronoiCenter[0], scale, tolerance));
        EXPECT_TRUE(
            close(a->second.voronoiCenter[1], e->second.voronoiCenter[1], scale, tolerance));
        EXPECT_EQ(a->second.across, e->second.across) << "Voronoi adjacency differs";
        ASSERT_EQ(a->second.neighborCenter.size(), e->second.neighborCenter.size());
        for (const auto& [corner, center] : a->second.neighborCenter) {
            const auto other = e->second.neighborCenter.find(corner);
            ASSERT_NE(other, e->second.neighborCenter.end());
            const double neighborScale =
                std::max(scale, largestMagnitude(a->second.across.at(corner)));
            EXPECT_TRUE(close(center[0], other->second[0], neighborScale, rotatedCircleTolerance));
            EXPECT_TRUE(close(center[1], other->second[1], neighborScale, rotatedCircleTolerance));
        }
    }
}

// --- What the output window draws of the lifted side ------------------------------------------

// A hull face's normal has three entries; an envelope face's plane four.
constexpr int hullNormalCount = 3;
constexpr int envelopePlaneCount = 4;

// One polygon as it is drawn: its corners in the order they are emitted, from the first, and
// its plane (a hull face's normal, an envelope face's tangent plane).
struct DrawnFace {
    Cycle corners;
    std::vector<double> plane;
    // Every number by its bits, the corner count first: equal exactly when drawn the same.
    std::vector<std::uint64_t> bits;
};

DrawnFace drawnFace(const Geometry::HullFace* face, int planeCount) {
    DrawnFace drawn;
    drawn.bits.push_back(static_cast<std::uint64_t>(face->vertexCount));
    for (int i = 0; i < face->vertexCount; ++i) {
        drawn.corners.push_back(pointOf(face->vertices[i]));
        for (double c : drawn.corners.back()) drawn.bits.push_back(bitsOf(c));
    }
    if (face->normal != nullptr) drawn.plane.assign(face->normal, face->normal + planeCount);
    for (double c : drawn.plane) drawn.bits.push_back(bitsOf(c));
    return drawn;
}

std::string describe(const DrawnFace& face) {
    std::ostringstream text;
    text.precision(17);
    text << describe(face.corners) << "plane";
    for (double c : face.plane) text << " " << c;
    return text.str();
}

// The hull's faces, ordered by their bits: the hull draws them in id order, and the depth test
// makes that order invisible.
std::vector<DrawnFace> drawnHull(const ConvexHull& hull) {
    std::vector<DrawnFace> faces;
    for (const auto& entry : hull.faceMap)
        faces.push_back(drawnFace(entry.second, hullNormalCount));
    std::sort(faces.begin(), faces.end(),
              [](const DrawnFace& a, const DrawnFace& b) { return a.bits < b.bits; });
    return faces;
}

// The envelope's faces in list order, the order they are drawn in.
std::vector<DrawnFace> drawnEnvelope(const std::list<Geometry::HullFace*>& envelope) {
    std::vector<DrawnFace> faces;
    for (const Geometry::HullFace* face : envelope) {
        faces.push_back(drawnFace(face, envelopePlaneCount));
    }
    return faces;
}

// The lifted points in vertex order, as one face of all of them.
std::vector<std::uint64_t> liftedBits(const ConvexHull& hull) {
    std::vector<std::uint64_t> bits;
    for (const auto& entry : hull.vertexMap) {
        for (double c : pointOf(entry.second)) bits.push_back(bitsOf(c));
    }
    return bits;
}

// Faces shown in failure messages at most.
constexpr std::size_t shownFaces = 3;

// The same faces, in any order (both sorted by bits).
void expectSameHull(const std::vector<DrawnFace>& actual, const std::vector<DrawnFace>& expected) {
    EXPECT_EQ(actual.size(), expected.size()) << "hull face counts differ";
    const auto byBits = [](const DrawnFace& a, const DrawnFace& b) { return a.bits < b.bits; };
    std::vector<DrawnFace> onlyActual;
    std::vector<DrawnFace> onlyExpected;
    std::set_difference(actual.begin(), actual.end(), expected.begin(), expected.end(),
                        std::back_inserter(onlyActual), byBits);
    std::set_difference(expected.begin(), expected.end(), actual.begin(), actual.end(),
                        std::back_inserter(onlyExpected), byBits);
    for (std::size_t k = 0; k < std::min(onlyActual.size(), shownFaces); ++k) {
        ADD_FAILURE() << "hull face drawn only by the scene: " << describe(onlyActual[k]);
    }
    for (std::size_t k = 0; k < std::min(onlyExpected.size(), shownFaces); ++k) {
        ADD_FAILURE() << "hull face drawn only by the reference: " << describe(onlyExpected[k]);
    }
}

// The same faces in the same order.
void expectSameEnvelope(const std::vector<DrawnFace>& actual,
                        const std::vector<DrawnFace>& expected) {
    ASSERT_EQ(actual.size(), expected.size()) << "envelope face counts differ";
    std::size_t shown = 0;
    for (std::size_t k = 0; k < actual.size() && shown < shownFaces; ++k) {
        if (actual[k].bits == expected[k].bits) continue;
        ++shown;
        ADD_FAILURE() << "envelope face " << k << " drawn " << describe(actual[k])
                      << "\n  but the reference draws " << describe(expected[k]);
    }
}

// One face per hull vertex in ascending vertex id, face k in the tangent plane of the k-th
// vertex, bit for bit. A solid hull has an envelope; a flat one has none.
void expectEnvelopeInVertexOrder(const Scene& scene) {
    const ConvexHull& hull = *scene.hull;
    if (!hull.valid || hull.flat) {
        EXPECT_TRUE(scene.envelope.empty()) << "an envelope over a flat or empty hull";
        return;
    }
    ASSERT_EQ(scene.envelope.size(), hull.vertexMap.size()) << "one envelope face per vertex";
    const LiftSurface surface = scene.paraboloid->surface();
    auto face = scene.envelope.begin();
    for (const auto& [id, v] : hull.vertexMap) {
        const Envelope::Plane plane = Envelope::tangentPlane(v, surface);
        for (int k = 0; k < envelopePlaneCount; ++k) {
            ASSERT_EQ(bitsOf((*face)->normal[k]), bitsOf(plane[k]))
                << "envelope face " << std::distance(scene.envelope.begin(), face)
                << " is not the face of vertex " << id << ", the next in id order";
        }
        ++face;
    }
}

// --- Ids: each record keeps its id, new ones lie above every id before, none shared ----------

// The process-wide counters.
struct Counters {
    std::uint32_t vertex;
    std::uint32_t face;
};

Counters counters() { return {nextVertexId, nextFaceId}; }

// Every record of a scene that holds an id, by id, and the ids found twice.
struct LiveIds {
    std::map<std::uint32_t, const void*> vertices;
    std::map<std::uint32_t, const void*> faces;
    std::vector<std::string> faults;

    void enter(std::map<std::uint32_t, const void*>& ids, std::uint32_t key, std::uint32_t id,
               const void* record, const char* what) {
        if (key != id) {
            faults.push_back(std::string(what) + " " + std::to_string(id) + " is kept under " +
                             std::to_string(key));
        }
        const auto entered = ids.emplace(id, record);
        if (!entered.second && entered.first->second != record) {
            faults.push_back(std::string(what) + " id " + std::to_string(id) +
                             " held by two records");
        }
    }
};

LiveIds liveIds(const Scene& scene) {
    LiveIds live;
    for (const auto& [id, v] : scene.triangulation->vertexMap)
        live.enter(live.vertices, id, v->id, v, "plane vertex");
    for (const auto& [id, f] : scene.triangulation->faceMap)
        live.enter(live.faces, id, f->id, f, "triangle");
    if (const Geometry::Face* outer = scene.triangulation->outerFace)
        live.enter(live.faces, outer->id, outer->id, outer, "outer face");
    for (const auto& [id, v] : scene.hull->vertexMap)
        live.enter(live.vertices, id, v->id, v, "lifted vertex");
    for (const auto& [id, f] : scene.hull->faceMap)
        live.enter(live.faces, id, f->id, f, "hull face");
    for (const Geometry::HullFace* f : scene.envelope) {
        live.enter(live.faces, f->id, f->id, f, "envelope face");
        for (int i = 0; i < f->vertexCount; ++i) {
            const Vertex* corner = f->vertices[i];
            live.enter(live.vertices, corner->id, corner->id, corner, "envelope corner");
        }
    }
    return live;
}

// What a step did wrong with ids, one line per fault: after it every record holds the id it
// held before, or one the step handed out, from the counter where the step found it.
std::string idFaults(const LiveIds& before, const LiveIds& after, const Counters& start,
                     const Counters& end) {
    std::ostringstream faults;
    for (const std::string& fault : after.faults) faults << fault << "\n";
    if (end.vertex < start.vertex || end.face < start.face) faults << "a counter went back\n";
    const auto check = [&](const std::map<std::uint32_t, const void*>& was,
                           const std::map<std::uint32_t, const void*>& is, std::uint32_t first,
                           std::uint32_t last, const char* what) {
        for (const auto& [id, record] : was) {
            if (id >= first)
                faults << what << " id " << id << " was live before it was handed out\n";
        }
        for (const auto& [id, record] : is) {
            const auto old = was.find(id);
            if (old != was.end()) {
                if (old->second != record)
                    faults << what << " id " << id << " moved to another record\n";
            } else if (id < first || id >= last) {
                faults << what << " id " << id << " was not handed out by this step (it handed out "
                       << first << " to " << last << ")\n";
            }
        }
    };
    check(before.vertices, after.vertices, start.vertex, end.vertex, "vertex");
    check(before.faces, after.faces, start.face, end.face, "face");
    return faults.str();
}

// --- The reference: the model's own steps, with whole rebuilds ------------------------------

class ReferenceScene {
  public:
    PointList points;
    Paraboloid paraboloid;
    std::unique_ptr<DelaunayTriangulation> triangulation =
        std::make_unique<DelaunayTriangulation>();
    std::unique_ptr<ConvexHull> hull = std::make_unique<ConvexHull>();
    VoronoiMap voronoi;
    std::list<Geometry::HullFace*> envelope;

    ~ReferenceScene() {
        releaseVoronoiDiagram(voronoi);
        releaseEnvelope(envelope);
    }

    void click(double x, double y) {
        points.pushFront({x, y});
        auto* plane = new Vertex(new double[2]{x, y}, 2);
        if (!triangulation->insert(plane)) {
            delete plane;
            return;
        }
        releaseVoronoiDiagram(voronoi);
        buildVoronoiDiagram(*triangulation, voronoi);
        hull->insert(lift(x, y));
        rebuildEnvelope();
    }

    // Every point inserted again, newest first, one by one.
    void relift() {
        hull->clear();
        for (const InputPoint& point : points) hull->insert(lift(point.x, point.y));
        rebuildEnvelope();
    }

    void reset() {
        points.clear();
        triangulation = std::make_unique<DelaunayTriangulation>();
        hull = std::make_unique<ConvexHull>();
        paraboloid = Paraboloid();
        releaseEnvelope(envelope);
        releaseVoronoiDiagram(voronoi);
    }

  private:
    Vertex* lift(double x, double y) const {
        return new Vertex(new double[3]{x, y, paraboloid.heightAt(x, y)}, 3);
    }

    void rebuildEnvelope() {
        releaseEnvelope(envelope);
        buildUpperEnvelope(*hull, paraboloid.surface(), envelope);
    }
};

// --- Comparisons -------------------------------------------------------------------------------

// Faces compared with the reference so far: a family that never gets a solid hull proves less
// than it claims.
std::size_t envelopeFacesCompared = 0;
std::size_t hullFacesCompared = 0;

// The scene's map and envelope against whole rebuilds from the scene's own structures. Right
// after a reset the map stays empty until the next click.
void expectSameAsRebuildInPlace(const Scene& scene, bool justReset) {
    VoronoiMap rebuilt;
    if (!justReset) buildVoronoiDiagram(*scene.triangulation, rebuilt);
    std::map<const VoronoiVertex*, std::uint32_t> keyOf;
    for (const auto& [id, record] : scene.voronoi) keyOf[record] = id;
    std::map<const VoronoiVertex*, std::uint32_t> rebuiltKeyOf;
    for (const auto& [id, record] : rebuilt) rebuiltKeyOf[record] = id;
    ASSERT_EQ(scene.voronoi.size(), rebuilt.size());
    for (auto a = scene.voronoi.begin(), e = rebuilt.begin(); a != scene.voronoi.end(); ++a, ++e) {
        ASSERT_EQ(a->first, e->first) << "Voronoi map keys differ";
        EXPECT_EQ(a->second->center[0], e->second->center[0]);
        EXPECT_EQ(a->second->center[1], e->second->center[1]);
        for (int i = 0; i < VoronoiVertex::neighborCount; ++i) {
            const VoronoiVertex* n = a->second->neighbors[i];
            const VoronoiVertex* m = e->second->neighbors[i];
            ASSERT_EQ(n == nullptr, m == nullptr) << "face " << a->first << " neighbour " << i;
            if (n) {
                ASSERT_TRUE(keyOf.count(n)) << "neighbour outside the map";
                EXPECT_EQ(keyOf.at(n), rebuiltKeyOf.at(m)) << "face " << a->first;
            }
        }
    }
    releaseVoronoiDiagram(rebuilt);

    std::list<Geometry::HullFace*> envelope;
    buildUpperEnvelope(*scene.hull, scene.paraboloid->surface(), envelope);
    const std::vector<DrawnFace> expected = drawnEnvelope(envelope);
    releaseEnvelope(envelope);
    SCOPED_TRACE("the envelope against its whole rebuild");
    expectSameEnvelope(drawnEnvelope(scene.envelope), expected);
}

void expectSameAsReference(const Scene& scene, const ReferenceScene& reference) {
    expectSamePlane(planeContent(*scene.triangulation, scene.voronoi),
                    planeContent(*reference.triangulation, reference.voronoi));
    ASSERT_EQ(scene.hull->valid, reference.hull->valid);
    ASSERT_EQ(scene.hull->flat, reference.hull->flat);
    EXPECT_EQ(liftedBits(*scene.hull), liftedBits(*reference.hull))
        << "the lifted points differ, or come in another order";
    const std::vector<DrawnFace> hull = drawnHull(*scene.hull);
    expectSameHull(hull, drawnHull(*reference.hull));
    const std::vector<DrawnFace> envelope = drawnEnvelope(scene.envelope);
    SCOPED_TRACE("the envelope against the reference's");
    expectSameEnvelope(envelope, drawnEnvelope(reference.envelope));
    hullFacesCompared += hull.size();
    envelopeFacesCompared += envelope.size();
}

// A scene and its reference, each step played on both; the scene's ids are checked across it.
class TwinScenes {
  public:
    TwinScenes() : scene(std::make_unique<Scene>(points)) {}

    // A click at (x, y), unless it falls within the input window's distance of a placed point.
    bool click(double x, double y) {
        std::vector<std::pair<double, double>> placed;
        for (const InputPoint& p : points) placed.push_back({p.x, p.y});
        if (ClickLattice::nearPlaced(placed, x, y)) return false;
        twice(
            [&] {
                points.pushFront({x, y});
                scene->addPoint(new Vertex(new double[2]{x, y}, 2));
            },
            [&] { reference.click(x, y); });
        voronoiCleared = false;
        return true;
    }

    // A paraboloid key (change) and its relift.
    template <typename Change>
    void relift(Change change) {
        change(*scene->paraboloid);
        change(reference.paraboloid);
        twice([&] { scene->relift(); }, [&] { reference.relift(); });
    }

    void reset() {
        twice([&] { scene->reset(); }, [&] { reference.reset(); });
        voronoiCleared = true;
    }

    void compare() const {
        EXPECT_EQ(stepIdFaults, "") << "ids of the last step";
        ASSERT_NO_FATAL_FAILURE(expectEnvelopeInVertexOrder(*scene));
        ASSERT_NO_FATAL_FAILURE(expectSameAsRebuildInPlace(*scene, voronoiCleared));
        ASSERT_NO_FATAL_FAILURE(expectSameAsReference(*scene, reference));
    }

    PointList points;
    std::unique_ptr<Scene> scene;
    ReferenceScene reference;

  private:
    template <typename OnScene, typename OnReference>
    void twice(OnScene onScene, OnReference onReference) {
        const LiveIds before = liveIds(*scene);
        const Counters start = counters();
        onScene();
        stepIdFaults = idFaults(before, liveIds(*scene), start, counters());
        onReference();
    }

    bool voronoiCleared = false;  // by a reset, until the next click
    std::string stepIdFaults;     // of the scene's last step
};

// --- The recorded sessions ---------------------------------------------------------------------

enum class Action { click, steeper, flatter, moveApex, restore, reset };

struct Session {
    unsigned seed;
    int steps;
};

class DifferentialSession : public testing::TestWithParam<Session> {};

TEST_P(DifferentialSession, EverythingDrawnAsTheReferenceAfterEveryStep) {
    const Session session = GetParam();
    SCOPED_TRACE("seed " + std::to_string(session.seed));
    std::mt19937 generator(session.seed);
    std::uniform_real_distribution<double> coordinate(-1.0, 1.0);
    std::uniform_int_distribution<int> roll(0, 99);
    std::uniform_int_distribution<int> direction(0, 3);

    TwinScenes twins;
    for (int step = 0; step < session.steps; ++step) {
        const int r = roll(generator);
        // Mostly clicks; now and then a paraboloid key (always followed by a relift, as the
        // output window does) and rarely a reset.
        const Action action = r < 86   ? Action::click
                              : r < 89 ? Action::steeper
                              : r < 92 ? Action::flatter
                              : r < 96 ? Action::moveApex
                              : r < 98 ? Action::restore
                                       : Action::reset;
        SCOPED_TRACE("step " + std::to_string(step) + ", action " +
                     std::to_string(static_cast<int>(action)) + ", points " +
                     std::to_string(twins.points.size()));
        switch (action) {
            case Action::click: {
                const double x = coordinate(generator);
                const double y = coordinate(generator);
                if (!twins.click(x, y)) continue;
                break;
            }
            case Action::steeper:
            case Action::flatter: {
                const double delta = action == Action::steeper ? 0.1 : -0.1;
                twins.relift([delta](Paraboloid& p) { p.changeSlope(delta); });
                break;
            }
            case Action::moveApex: {
                static constexpr double moves[4][2] = {
                    {0.25, 0.0}, {-0.25, 0.0}, {0.0, 0.25}, {0.0, -0.25}};
                const int d = direction(generator);
                twins.relift([d](Paraboloid& p) { p.moveCenter(moves[d][0], moves[d][1]); });
                break;
            }
            case Action::restore:
                twins.relift([](Paraboloid& p) { p.restoreDefaults(); });
                break;
            case Action::reset:
                twins.reset();
                break;
        }
        ASSERT_NO_FATAL_FAILURE(twins.compare());
        if (HasFailure()) return;
    }
    // The session must have reached a real size, or it proves little.
    EXPECT_GT(twins.scene->hull->vertexMap.size() + twins.scene->triangulation->vertexMap.size(),
              3u);
}

INSTANTIATE_TEST_SUITE_P(Seeds, DifferentialSession,
                         testing::Values(Session{20261221u, 260}, Session{7u, 260},
                                         Session{424242u, 400}),
                         [](const testing::TestParamInfo<Session>& info) {
                             return "Seed" + std::to_string(info.param.seed);
                         });

// --- The degenerate families -------------------------------------------------------------------

struct PlanePoint {
    double x;
    double y;
};

// A square input window of `size` pixels. The families place their clicks by the pixels of the
// 400-pixel window, each scaled to the nearest pixel of this one, so the shapes stay and the
// lattice is this window's.
struct Window {
    double size;

    // The view coordinate of a 400-window pixel, moved by `jitter` thirds of this window's pixel
    // (the click jitter): clicks with the same jitter on one pixel row lie exactly on one line.
    double at(int pixel, int jitter) const {
        const int scaled =
            static_cast<int>(std::lround(pixel * size / ClickLattice::defaultViewSize));
        return ClickLattice::viewCoordinate(scaled, jitter, size);
    }
    // One jitter step of this window.
    double hair() const { return ClickLattice::jitterStep(size); }
};

int randomJitter(std::mt19937& generator) {
    return std::uniform_int_distribution<int>(-1, 1)(generator);
}

int randomPixel(std::mt19937& generator, int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(generator);
}

// A row of clicks with equal jitter at the bottom, then points above it.
std::vector<PlanePoint> rowThenAbove(const Window& w, std::mt19937& generator) {
    std::vector<PlanePoint> points;
    const int jitter = randomJitter(generator);
    for (int px = 30; px < 400; px += 37) points.push_back({w.at(px, jitter), w.at(340, jitter)});
    for (int i = 0; i < 12; ++i) {
        points.push_back({w.at(randomPixel(generator, 0, 399), randomJitter(generator)),
                          w.at(randomPixel(generator, 0, 320), randomJitter(generator))});
    }
    return points;
}

// A column, then a diagonal with equal jitter, then points around them.
std::vector<PlanePoint> columnAndDiagonal(const Window& w, std::mt19937& generator) {
    std::vector<PlanePoint> points;
    const int jitter = randomJitter(generator);
    for (int py = 20; py < 400; py += 45) points.push_back({w.at(25, jitter), w.at(py, jitter)});
    for (int t = 60; t < 400; t += 41) points.push_back({w.at(t, -jitter), w.at(t, -jitter)});
    for (int i = 0; i < 8; ++i) {
        points.push_back({w.at(randomPixel(generator, 40, 399), randomJitter(generator)),
                          w.at(randomPixel(generator, 0, 399), randomJitter(generator))});
    }
    return points;
}

// A 6 x 6 lattice with one jitter: its bottom row, then its left column, then the rest.
std::vector<PlanePoint> latticeRowColumnRest(const Window& w, std::mt19937& generator) {
    const int jitter = randomJitter(generator);
    const int left = randomPixel(generator, 0, 60);
    const int top = randomPixel(generator, 0, 60);
    constexpr int n = 6;
    constexpr int spacing = 61;
    std::vector<PlanePoint> points;
    const auto at = [&](int row, int column) {
        return PlanePoint{w.at(left + column * spacing, jitter), w.at(top + row * spacing, jitter)};
    };
    for (int column = 0; column < n; ++column) points.push_back(at(n - 1, column));
    for (int row = n - 2; row >= 0; --row) points.push_back(at(row, 0));
    for (int row = 0; row < n - 1; ++row) {
        for (int column = 1; column < n; ++column) points.push_back(at(row, column));
    }
    return points;
}

// A 7 x 7 pixel lattice, each click with its own jitter, in shuffled order.
std::vector<PlanePoint> jitteredLattice(const Window& w, std::mt19937& generator) {
    std::vector<PlanePoint> points;
    for (int row = 0; row < 7; ++row) {
        for (int column = 0; column < 7; ++column) {
            points.push_back({w.at(12 + column * 62, randomJitter(generator)),
                              w.at(12 + row * 62, randomJitter(generator))});
        }
    }
    std::shuffle(points.begin(), points.end(), generator);
    return points;
}

// A rectangle's corners, a square's, then points inside and around them.
std::vector<PlanePoint> rectanglesFirst(const Window& w, std::mt19937& generator) {
    const auto corner = [&w](int px, int py) { return PlanePoint{w.at(px, 0), w.at(py, 0)}; };
    std::vector<PlanePoint> points = {corner(80, 120),  corner(340, 120), corner(340, 300),
                                      corner(80, 300),  corner(140, 140), corner(260, 140),
                                      corner(260, 260), corner(140, 260)};
    std::uniform_real_distribution<double> coordinate(-0.95, 0.95);
    for (int i = 0; i < 14; ++i) points.push_back({coordinate(generator), coordinate(generator)});
    return points;
}

// Regular polygons on pixel circles, concentric, with their centre.
std::vector<PlanePoint> cocircularRings(const Window& w, std::mt19937& generator) {
    std::vector<PlanePoint> points;
    const double turn = 2.0 * std::acos(-1.0);
    for (const auto& [corners, radius] :
         {std::pair{8, 150}, std::pair{12, 70}, std::pair{6, 185}}) {
        for (int k = 0; k < corners; ++k) {
            points.push_back(
                {w.at(static_cast<int>(std::lround(200 + radius * std::cos(k * turn / corners))),
                      0),
                 w.at(static_cast<int>(std::lround(200 + radius * std::sin(k * turn / corners))),
                      0)});
        }
    }
    points.push_back({w.at(200, 0), w.at(200, 0)});
    std::shuffle(points.begin() + 8, points.end(), generator);
    return points;
}

// Points on the very edges of the view, a hair beyond them, and inside.
std::vector<PlanePoint> viewEdges(const Window& w, std::mt19937& generator) {
    const double low = w.at(0, 0);
    const double high = w.at(400, 0);  // the view's edge, where no pixel starts
    std::vector<PlanePoint> points = {{low, low}, {high, low}, {high, high}, {low, high}};
    for (int k = 1; k < 8; ++k) {
        const double t = w.at(50 * k, 0);
        points.push_back({t, low});
        points.push_back({high + w.hair(), t});
        points.push_back({t, high});
        points.push_back({low, t});
    }
    std::uniform_real_distribution<double> coordinate(-0.9, 0.9);
    for (int i = 0; i < 6; ++i) points.push_back({coordinate(generator), coordinate(generator)});
    return points;
}

// One source of click sequences: the degenerate families above (one sequence each) and the
// shared click families, whose pixels take the jitter from the generator.
struct ClickSource {
    std::string name;
    int sequences;
    int edgeMidpoints;  // clicks on the midpoints of existing edges after each sequence's points
    std::function<std::vector<PlanePoint>(int sequence, const Window&, std::mt19937&)> build;
};

std::vector<PlanePoint> sharedFamilyClicks(const ClickFamilies::ClickFamily& family, int sequence,
                                           const Window& w, std::mt19937& generator) {
    std::vector<PlanePoint> points;
    for (const ClickFamilies::Pixel& pixel :
         ClickFamilies::scaledTo(family.build(sequence, generator), w.size)) {
        const double x = ClickLattice::viewCoordinate(pixel.first, randomJitter(generator), w.size);
        const double y =
            ClickLattice::viewCoordinate(pixel.second, randomJitter(generator), w.size);
        points.push_back({x, y});
    }
    return points;
}

const std::vector<ClickSource>& clickSources() {
    static const std::vector<ClickSource> sources = [] {
        using Degenerate = std::vector<PlanePoint> (*)(const Window&, std::mt19937&);
        const auto one = [](const char* name, Degenerate build, int edgeMidpoints) {
            return ClickSource{name, 1, edgeMidpoints,
                               [build](int, const Window& w, std::mt19937& generator) {
                                   return build(w, generator);
                               }};
        };
        std::vector<ClickSource> all = {
            one("RowThenAbove", rowThenAbove, 0),
            one("ColumnAndDiagonal", columnAndDiagonal, 0),
            one("LatticeBottomRowLeftColumnThenRest", latticeRowColumnRest, 0),
            one("JitteredLattice", jitteredLattice, 0),
            one("RectanglesFirst", rectanglesFirst, 10),
            one("CocircularRings", cocircularRings, 8),
            one("ViewEdges", viewEdges, 10),
        };
        for (const ClickFamilies::ClickFamily& family : ClickFamilies::clickFamilies) {
            all.push_back({family.name, family.sequences, 0,
                           [&family](int sequence, const Window& w, std::mt19937& generator) {
                               return sharedFamilyClicks(family, sequence, w, generator);
                           }});
        }
        return all;
    }();
    return sources;
}

unsigned sequenceSeed(int sequence) { return 4099u + 7919u * static_cast<unsigned>(sequence); }

// The midpoint of a triangulation edge between two placed points, picked by the generator.
PlanePoint edgeMidpoint(const Scene& scene, std::mt19937& generator) {
    std::vector<PlanePoint> midpoints;
    for (const auto& [id, face] : scene.triangulation->faceMap) {
        for (int k = 0; k < 3; ++k) {
            const Vertex* a = face->vertices[k];
            const Vertex* b = face->vertices[(k + 1) % 3];
            if (a->isSuper || b->isSuper || a->id > b->id) continue;
            midpoints.push_back({(a->x() + b->x()) / 2.0, (a->y() + b->y()) / 2.0});
        }
    }
    if (midpoints.empty()) return {0.0, 0.0};
    return midpoints[std::uniform_int_distribution<std::size_t>(0,
                                                                midpoints.size() - 1)(generator)];
}

// One source at one window size.
struct SourceAtSize {
    const ClickSource* source;
    double viewSize;
};

void PrintTo(const SourceAtSize& p, std::ostream* os) {
    *os << p.source->name << " at " << p.viewSize << " pixels";
}

std::string sourceAtSizeName(const testing::TestParamInfo<SourceAtSize>& info) {
    return info.param.source->name + "_" + std::to_string(static_cast<int>(info.param.viewSize)) +
           "px";
}

std::vector<SourceAtSize> everySourceAt(const std::vector<double>& sizes) {
    std::vector<SourceAtSize> all;
    for (double size : sizes) {
        for (const ClickSource& source : clickSources()) all.push_back({&source, size});
    }
    return all;
}

// The paraboloid keys played after a family's clicks, each followed by its relift and then by a
// click that the in-place update takes: flatter, the slope at its floor, the apex stepped out,
// hundreds of units away and the slope far up there, and the defaults.
const std::vector<std::pair<std::string, std::function<void(Paraboloid&)>>>& familyKeys() {
    static const std::vector<std::pair<std::string, std::function<void(Paraboloid&)>>> keys = {
        {"flatter", [](Paraboloid& p) { p.changeSlope(-0.1); }},
        {"slope at its floor",
         [](Paraboloid& p) {
             while (p.slope - 0.1 >= Paraboloid::minimumSlope) p.changeSlope(-0.1);
         }},
        {"apex right", [](Paraboloid& p) { p.moveCenter(0.25, 0.0); }},
        {"apex far out", [](Paraboloid& p) { p.moveCenter(250.0, -400.0); }},
        {"steeper far out", [](Paraboloid& p) { p.changeSlope(0.1); }},
        {"slope 50 far out", [](Paraboloid& p) { p.changeSlope(50.0 - p.slope); }},
        {"defaults", [](Paraboloid& p) { p.restoreDefaults(); }},
    };
    return keys;
}

class DegenerateFamilies : public testing::TestWithParam<SourceAtSize> {};

TEST_P(DegenerateFamilies, EverythingDrawnAsTheReferenceAfterEveryClickAndRelift) {
    const ClickSource& source = *GetParam().source;
    const Window window{GetParam().viewSize};
    const std::size_t envelopeFacesBefore = envelopeFacesCompared;
    const std::size_t hullFacesBefore = hullFacesCompared;
    int mostClicks = 0;
    for (int sequence = 0; sequence < source.sequences; ++sequence) {
        const unsigned seed = sequenceSeed(sequence);
        SCOPED_TRACE(testing::Message() << source.name << " sequence " << sequence << " in a "
                                        << window.size << "-pixel window, seed " << seed);
        std::mt19937 generator(seed);
        TwinScenes twins;
        int clicks = 0;
        const auto compareAfter = [&](const std::string& what) {
            SCOPED_TRACE(what + " with " + std::to_string(twins.points.size()) + " points");
            twins.compare();
        };
        for (const PlanePoint& p : source.build(sequence, window, generator)) {
            if (!twins.click(p.x, p.y)) continue;
            ++clicks;
            ASSERT_NO_FATAL_FAILURE(compareAfter("click " + std::to_string(clicks)));
            if (HasFailure()) return;
        }
        for (int i = 0; i < source.edgeMidpoints; ++i) {
            const PlanePoint p = edgeMidpoint(*twins.scene, generator);
            if (!twins.click(p.x, p.y)) continue;
            ASSERT_NO_FATAL_FAILURE(compareAfter("edge midpoint " + std::to_string(i)));
            if (HasFailure()) return;
        }
        std::uniform_real_distribution<double> coordinate(-0.98, 0.98);
        for (const auto& [name, change] : familyKeys()) {
            twins.relift(change);
            ASSERT_NO_FATAL_FAILURE(compareAfter("relift " + name));
            for (int attempt = 0; attempt < 5; ++attempt) {
                if (twins.click(coordinate(generator), coordinate(generator))) break;
            }
            ASSERT_NO_FATAL_FAILURE(compareAfter("click after relift " + name));
            if (HasFailure()) return;
        }
        mostClicks = std::max(mostClicks, clicks);
    }
    EXPECT_GT(mostClicks, 15) << "the family placed too few points to prove much";
    EXPECT_GT(envelopeFacesCompared, envelopeFacesBefore) << "no envelope was ever compared";
    std::cout << "[ differential ] " << source.name << " at " << window.size
              << " pixels: " << hullFacesCompared - hullFacesBefore << " hull faces and "
              << envelopeFacesCompared - envelopeFacesBefore
              << " envelope faces compared with the reference bit for bit\n";
}

INSTANTIATE_TEST_SUITE_P(Families, DegenerateFamilies,
                         testing::ValuesIn(everySourceAt(ClickFamilies::familyViewSizes())),
                         sourceAtSizeName);

// --- The relift that keeps the hull's faces, against the re-insertion ----------------------

// The plane points of the placed points.
std::vector<PlanePoint> placedPoints(const PointList& points) {
    std::vector<PlanePoint> placed;
    for (const InputPoint& p : points) placed.push_back({p.x, p.y});
    return placed;
}

int turn(const PlanePoint& a, const PlanePoint& b, const PlanePoint& c) {
    return exactOrientationSign(a.x, a.y, b.x, b.y, c.x, c.y);
}

// The corners of the convex hull of the points, counterclockwise, without points on its edges
// (Andrew's monotone chain with exact turns); fewer than three when all lie on one line.
std::vector<PlanePoint> hullCorners(std::vector<PlanePoint> points) {
    std::sort(points.begin(), points.end(), [](const PlanePoint& a, const PlanePoint& b) {
        return a.x < b.x || (a.x == b.x && a.y < b.y);
    });
    std::vector<PlanePoint> corners;
    for (int pass = 0; pass < 2; ++pass) {
        const std::size_t base = corners.size();
        for (const PlanePoint& p : points) {
            while (corners.size() >= base + 2 &&
                   turn(corners[corners.size() - 2], corners.back(), p) <= 0) {
                corners.pop_back();
            }
            corners.push_back(p);
        }
        corners.pop_back();  // the chain's last point starts the other chain
        std::reverse(points.begin(), points.end());
    }
    return corners;
}

// Which relift the points allow. Their lifts form a solid hull when there are four or more and
// they do not all lie on one line. That hull is the one hull of its points unless a line along
// the boundary of the point set holds four or more of them: their lifts then stand in one
// vertical facet, which the order of insertion cuts into triangles.
struct ReliftCase {
    bool solid = false;
    bool fourOnABoundaryLine = false;
    bool keepable() const { return solid && !fourOnABoundaryLine; }
};

ReliftCase reliftCaseOf(const std::vector<PlanePoint>& points) {
    ReliftCase c;
    const std::vector<PlanePoint> corners = hullCorners(points);
    c.solid = points.size() >= 4 && corners.size() >= 3;
    if (!c.solid) return c;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const PlanePoint& a = corners[i];
        const PlanePoint& b = corners[(i + 1) % corners.size()];
        const auto onLine = std::count_if(points.begin(), points.end(),
                                          [&](const PlanePoint& p) { return turn(a, b, p) == 0; });
        if (onLine >= 4) c.fourOnABoundaryLine = true;
    }
    return c;
}

// The paraboloids a relift goes through, in this order: the slope at its floor, at 1 and steep,
// each with the apex at the centre, a little way out and hundreds of units away.
struct ReliftSetting {
    const char* name;
    double slope;
    double centerX;
    double centerY;
};

const ReliftSetting reliftSettings[] = {
    {"slope 0.1, apex at the centre", Paraboloid::minimumSlope, 0.0, 0.0},
    {"slope 0.1, apex at (30, 0)", Paraboloid::minimumSlope, 30.0, 0.0},
    {"slope 0.1, apex at (300, -250)", Paraboloid::minimumSlope, 300.0, -250.0},
    {"slope 1, apex at (300, -250)", 1.0, 300.0, -250.0},
    {"slope 1, apex at (30, 0)", 1.0, 30.0, 0.0},
    {"slope 1, apex at the centre", 1.0, 0.0, 0.0},
    {"slope 50, apex at the centre", 50.0, 0.0, 0.0},
    {"slope 50, apex at (30, 0)", 50.0, 30.0, 0.0},
    {"slope 50, apex at (300, -250)", 50.0, 300.0, -250.0},
};

// The paraboloid of a setting, its offset by the offset rule (which a slope change applies).
void setParaboloid(Paraboloid& p, const ReliftSetting& setting) {
    p.restoreDefaults();
    p.slope = setting.slope;
    p.centerX = setting.centerX;
    p.centerY = setting.centerY;
    p.changeSlope(0.0);
}

// A hull's faces by id with their records, and its lifted vertices' ids.
struct HullRecordIds {
    std::vector<std::pair<std::uint32_t, const void*>> faces;
    std::vector<std::uint32_t> vertices;
    bool operator==(const HullRecordIds& other) const {
        return faces == other.faces && vertices == other.vertices;
    }
};

HullRecordIds recordIds(const ConvexHull& hull) {
    HullRecordIds ids;
    for (const auto& entry : hull.faceMap) ids.faces.push_back({entry.first, entry.second});
    for (const auto& entry : hull.vertexMap) ids.vertices.push_back(entry.first);
    return ids;
}

// The reference re-insertion of the lifts, newest first, into an emptied hull.
void reinsert(ConvexHull& hull, const std::vector<KeptFaces::Lift>& lifts) {
    hull.clear();
    std::vector<Vertex*> lifted;
    for (const KeptFaces::Lift& lift : lifts) {
        lifted.push_back(hull.makeVertex(lift[0], lift[1], lift[2]));
    }
    hull.insertAll(lifted);
}

struct KeptFacesTally {
    std::size_t vouched = 0;
    std::size_t fellBack = 0;
};

// The scene's hull relifted by the accelerator (or, where it declines, by the re-insertion, as
// Scene::relift does) against a fresh hull of the same lifts re-inserted.
void expectReliftAsTheReinsertion(Scene& scene, const ReliftSetting& setting,
                                  const ReliftCase& expected, KeptFacesTally& tally) {
    SCOPED_TRACE(setting.name);
    Paraboloid& paraboloid = *scene.paraboloid;
    setParaboloid(paraboloid, setting);
    std::vector<KeptFaces::Lift> lifts;
    for (const InputPoint& p : *scene.points) {
        lifts.push_back({p.x, p.y, paraboloid.heightAt(p.x, p.y)});
    }
    ConvexHull& hull = *scene.hull;
    const HullRecordIds before = recordIds(hull);
    const std::vector<DrawnFace> facesBefore = drawnHull(hull);
    const std::vector<std::uint64_t> liftedBefore = liftedBits(hull);
    const Counters start = counters();

    const bool vouched = KeptFaces::relift(hull, lifts);
    EXPECT_EQ(vouched, expected.keepable())
        << (expected.solid ? "" : "no solid hull, ")
        << (expected.fourOnABoundaryLine ? "four points on a boundary line" : "");
    if (vouched) {
        ++tally.vouched;
        EXPECT_EQ(recordIds(hull).faces, before.faces) << "the faces were not kept";
        EXPECT_EQ(counters().face, start.face) << "the relift made faces";
    } else {
        ++tally.fellBack;
        EXPECT_TRUE(recordIds(hull) == before) << "declined, yet changed the hull";
        EXPECT_EQ(liftedBits(hull), liftedBefore) << "declined, yet changed the lifted points";
        expectSameHull(drawnHull(hull), facesBefore);
        EXPECT_EQ(counters().vertex, start.vertex) << "declined, yet took vertex ids";
        reinsert(hull, lifts);
    }
    // Either way the lifted vertices took the next ids, newest point first.
    std::vector<std::uint32_t> handedOut;
    for (std::size_t k = 0; k < lifts.size(); ++k) {
        handedOut.push_back(start.vertex + static_cast<std::uint32_t>(k));
    }
    EXPECT_EQ(recordIds(hull).vertices, handedOut) << "lifted vertex ids";
    scene.buildEnvelope();

    ConvexHull reference;
    reinsert(reference, lifts);
    std::list<Geometry::HullFace*> referenceEnvelope;
    buildUpperEnvelope(reference, paraboloid.surface(), referenceEnvelope);
    EXPECT_EQ(hull.valid, reference.valid);
    EXPECT_EQ(hull.flat, reference.flat);
    EXPECT_EQ(liftedBits(hull), liftedBits(reference))
        << "the lifted points differ, or come in another order";
    expectSameHull(drawnHull(hull), drawnHull(reference));
    {
        SCOPED_TRACE("the envelope against the re-insertion's");
        expectSameEnvelope(drawnEnvelope(scene.envelope), drawnEnvelope(referenceEnvelope));
    }
    releaseEnvelope(referenceEnvelope);
}

// The window sizes the accelerator is held at: the default, a large and a maximised window.
const std::vector<double> keptFacesViewSizes = {400.0, 1000.0, 4000.0};

class KeptFacesRelift : public testing::TestWithParam<SourceAtSize> {};

TEST_P(KeptFacesRelift, DrawsWhatTheReinsertionDrawsAtEverySlopeAndApex) {
    const ClickSource& source = *GetParam().source;
    const Window window{GetParam().viewSize};
    KeptFacesTally tally;
    int keepableSequences = 0;
    for (int sequence = 0; sequence < source.sequences; ++sequence) {
        const unsigned seed = sequenceSeed(sequence);
        SCOPED_TRACE(testing::Message() << source.name << " sequence " << sequence << " in a "
                                        << window.size << "-pixel window, seed " << seed);
        std::mt19937 generator(seed);
        PointList points;
        Scene scene(points);
        for (const PlanePoint& p : source.build(sequence, window, generator)) {
            std::vector<std::pair<double, double>> placed;
            for (const InputPoint& q : points) placed.push_back({q.x, q.y});
            if (ClickLattice::nearPlaced(placed, p.x, p.y)) continue;
            points.pushFront({p.x, p.y});
            scene.addPoint(new Vertex(new double[2]{p.x, p.y}, 2));
        }
        for (int i = 0; i < source.edgeMidpoints; ++i) {
            const PlanePoint p = edgeMidpoint(scene, generator);
            std::vector<std::pair<double, double>> placed;
            for (const InputPoint& q : points) placed.push_back({q.x, q.y});
            if (ClickLattice::nearPlaced(placed, p.x, p.y)) continue;
            points.pushFront({p.x, p.y});
            scene.addPoint(new Vertex(new double[2]{p.x, p.y}, 2));
        }
        const ReliftCase expected = reliftCaseOf(placedPoints(points));
        EXPECT_EQ(scene.hull->valid && !scene.hull->flat, expected.solid);
        keepableSequences += expected.keepable();
        for (const ReliftSetting& setting : reliftSettings) {
            ASSERT_NO_FATAL_FAILURE(expectReliftAsTheReinsertion(scene, setting, expected, tally));
            if (HasFailure()) return;
        }
    }
    std::cout << "[ kept faces ] " << source.name << " at " << window.size << " pixels: vouched "
              << tally.vouched << ", fell back " << tally.fellBack << " (" << keepableSequences
              << " of " << source.sequences
              << " sequences without four points on a boundary line)\n";
    // The accelerator must have been taken, or the comparison proves nothing of it.
    if (keepableSequences > 0) {
        EXPECT_GT(tally.vouched, 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Families, KeptFacesRelift,
                         testing::ValuesIn(everySourceAt(keptFacesViewSizes)), sourceAtSizeName);

// The independent count of when the accelerator may vouch must itself tell the cases apart.
TEST(ReliftCases, FourPointsOnABoundaryLineAreToldFromThreeAndFromOnesInside) {
    const std::vector<PlanePoint> threeOnTheBottom = {
        {-0.5, -0.5}, {0.0, -0.5}, {0.5, -0.5}, {0.0, 0.5}, {0.1, 0.0}};
    EXPECT_TRUE(reliftCaseOf(threeOnTheBottom).keepable());
    std::vector<PlanePoint> fourOnTheBottom = threeOnTheBottom;
    fourOnTheBottom.push_back({0.25, -0.5});
    EXPECT_FALSE(reliftCaseOf(fourOnTheBottom).keepable());
    EXPECT_TRUE(reliftCaseOf(fourOnTheBottom).solid);
    const std::vector<PlanePoint> fourInside = {{-1.0, -1.0}, {1.0, -1.0}, {0.0, 1.0}, {-0.3, 0.0},
                                                {-0.1, 0.0},  {0.1, 0.0},  {0.3, 0.0}};
    EXPECT_TRUE(reliftCaseOf(fourInside).keepable());
    const std::vector<PlanePoint> oneLine = {{-0.5, -0.5}, {0.0, 0.0}, {0.25, 0.25}, {0.5, 0.5}};
    EXPECT_FALSE(reliftCaseOf(oneLine).solid);
}

// --- Single cases ------------------------------------------------------------------------------

// A paraboloid change made without a relift (which the windows never do) must not leave the
// next click's update on the old tangent planes: the envelope is then built from the current
// paraboloid, as a whole rebuild would.
TEST(DifferentialUpdates, ParaboloidChangedWithoutReliftRebuildsTheEnvelope) {
    std::mt19937 generator(99u);
    std::uniform_real_distribution<double> coordinate(-1.0, 1.0);
    PointList points;
    Scene scene(points);
    for (int i = 0; i < 12; ++i) {
        const double x = coordinate(generator);
        const double y = coordinate(generator);
        points.pushFront({x, y});
        scene.addPoint(new Vertex(new double[2]{x, y}, 2));
    }
    scene.paraboloid->moveCenter(0.25, 0.0);
    points.pushFront({0.01, 0.02});
    scene.addPoint(new Vertex(new double[2]{0.01, 0.02}, 2));
    ASSERT_FALSE(scene.envelope.empty());
    // Tangent planes of one paraboloid over a hull lifted by another need not give convex
    // polygons, and the corner order of a polygon that is not convex follows record addresses:
    // compare each face's corners as a sorted list, and its plane.
    std::list<Geometry::HullFace*> rebuilt;
    buildUpperEnvelope(*scene.hull, scene.paraboloid->surface(), rebuilt);
    const auto actual = drawnEnvelope(scene.envelope);
    const auto expected = drawnEnvelope(rebuilt);
    releaseEnvelope(rebuilt);
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t k = 0; k < actual.size(); ++k) {
        Cycle a = actual[k].corners;
        Cycle e = expected[k].corners;
        std::sort(a.begin(), a.end());
        std::sort(e.begin(), e.end());
        EXPECT_EQ(a, e) << "envelope face " << k;
        EXPECT_EQ(actual[k].plane, expected[k].plane) << "envelope face " << k;
    }
}

// The kernel's unrolled expansion must give the same bits as the plain recursive one, or every
// sign decision downstream could change.
double recursiveDeterminant(const double* matrix, int n) {
    if (n == 2) return matrix[3] * matrix[0] - matrix[2] * matrix[1];
    std::vector<double> minor(static_cast<std::size_t>((n - 1) * (n - 1)));
    double sum = 0.0;
    for (int i = 0; i < n; ++i) {
        int filled = 0;
        for (int column = 0; column < n; ++column) {
            if (column == i) continue;
            for (int row = 1; row < n; ++row) minor[filled++] = matrix[row * n + column];
        }
        const double sign = (i % 2 == 0) ? 1.0 : -1.0;
        sum = recursiveDeterminant(minor.data(), n - 1) * (matrix[i] * sign) + sum;
    }
    return sum;
}

TEST(DifferentialKernel, DeterminantMatchesThePlainExpansionBitForBit) {
    const unsigned seed = 31337u;
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 generator(seed);
    // Mixed magnitudes, as in the in-circle rows (coordinates near 1, squares, super corners).
    std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
    std::uniform_int_distribution<int> exponent(-3, 6);
    for (int trial = 0; trial < 20000; ++trial) {
        for (int n = 2; n <= maxDeterminantOrder; ++n) {
            double matrix[maxDeterminantOrder * maxDeterminantOrder];
            for (int k = 0; k < n * n; ++k) {
                matrix[k] = std::ldexp(mantissa(generator), exponent(generator));
            }
            const double fast = determinant(matrix, n);
            const double plain = recursiveDeterminant(matrix, n);
            ASSERT_EQ(std::memcmp(&fast, &plain, sizeof fast), 0)
                << "order " << n << ", trial " << trial << ": " << fast << " vs " << plain;
        }
    }
}

}  // namespace
