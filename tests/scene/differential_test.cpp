// The scene updates its Voronoi map and envelope in place after a click, touching only what the
// click changed. These tests replay seeded sessions and degenerate families of clicks,
// paraboloid changes with relifts and resets, and after every step compare what the scene holds
// with the whole rebuild:
// - on the scene's own triangulation and hull (the same records, so every value must agree
//   bit for bit, and the envelope rebuilt from the counters the update started from must take
//   exactly the update's ids, corner by corner, and leave the counters where the update did);
// - with a reference scene driven step by step as the model describes it, rebuilding the
//   Voronoi map and the envelope from scratch after every change. Each of its steps starts from
//   the counters the scene's step started from (they are wound back), so every id must agree:
//   the counters after the step, the triangles, lifted vertices, hull faces and envelope faces,
//   and the ids of each envelope face's corners as a set (which corner a face makes first
//   follows record addresses). Its records are other records, so content is compared in
//   canonical form: corner cycles rotated to their smallest corner, orientation kept;
//   coordinates bit for bit where the corner rotations match, values computed from another
//   corner order (circles, normals, envelope corners) to 1e-12 relative or looser.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iostream>
#include <list>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "geometry/hull/ConvexHull.h"
#include "geometry/triangulation/DelaunayTriangulation.h"
#include "geometry/kernel/Face.h"
#include "geometry/hull/HullFace.h"
#include "geometry/kernel/Numeric.h"
#include "geometry/envelope/UpperEnvelope.h"
#include "geometry/kernel/Vertex.h"
#include "scene/Paraboloid.h"
#include "scene/PointList.h"
#include "scene/Scene.h"
#include "scene/VoronoiDiagram.h"
#include "tests/support/ClickLattice.h"

namespace {

using Point3 = std::array<double, 3>;
using Cycle = std::vector<Point3>;
using VoronoiMap = std::map<std::uint32_t, VoronoiVertex*>;

// Values computed from a corner order may differ by rounding between two rotations.
constexpr double relativeTolerance = 1e-12;
// The input window drops a click within this distance of a placed point in both coordinates.

Point3 pointOf(const Vertex* v) { return {v->x(), v->y(), v->z()}; }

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

// A circumcircle comes from slopes of two bisectors picked by the corner order, and a far
// envelope corner from the difference of two nearby dual points; both amplify rounding, and two
// rotations of the same records were seen to differ by a few 1e-12 relative. The same rotation
// gives the same bits; values from another rotation are held to this looser bound.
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

// --- Hull and envelope -----------------------------------------------------------------------

struct PolygonContent {
    std::uint32_t id;
    Cycle corners;
    std::vector<double> normal;
};

// The process-wide counters, which a comparison may wind back to make records again with the
// ids they had.
struct Counters {
    std::uint32_t vertex;
    std::uint32_t face;
    bool operator==(const Counters& other) const {
        return vertex == other.vertex && face == other.face;
    }
};

std::ostream& operator<<(std::ostream& out, const Counters& c) {
    return out << "vertex " << c.vertex << ", face " << c.face;
}

Counters counters() { return {nextVertexId, nextFaceId}; }

void rewind(const Counters& c) {
    nextVertexId = c.vertex;
    nextFaceId = c.face;
}

// Per envelope face, in list order: each corner's id with its coordinates.
std::vector<std::map<std::uint32_t, Point3>> cornerIds(
    const std::list<Geometry::HullFace*>& envelope) {
    std::vector<std::map<std::uint32_t, Point3>> ids;
    for (const Geometry::HullFace* face : envelope) {
        std::map<std::uint32_t, Point3>& corners = ids.emplace_back();
        for (int i = 0; i < face->vertexCount; ++i) {
            corners[face->vertices[i]->id] = pointOf(face->vertices[i]);
        }
    }
    return ids;
}

// A face's corner ids as a cycle from its smallest id, in the face's own direction.
std::vector<std::uint32_t> idCycle(const Geometry::Face* face) {
    std::vector<std::uint32_t> ids;
    for (int i = 0; i < face->vertexCount; ++i) ids.push_back(face->vertices[i]->id);
    if (!ids.empty()) std::rotate(ids.begin(), std::min_element(ids.begin(), ids.end()), ids.end());
    return ids;
}

// Per hull face: its normal, then the coordinates of the corner its stored rotation starts at.
std::map<Cycle, std::vector<double>> hullContent(const ConvexHull& hull) {
    std::map<Cycle, std::vector<double>> content;
    for (const auto& [id, face] : hull.faceMap) {
        content[canonicalCycle(face)] = {face->normal[0],        face->normal[1],
                                         face->normal[2],        face->vertices[0]->x(),
                                         face->vertices[0]->y(), face->vertices[0]->z()};
    }
    return content;
}

std::vector<PolygonContent> envelopeContent(const std::list<Geometry::HullFace*>& envelope) {
    std::vector<PolygonContent> content;
    for (const Geometry::HullFace* face : envelope) {
        content.push_back({face->id,
                           canonicalCycle(face),
                           {face->normal, face->normal + (face->normal ? 4 : 0)}});
    }
    return content;
}

// Envelope corners computed from hull faces stored in another rotation: with the apex hundreds
// of units away the tangent planes' coefficients reach 1e5, and such corners (dual points of
// thin triangles along a lattice row) were seen 2.4e-8 apart, relative to their largest
// coordinate.
constexpr double rotatedCornerTolerance = 1e-6;

// The same corners, each within the tolerance of the nearest of the other's, relative to the
// pair's largest coordinate. Compared as sets: two corners that stand at one place up to
// rounding follow each other in an order set by record addresses, which the corner order of a
// face does not otherwise depend on.
bool closeCycles(const Cycle& a, const Cycle& b, double tolerance = rotatedCornerTolerance) {
    if (a.size() != b.size()) return false;
    std::vector<bool> used(b.size(), false);
    for (const Point3& p : a) {
        std::size_t nearest = b.size();
        double nearestDistance = 0.0;
        for (std::size_t j = 0; j < b.size(); ++j) {
            if (used[j]) continue;
            double distance = 0.0;
            for (int k = 0; k < 3; ++k) distance = std::max(distance, std::fabs(p[k] - b[j][k]));
            if (nearest == b.size() || distance < nearestDistance) {
                nearest = j;
                nearestDistance = distance;
            }
        }
        if (nearest == b.size()) return false;
        const double scale = std::max(largestMagnitude({p}), largestMagnitude({b[nearest]}));
        if (nearestDistance > tolerance * scale) return false;
        used[nearest] = true;
    }
    return true;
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
        buildUpperEnvelope(*hull, paraboloid.slope, paraboloid.centerX, paraboloid.centerY,
                           paraboloid.offset, envelope);
    }
};

// --- Comparisons -------------------------------------------------------------------------------

// Envelope faces compared bit for bit with the reference so far: a family that never gets
// there proves less than it claims.
std::size_t bitForBitFaces = 0;

// The scene's map and envelope against whole rebuilds from the scene's own structures.
// Right after a reset the map stays empty until the next click.
// sceneEnd: the counters where the scene's last step left them.
void expectSameAsRebuildInPlace(const Scene& scene, bool justReset, const Counters& sceneEnd) {
    VoronoiMap rebuilt;
    if (!justReset) buildVoronoiDiagram(*scene.triangulation, rebuilt);
    std::map<const VoronoiVertex*, std::uint32_t> keyOf;
    for (const auto& [id, record] : scene.voronoi) keyOf[record] = id;
    std::map<const VoronoiVertex*, std::uint32_t> rebuiltKeyOf;
    for (const auto& [id, record] : rebuilt) rebuiltKeyOf[record] = id;
    ASSERT_EQ(scene.voronoi.size(), rebuilt.size());
    for (auto a = scene.voronoi.cbegin(), e = rebuilt.cbegin(); a != scene.voronoi.cend();
         ++a, ++e) {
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

    // The envelope's records are the last a step makes, so a rebuild started from the counters
    // less the envelope's own ids must give every face and corner the id it holds and end where
    // the step ended.
    const Counters after = sceneEnd;
    const Counters now = counters();
    std::uint32_t cornerCount = 0;
    for (const Geometry::HullFace* face : scene.envelope) {
        cornerCount += static_cast<std::uint32_t>(face->vertexCount);
    }
    rewind({after.vertex - cornerCount,
            after.face - static_cast<std::uint32_t>(scene.envelope.size())});
    std::list<Geometry::HullFace*> envelope;
    const Paraboloid& p = *scene.paraboloid;
    buildUpperEnvelope(*scene.hull, p.slope, p.centerX, p.centerY, p.offset, envelope);
    const Counters afterRebuild = counters();
    rewind(now);
    EXPECT_EQ(afterRebuild, after) << "the rebuild takes other numbers of ids";
    const auto actual = envelopeContent(scene.envelope);
    const auto expected = envelopeContent(envelope);
    const auto actualIds = cornerIds(scene.envelope);
    const auto expectedIds = cornerIds(envelope);
    releaseEnvelope(envelope);
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t k = 0; k < actual.size(); ++k) {
        EXPECT_EQ(actual[k].id, expected[k].id) << "envelope face " << k;
        EXPECT_EQ(actual[k].normal, expected[k].normal) << "envelope face " << k;
        // The same records in the same ring order: each corner id at the same coordinates, bit
        // for bit. The cycle may differ only where two corners stand at one place up to
        // rounding (the corner order puts the second after the first by address).
        EXPECT_EQ(actualIds[k], expectedIds[k]) << "envelope face " << k;
        EXPECT_TRUE(closeCycles(actual[k].corners, expected[k].corners, 0.0))
            << "envelope face " << k << ": " << describe(actual[k].corners) << "vs "
            << describe(expected[k].corners);
    }
}

// Both built from the same counters. Which of a split's or a fan's new faces takes which id
// follows the order of record addresses (the corner sets are ordered by address), so across
// other records the triangles and hull faces agree in number only, which the counters after
// every step check. Every other id must agree: the lifted vertices', and the envelope's faces'
// and, as a set per face, their corners'.
void expectSameIds(const Scene& scene, const ReferenceScene& reference) {
    std::vector<std::uint32_t> lifted;
    std::vector<std::uint32_t> referenceLifted;
    for (const auto& entry : scene.hull->vertexMap) lifted.push_back(entry.first);
    for (const auto& entry : reference.hull->vertexMap) referenceLifted.push_back(entry.first);
    EXPECT_EQ(lifted, referenceLifted) << "lifted vertex ids differ";
    ASSERT_EQ(scene.envelope.size(), reference.envelope.size());
    auto face = scene.envelope.begin();
    for (const Geometry::HullFace* referenceFace : reference.envelope) {
        EXPECT_EQ((*face)->id, referenceFace->id) << "envelope face ids differ";
        std::vector<std::uint32_t> corners = idCycle(*face);
        std::vector<std::uint32_t> referenceCorners = idCycle(referenceFace);
        std::sort(corners.begin(), corners.end());
        std::sort(referenceCorners.begin(), referenceCorners.end());
        EXPECT_EQ(corners, referenceCorners) << "envelope face " << referenceFace->id;
        ++face;
    }
}

// A hull face by its corners' ids, which agree between the two scenes.
std::array<std::uint32_t, 3> cornerSet(const Geometry::Face* f) {
    std::array<std::uint32_t, 3> ids = {f->vertices[0]->id, f->vertices[1]->id, f->vertices[2]->id};
    std::sort(ids.begin(), ids.end());
    return ids;
}

// For each hull vertex: whether every face around it starts at the same corner in both hulls,
// and the walk around it at the same face (the incident face first by address). The envelope
// corners made from them then agree bit for bit, id by id.
std::map<std::uint32_t, bool> sameRingAround(const ConvexHull& hull, const ConvexHull& reference) {
    std::map<std::array<std::uint32_t, 3>, std::uint32_t> referenceFirstCorner;
    for (const auto& [id, f] : reference.faceMap)
        referenceFirstCorner[cornerSet(f)] = f->vertices[0]->id;
    std::map<std::uint32_t, bool> same;
    for (const auto& [id, v] : hull.vertexMap) {
        const auto other = reference.vertexMap.find(id);
        bool all = other != reference.vertexMap.end() && !v->incidentFaces.empty() &&
                   !other->second->incidentFaces.empty() &&
                   cornerSet(*v->incidentFaces.begin()) ==
                       cornerSet(*other->second->incidentFaces.begin());
        for (const Geometry::Face* f : v->incidentFaces) {
            const auto first = referenceFirstCorner.find(cornerSet(f));
            all = all && first != referenceFirstCorner.end() && first->second == f->vertices[0]->id;
        }
        same[id] = all;
    }
    return same;
}

void expectSameAsReference(const Scene& scene, const ReferenceScene& reference) {
    expectSamePlane(planeContent(*scene.triangulation, scene.voronoi),
                    planeContent(*reference.triangulation, reference.voronoi));
    // While the lifts lie in one plane, the four faces that stand in for the hull are picked
    // by record addresses, and so is the envelope over them.
    ASSERT_EQ(scene.hull->flat, reference.hull->flat);
    if (scene.hull->flat) return;
    ASSERT_NO_FATAL_FAILURE(expectSameIds(scene, reference));

    const auto hull = hullContent(*scene.hull);
    const auto referenceHull = hullContent(*reference.hull);
    ASSERT_EQ(hull.size(), referenceHull.size());
    for (auto a = hull.begin(), e = referenceHull.begin(); a != hull.end(); ++a, ++e) {
        ASSERT_EQ(a->first, e->first) << "hull faces differ";
        // From the same first corner the same operations: the same bits.
        const bool sameRotation =
            std::equal(a->second.begin() + 3, a->second.end(), e->second.begin() + 3);
        for (int k = 0; k < 3; ++k) {
            const double scale = std::max(
                {std::fabs(a->second[0]), std::fabs(a->second[1]), std::fabs(a->second[2])});
            EXPECT_TRUE(close(a->second[k], e->second[k], scale,
                              sameRotation ? 0.0 : rotatedCircleTolerance))
                << describe(a->first);
        }
    }

    const auto envelope = envelopeContent(scene.envelope);
    const auto referenceEnvelope = envelopeContent(reference.envelope);
    const auto ids = cornerIds(scene.envelope);
    const auto referenceIds = cornerIds(reference.envelope);
    const auto sameRing = sameRingAround(*scene.hull, *reference.hull);
    ASSERT_EQ(envelope.size(), referenceEnvelope.size());
    auto vertex = scene.hull->vertexMap.begin();
    for (std::size_t k = 0; k < envelope.size(); ++k, ++vertex) {
        EXPECT_TRUE(closeCycles(envelope[k].corners, referenceEnvelope[k].corners))
            << "envelope face " << k << ": " << describe(envelope[k].corners) << "vs "
            << describe(referenceEnvelope[k].corners);
        EXPECT_EQ(envelope[k].normal, referenceEnvelope[k].normal) << "envelope face " << k;
        if (sameRing.at(vertex->first)) {
            EXPECT_EQ(ids[k], referenceIds[k]) << "envelope face " << k;
            ++bitForBitFaces;
        }
    }
}

// --- The recorded sessions ---------------------------------------------------------------------

// A scene and its reference, each step played on the scene and then, from the same counters, on
// the reference, after which both must have taken the same ids.
class TwinScenes {
  public:
    TwinScenes() {
        const Counters start = counters();
        scene = std::make_unique<Scene>(points);
        const Counters after = counters();
        rewind(start);
        reference = std::make_unique<ReferenceScene>();
        EXPECT_EQ(counters(), after) << "the two scenes start with other ids";
    }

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
            [&] { reference->click(x, y); });
        voronoiCleared = false;
        return true;
    }

    // A paraboloid key (change) and its relift.
    template <typename Change>
    void relift(Change change) {
        change(*scene->paraboloid);
        change(reference->paraboloid);
        twice([&] { scene->relift(); }, [&] { reference->relift(); });
    }

    void reset() {
        twice([&] { scene->reset(); }, [&] { reference->reset(); });
        voronoiCleared = true;
    }

    void compare() const {
        ASSERT_NO_FATAL_FAILURE(expectSameAsRebuildInPlace(*scene, voronoiCleared, sceneEnd));
        ASSERT_NO_FATAL_FAILURE(expectSameAsReference(*scene, *reference));
    }

    PointList points;
    std::unique_ptr<Scene> scene;
    std::unique_ptr<ReferenceScene> reference;

  private:
    template <typename OnScene, typename OnReference>
    void twice(OnScene onScene, OnReference onReference) {
        const Counters start = counters();
        onScene();
        const Counters after = counters();
        sceneEnd = after;
        rewind(start);
        onReference();
        // A flat hull's stand-in faces and their envelope follow record addresses, and so may
        // the number of ids they take; all of them are replaced once the hull is solid, so the
        // counters go on from the larger of the two.
        if (scene->hull->flat && reference->hull->flat) {
            const Counters end = counters();
            rewind({std::max(end.vertex, after.vertex), std::max(end.face, after.face)});
            return;
        }
        EXPECT_EQ(counters(), after) << "the step takes other ids than the reference's";
        rewind(after);
    }

    bool voronoiCleared = false;     // by a reset, until the next click
    Counters sceneEnd = counters();  // where the scene's last step left the counters
};

enum class Action { click, steeper, flatter, moveApex, restore, reset };

struct Session {
    unsigned seed;
    int steps;
};

class DifferentialSession : public testing::TestWithParam<Session> {};

TEST_P(DifferentialSession, IncrementalUpdatesHoldTheWholeRebuildsContentAndIds) {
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

// A pixel of the 400-pixel input window in view units, moved by `jitter` thirds of a pixel (the
// click jitter): clicks with the same jitter on one pixel row lie exactly on one line.
double viewOf(int pixel, int jitter) { return -1.0 + pixel / 200.0 + jitter / 600.0; }

struct PlanePoint {
    double x;
    double y;
};

using Family = std::vector<PlanePoint> (*)(std::mt19937&);

int randomJitter(std::mt19937& generator) {
    return std::uniform_int_distribution<int>(-1, 1)(generator);
}

int randomPixel(std::mt19937& generator, int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(generator);
}

// A row of clicks with equal jitter at the bottom, then points above it.
std::vector<PlanePoint> rowThenAbove(std::mt19937& generator) {
    std::vector<PlanePoint> points;
    const int jitter = randomJitter(generator);
    for (int px = 30; px < 400; px += 37)
        points.push_back({viewOf(px, jitter), viewOf(340, jitter)});
    for (int i = 0; i < 12; ++i) {
        points.push_back({viewOf(randomPixel(generator, 0, 399), randomJitter(generator)),
                          viewOf(randomPixel(generator, 0, 320), randomJitter(generator))});
    }
    return points;
}

// A column, then a diagonal with equal jitter, then points around them.
std::vector<PlanePoint> columnAndDiagonal(std::mt19937& generator) {
    std::vector<PlanePoint> points;
    const int jitter = randomJitter(generator);
    for (int py = 20; py < 400; py += 45)
        points.push_back({viewOf(25, jitter), viewOf(py, jitter)});
    for (int t = 60; t < 400; t += 41) points.push_back({viewOf(t, -jitter), viewOf(t, -jitter)});
    for (int i = 0; i < 8; ++i) {
        points.push_back({viewOf(randomPixel(generator, 40, 399), randomJitter(generator)),
                          viewOf(randomPixel(generator, 0, 399), randomJitter(generator))});
    }
    return points;
}

// A 6 x 6 lattice with one jitter: its bottom row, then its left column, then the rest.
std::vector<PlanePoint> latticeRowColumnRest(std::mt19937& generator) {
    const int jitter = randomJitter(generator);
    const int left = randomPixel(generator, 0, 60);
    const int top = randomPixel(generator, 0, 60);
    constexpr int n = 6;
    constexpr int spacing = 61;
    std::vector<PlanePoint> points;
    const auto at = [&](int row, int column) {
        return PlanePoint{viewOf(left + column * spacing, jitter),
                          viewOf(top + row * spacing, jitter)};
    };
    for (int column = 0; column < n; ++column) points.push_back(at(n - 1, column));
    for (int row = n - 2; row >= 0; --row) points.push_back(at(row, 0));
    for (int row = 0; row < n - 1; ++row) {
        for (int column = 1; column < n; ++column) points.push_back(at(row, column));
    }
    return points;
}

// A 7 x 7 pixel lattice, each click with its own jitter, in shuffled order.
std::vector<PlanePoint> jitteredLattice(std::mt19937& generator) {
    std::vector<PlanePoint> points;
    for (int row = 0; row < 7; ++row) {
        for (int column = 0; column < 7; ++column) {
            points.push_back({viewOf(12 + column * 62, randomJitter(generator)),
                              viewOf(12 + row * 62, randomJitter(generator))});
        }
    }
    std::shuffle(points.begin(), points.end(), generator);
    return points;
}

// A rectangle's corners, a square's, then points inside and around them.
std::vector<PlanePoint> rectanglesFirst(std::mt19937& generator) {
    std::vector<PlanePoint> points = {{-0.6, -0.4}, {0.7, -0.4}, {0.7, 0.5}, {-0.6, 0.5},
                                      {-0.3, -0.3}, {0.3, -0.3}, {0.3, 0.3}, {-0.3, 0.3}};
    std::uniform_real_distribution<double> coordinate(-0.95, 0.95);
    for (int i = 0; i < 14; ++i) points.push_back({coordinate(generator), coordinate(generator)});
    return points;
}

// Regular polygons on pixel circles, concentric, with their centre.
std::vector<PlanePoint> cocircularRings(std::mt19937& generator) {
    std::vector<PlanePoint> points;
    const double turn = 2.0 * std::acos(-1.0);
    for (const auto& [corners, radius] :
         {std::pair{8, 150}, std::pair{12, 70}, std::pair{6, 185}}) {
        for (int k = 0; k < corners; ++k) {
            points.push_back(
                {viewOf(static_cast<int>(std::lround(200 + radius * std::cos(k * turn / corners))),
                        0),
                 viewOf(static_cast<int>(std::lround(200 + radius * std::sin(k * turn / corners))),
                        0)});
        }
    }
    points.push_back({0.0, 0.0});
    std::shuffle(points.begin() + 8, points.end(), generator);
    return points;
}

// Points on the very edges of the view, a hair beyond them, and inside.
std::vector<PlanePoint> viewEdges(std::mt19937& generator) {
    std::vector<PlanePoint> points = {{-1.0, -1.0}, {1.0, -1.0}, {1.0, 1.0}, {-1.0, 1.0}};
    for (int k = 1; k < 8; ++k) {
        const double t = -1.0 + k * 0.25;
        points.push_back({t, -1.0});
        points.push_back({1.0 + 1.0 / 600.0, t});
        points.push_back({t, 1.0});
        points.push_back({-1.0, t});
    }
    std::uniform_real_distribution<double> coordinate(-0.9, 0.9);
    for (int i = 0; i < 6; ++i) points.push_back({coordinate(generator), coordinate(generator)});
    return points;
}

struct DegenerateFamily {
    const char* name;
    Family build;
    int edgeMidpoints;  // clicks on the midpoints of existing edges after the family's points
};

const DegenerateFamily degenerateFamilies[] = {
    {"RowThenAbove", rowThenAbove, 0},
    {"ColumnAndDiagonal", columnAndDiagonal, 0},
    {"LatticeBottomRowLeftColumnThenRest", latticeRowColumnRest, 0},
    {"JitteredLattice", jitteredLattice, 0},
    {"RectanglesFirst", rectanglesFirst, 10},
    {"CocircularRings", cocircularRings, 8},
    {"ViewEdges", viewEdges, 10},
};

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

class DegenerateFamilies : public testing::TestWithParam<DegenerateFamily> {};

TEST_P(DegenerateFamilies, EveryIdAndValueAsTheReferenceAfterEveryClickAndRelift) {
    const DegenerateFamily& family = GetParam();
    const unsigned seed = 4099u;
    SCOPED_TRACE(testing::Message() << family.name << ", seed " << seed);
    std::mt19937 generator(seed);
    TwinScenes twins;
    const std::size_t facesBefore = bitForBitFaces;
    int clicks = 0;
    const auto compareAfter = [&](const std::string& what) {
        SCOPED_TRACE(what + " with " + std::to_string(twins.points.size()) + " points");
        twins.compare();
    };
    for (const PlanePoint& p : family.build(generator)) {
        if (!twins.click(p.x, p.y)) continue;
        ++clicks;
        ASSERT_NO_FATAL_FAILURE(compareAfter("click " + std::to_string(clicks)));
        if (HasFailure()) return;
    }
    for (int i = 0; i < family.edgeMidpoints; ++i) {
        const PlanePoint p = edgeMidpoint(*twins.scene, generator);
        if (!twins.click(p.x, p.y)) continue;
        ASSERT_NO_FATAL_FAILURE(compareAfter("edge midpoint " + std::to_string(i)));
        if (HasFailure()) return;
    }
    // Relifts: flatter, the apex stepped out, then hundreds of units away and steeper there,
    // each followed by a click that the in-place update takes.
    const std::vector<std::pair<std::string, std::function<void(Paraboloid&)>>> keys = {
        {"flatter", [](Paraboloid& p) { p.changeSlope(-0.1); }},
        {"apex right", [](Paraboloid& p) { p.moveCenter(0.25, 0.0); }},
        {"apex far out", [](Paraboloid& p) { p.moveCenter(250.0, -400.0); }},
        {"steeper far out", [](Paraboloid& p) { p.changeSlope(0.1); }},
        {"defaults", [](Paraboloid& p) { p.restoreDefaults(); }},
    };
    std::uniform_real_distribution<double> coordinate(-0.98, 0.98);
    for (const auto& [name, change] : keys) {
        twins.relift(change);
        ASSERT_NO_FATAL_FAILURE(compareAfter("relift " + name));
        for (int attempt = 0; attempt < 5; ++attempt) {
            if (twins.click(coordinate(generator), coordinate(generator))) break;
        }
        ASSERT_NO_FATAL_FAILURE(compareAfter("click after relift " + name));
        if (HasFailure()) return;
    }
    EXPECT_GT(clicks, 15) << "the family placed too few points to prove much";
    std::cout << "[ differential ] " << family.name << ": " << bitForBitFaces - facesBefore
              << " envelope faces compared with the reference bit for bit\n";
}

INSTANTIATE_TEST_SUITE_P(Families, DegenerateFamilies, testing::ValuesIn(degenerateFamilies),
                         [](const testing::TestParamInfo<DegenerateFamily>& info) {
                             return std::string(info.param.name);
                         });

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
    const Paraboloid& p = *scene.paraboloid;
    buildUpperEnvelope(*scene.hull, p.slope, p.centerX, p.centerY, p.offset, rebuilt);
    const auto actual = envelopeContent(scene.envelope);
    const auto expected = envelopeContent(rebuilt);
    releaseEnvelope(rebuilt);
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t k = 0; k < actual.size(); ++k) {
        Cycle a = actual[k].corners;
        Cycle e = expected[k].corners;
        std::sort(a.begin(), a.end());
        std::sort(e.begin(), e.end());
        EXPECT_EQ(a, e) << "envelope face " << k;
        EXPECT_EQ(actual[k].normal, expected[k].normal) << "envelope face " << k;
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
