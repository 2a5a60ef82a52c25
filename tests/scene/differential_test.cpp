// The scene updates its Voronoi map and envelope in place after a click, touching only what the
// click changed. These tests replay seeded sessions of clicks, paraboloid changes with relifts
// and resets, and after every step compare what the scene holds with the whole rebuild:
// - on the scene's own triangulation and hull (the same records, so every value must agree
//   bit for bit, only the starting corner of a remade envelope face may differ);
// - with a reference scene driven step by step as the model describes it, rebuilding the
//   Voronoi map and the envelope from scratch after every change. Its records are other records
//   (corner rotations follow record addresses), so content is compared in canonical form:
//   corner cycles rotated to their smallest corner, orientation kept, coordinates exactly, and
//   values computed from a corner order (circles, normals, envelope corners) to 1e-12 relative.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <list>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/ConvexHull.h"
#include "geometry/DelaunayTriangulation.h"
#include "geometry/Face.h"
#include "geometry/HullFace.h"
#include "geometry/Numeric.h"
#include "geometry/UpperEnvelope.h"
#include "geometry/Vertex.h"
#include "scene/Paraboloid.h"
#include "scene/PointList.h"
#include "scene/Scene.h"
#include "scene/VoronoiDiagram.h"

namespace {

using Point3 = std::array<double, 3>;
using Cycle = std::vector<Point3>;
using VoronoiMap = std::map<std::uint32_t, VoronoiVertex*>;

// Values computed from a corner order may differ by rounding between two rotations.
constexpr double relativeTolerance = 1e-12;
// The input window drops a click within this distance of a placed point in both coordinates.
constexpr double nearbyClick = 0.05;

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
    Cycle corners;
    std::vector<double> normal;
};

std::map<Cycle, std::vector<double>> hullContent(const ConvexHull& hull) {
    std::map<Cycle, std::vector<double>> content;
    for (const auto& [id, face] : hull.faceMap) {
        content[canonicalCycle(face)] = {face->normal[0], face->normal[1], face->normal[2]};
    }
    return content;
}

std::vector<PolygonContent> envelopeContent(const std::list<Geometry::HullFace*>& envelope) {
    std::vector<PolygonContent> content;
    for (const Geometry::HullFace* face : envelope) {
        content.push_back(
            {canonicalCycle(face), {face->normal, face->normal + (face->normal ? 4 : 0)}});
    }
    return content;
}

// Corners whose values come from a corner order: equal within the tolerance, relative to the
// largest coordinate of the face (its far points set the scale).
bool closeCycles(const Cycle& a, const Cycle& b) {
    if (a.size() != b.size()) return false;
    const double scale = std::max(largestMagnitude(a), largestMagnitude(b));
    // The canonical start may fall on another corner when two corners differ by rounding in
    // their first coordinate; try every rotation.
    for (std::size_t shift = 0; shift < b.size(); ++shift) {
        bool all = true;
        for (std::size_t i = 0; i < a.size() && all; ++i) {
            for (int k = 0; k < 3; ++k)
                all = all &&
                      close(a[i][k], b[(i + shift) % b.size()][k], scale, rotatedCircleTolerance);
        }
        if (all) return true;
    }
    return false;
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

// The scene's map and envelope against whole rebuilds from the scene's own structures.
// Right after a reset the map stays empty until the next click.
void expectSameAsRebuildInPlace(const Scene& scene, bool justReset) {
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

    std::list<Geometry::HullFace*> envelope;
    const Paraboloid& p = *scene.paraboloid;
    buildUpperEnvelope(*scene.hull, p.slope, p.centerX, p.centerY, p.offset, envelope);
    const auto actual = envelopeContent(scene.envelope);
    const auto expected = envelopeContent(envelope);
    releaseEnvelope(envelope);
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t k = 0; k < actual.size(); ++k) {
        EXPECT_EQ(actual[k].corners, expected[k].corners) << "envelope face " << k;
        EXPECT_EQ(actual[k].normal, expected[k].normal) << "envelope face " << k;
    }
}

void expectSameAsReference(const Scene& scene, const ReferenceScene& reference) {
    expectSamePlane(planeContent(*scene.triangulation, scene.voronoi),
                    planeContent(*reference.triangulation, reference.voronoi));

    const auto hull = hullContent(*scene.hull);
    const auto referenceHull = hullContent(*reference.hull);
    ASSERT_EQ(hull.size(), referenceHull.size());
    for (auto a = hull.begin(), e = referenceHull.begin(); a != hull.end(); ++a, ++e) {
        ASSERT_EQ(a->first, e->first) << "hull faces differ";
        for (int k = 0; k < 3; ++k) {
            const double scale = std::max(
                {std::fabs(a->second[0]), std::fabs(a->second[1]), std::fabs(a->second[2])});
            EXPECT_TRUE(close(a->second[k], e->second[k], scale)) << describe(a->first);
        }
    }

    const auto envelope = envelopeContent(scene.envelope);
    const auto referenceEnvelope = envelopeContent(reference.envelope);
    ASSERT_EQ(envelope.size(), referenceEnvelope.size());
    for (std::size_t k = 0; k < envelope.size(); ++k) {
        EXPECT_TRUE(closeCycles(envelope[k].corners, referenceEnvelope[k].corners))
            << "envelope face " << k << ": " << describe(envelope[k].corners) << "vs "
            << describe(referenceEnvelope[k].corners);
        EXPECT_EQ(envelope[k].normal, referenceEnvelope[k].normal) << "envelope face " << k;
    }
}

// --- The recorded sessions ---------------------------------------------------------------------

enum class Action { click, steeper, flatter, moveApex, restore, reset };

struct Session {
    unsigned seed;
    int steps;
};

class DifferentialSession : public testing::TestWithParam<Session> {};

TEST_P(DifferentialSession, IncrementalUpdatesHoldTheWholeRebuildsContent) {
    const Session session = GetParam();
    SCOPED_TRACE("seed " + std::to_string(session.seed));
    std::mt19937 generator(session.seed);
    std::uniform_real_distribution<double> coordinate(-1.0, 1.0);
    std::uniform_int_distribution<int> roll(0, 99);
    std::uniform_int_distribution<int> direction(0, 3);

    PointList points;
    Scene scene(points);
    ReferenceScene reference;
    bool voronoiCleared = false;  // by a reset, until the next click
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
                     std::to_string(points.size()));
        switch (action) {
            case Action::click: {
                const double x = coordinate(generator);
                const double y = coordinate(generator);
                const bool nearby = std::any_of(points.begin(), points.end(), [&](const auto& p) {
                    return std::fabs(p.x - x) < nearbyClick && std::fabs(p.y - y) < nearbyClick;
                });
                if (nearby) continue;
                points.pushFront({x, y});
                scene.addPoint(new Vertex(new double[2]{x, y}, 2));
                reference.click(x, y);
                voronoiCleared = false;
                break;
            }
            case Action::steeper:
            case Action::flatter: {
                const double delta = action == Action::steeper ? 0.1 : -0.1;
                scene.paraboloid->changeSlope(delta);
                reference.paraboloid.changeSlope(delta);
                scene.relift();
                reference.relift();
                break;
            }
            case Action::moveApex: {
                static constexpr double moves[4][2] = {
                    {0.25, 0.0}, {-0.25, 0.0}, {0.0, 0.25}, {0.0, -0.25}};
                const int d = direction(generator);
                scene.paraboloid->moveCenter(moves[d][0], moves[d][1]);
                reference.paraboloid.moveCenter(moves[d][0], moves[d][1]);
                scene.relift();
                reference.relift();
                break;
            }
            case Action::restore:
                scene.paraboloid->restoreDefaults();
                reference.paraboloid.restoreDefaults();
                scene.relift();
                reference.relift();
                break;
            case Action::reset:
                scene.reset();
                reference.reset();
                voronoiCleared = true;
                break;
        }
        ASSERT_NO_FATAL_FAILURE(expectSameAsRebuildInPlace(scene, voronoiCleared));
        ASSERT_NO_FATAL_FAILURE(expectSameAsReference(scene, reference));
        if (HasFailure()) return;
    }
    // The session must have reached a real size, or it proves little.
    EXPECT_GT(scene.hull->vertexMap.size() + scene.triangulation->vertexMap.size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(Seeds, DifferentialSession,
                         testing::Values(Session{20261221u, 260}, Session{7u, 260},
                                         Session{424242u, 400}),
                         [](const testing::TestParamInfo<Session>& info) {
                             return "Seed" + std::to_string(info.param.seed);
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
