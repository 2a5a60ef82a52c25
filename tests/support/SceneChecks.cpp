#include "tests/support/SceneChecks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <utility>
#include <vector>

#include "geometry/DelaunayFace.h"
#include "geometry/HullFace.h"
#include "geometry/Numeric.h"
#include "geometry/Vertex.h"
#include "tests/support/EnvelopeChecker.h"
#include "tests/support/HullChecker.h"
#include "tests/support/TriangulationChecker.h"
#include "tests/support/VoronoiChecker.h"

namespace {

constexpr int planeCoordCount = 2;
// The point high above the plane that tells upper hull faces from lower ones.
constexpr double farAboveZ = 1e9;
// Relative agreement asked of an envelope corner and the independently computed meeting point
// of three tangent planes; the planes' coefficients grow with the slope and with the distance
// of the apex, so the scale is taken from the values compared.
constexpr double envelopeTolerance = 1e-6;
// Relative slack on "a super corner lies inside or on the circumcircle".
constexpr double circleTolerance = 1e-9;
// The triangulation flips an edge only when the far corner lies inside the circumcircle by more
// than the orientation tolerance, so four points that close to a common circle may keep either
// diagonal; the lifted hull, deciding without tolerance, may take the other one. The slack on
// top covers the rounding of the in-circle value itself.
constexpr double cocircularTolerance = orientationTolerance + 1e-9;
constexpr int maxReportedFaults = 8;

class FaultLog {
  public:
    explicit FaultLog(const char* topic) : topic(topic) {}
    std::ostream& add() {
        ++count;
        if (count > maxReportedFaults) return discarded;
        return text << "\n  ";
    }
    ::testing::AssertionResult result() const {
        if (count == 0) return ::testing::AssertionSuccess();
        ::testing::AssertionResult failure = ::testing::AssertionFailure();
        failure << count << " " << topic << " fault(s):" << text.str();
        return failure;
    }

  private:
    const char* topic;
    int count = 0;
    std::ostringstream text;
    std::ostringstream discarded;
};

using PlanePoint = std::pair<double, double>;
using PlaneTriangle = std::array<PlanePoint, 3>;  // sorted, so any corner order matches

PlaneTriangle planeTriangle(const Vertex* a, const Vertex* b, const Vertex* c) {
    PlaneTriangle triangle = {PlanePoint{a->x(), a->y()}, PlanePoint{b->x(), b->y()},
                              PlanePoint{c->x(), c->y()}};
    std::sort(triangle.begin(), triangle.end());
    return triangle;
}

bool hasSuperCorner(const Geometry::Face* face) {
    for (int i = 0; i < face->vertexCount; ++i) {
        if (face->vertices[i]->isSuper) return true;
    }
    return false;
}

bool isUpperHullFace(const Geometry::HullFace* face) {
    const Vertex* k0 = face->vertices[0];
    return face->normal[0] * (0.0 - k0->x()) + face->normal[1] * (0.0 - k0->y()) +
               face->normal[2] * (farAboveZ - k0->z()) >
           0.0;
}

// In-circle value of q against the triangle t: positive when q lies inside the circumcircle,
// whatever the corner order. Computed relative to q, in long double.
long double inCircle(const PlaneTriangle& t, const PlanePoint& q) {
    long double rows[3][3];
    for (int i = 0; i < 3; ++i) {
        const long double dx = static_cast<long double>(t[i].first) - q.first;
        const long double dy = static_cast<long double>(t[i].second) - q.second;
        rows[i][0] = dx;
        rows[i][1] = dy;
        rows[i][2] = dx * dx + dy * dy;
    }
    const long double value = rows[0][0] * (rows[1][1] * rows[2][2] - rows[1][2] * rows[2][1]) -
                              rows[0][1] * (rows[1][0] * rows[2][2] - rows[1][2] * rows[2][0]) +
                              rows[0][2] * (rows[1][0] * rows[2][1] - rows[1][1] * rows[2][0]);
    const long double orientation =
        (static_cast<long double>(t[1].first) - t[0].first) * (t[2].second - t[0].second) -
        (static_cast<long double>(t[1].second) - t[0].second) * (t[2].first - t[0].first);
    return orientation < 0 ? -value : value;
}

// The largest in-circle value of a placed point that is not a corner of t, and whether some such
// point lies on the circle within the cocircular tolerance.
struct CircleContents {
    long double deepest = -std::numeric_limits<long double>::infinity();
    bool hasCocircularPoint = false;
};

CircleContents circleContents(const PlaneTriangle& t, const DelaunayTriangulation& triangulation) {
    CircleContents contents;
    for (const auto& entry : triangulation.vertexMap) {
        const Vertex* v = entry.second;
        if (v->isSuper) continue;
        const PlanePoint q{v->x(), v->y()};
        if (q == t[0] || q == t[1] || q == t[2]) continue;
        const long double value = inCircle(t, q);
        contents.deepest = std::max(contents.deepest, value);
        if (std::fabs(static_cast<double>(value)) <= cocircularTolerance) {
            contents.hasCocircularPoint = true;
        }
    }
    return contents;
}

std::vector<const Vertex*> superCorners(const DelaunayTriangulation& triangulation) {
    std::vector<const Vertex*> corners;
    for (const auto& entry : triangulation.vertexMap) {
        if (entry.second->isSuper) corners.push_back(entry.second);
    }
    return corners;
}

std::ostream& operator<<(std::ostream& out, const PlaneTriangle& t) {
    return out << "(" << t[0].first << ", " << t[0].second << ") (" << t[1].first << ", "
               << t[1].second << ") (" << t[2].first << ", " << t[2].second << ")";
}

}  // namespace

std::uint32_t placePoint(PointList& points, Scene& scene, double x, double y) {
    points.pushFront(InputPoint{x, y});
    Vertex* vertex = new Vertex(new double[planeCoordCount]{x, y}, planeCoordCount);
    const std::uint32_t id = vertex->id;
    scene.addPoint(vertex);
    return id;
}

::testing::AssertionResult checkLiftedPoints(const Scene& scene) {
    FaultLog faults("lifted point");
    const std::size_t placed = scene.points->size();
    if (scene.hull->vertexMap.size() != placed) {
        faults.add() << scene.hull->vertexMap.size() << " lifted vertices for " << placed
                     << " points";
    }
    const std::size_t superCount = superCorners(*scene.triangulation).size();
    if (scene.triangulation->vertexMap.size() != placed + superCount) {
        faults.add() << scene.triangulation->vertexMap.size() << " plane vertices for " << placed
                     << " points and " << superCount << " super corners";
    }
    std::multiset<PlanePoint> placedPoints;
    for (const InputPoint& point : *scene.points) placedPoints.insert({point.x, point.y});
    for (const auto& [id, lifted] : scene.hull->vertexMap) {
        if (lifted->coordCount != 3 || lifted->isSuper) {
            faults.add() << "lifted vertex " << id << " is not a plain 3-D vertex";
            continue;
        }
        const auto found = placedPoints.find({lifted->x(), lifted->y()});
        if (found == placedPoints.end()) {
            faults.add() << "lifted vertex " << id << " at (" << lifted->x() << ", " << lifted->y()
                         << ") matches no unmatched placed point";
        } else {
            placedPoints.erase(found);
        }
        const double expected = scene.paraboloid->heightAt(lifted->x(), lifted->y());
        if (lifted->z() != expected) {
            faults.add() << "lifted vertex " << id << " at height " << lifted->z()
                         << ", the paraboloid gives " << expected;
        }
    }
    return faults.result();
}

::testing::AssertionResult checkLowerHullMatchesTriangulation(const Scene& scene) {
    FaultLog faults("plane/hull");
    if (!scene.hull->valid) return faults.result();

    std::map<PlaneTriangle, std::uint32_t> lowerFaces;  // projection -> hull face id
    for (const auto& [id, face] : scene.hull->faceMap) {
        if (isUpperHullFace(face)) continue;
        lowerFaces[planeTriangle(face->vertices[0], face->vertices[1], face->vertices[2])] = id;
    }

    std::set<PlaneTriangle> finiteTriangles;
    for (const auto& [id, face] : scene.triangulation->faceMap) {
        if (hasSuperCorner(face)) continue;
        const PlaneTriangle triangle =
            planeTriangle(face->vertices[0], face->vertices[1], face->vertices[2]);
        finiteTriangles.insert(triangle);
        if (lowerFaces.count(triangle) != 0) continue;
        // A triangle the hull lacks is acceptable only as one side of a cocircular tie: no
        // placed point inside its circle beyond the tolerance.
        const CircleContents contents = circleContents(triangle, *scene.triangulation);
        if (contents.deepest > cocircularTolerance) {
            faults.add() << "triangle " << id << " " << triangle
                         << " is not the projection of a lower hull face (a placed point lies "
                         << static_cast<double>(contents.deepest) << " inside its circle)";
        }
    }

    const std::vector<const Vertex*> supers = superCorners(*scene.triangulation);
    for (const auto& [triangle, hullFaceId] : lowerFaces) {
        if (finiteTriangles.count(triangle) != 0) continue;
        PlanePoint centre;
        EnvelopeChecker::circumcentre(triangle[0].first, triangle[0].second, triangle[1].first,
                                      triangle[1].second, triangle[2].first, triangle[2].second,
                                      centre.first, centre.second);
        const double radius2 = std::pow(triangle[0].first - centre.first, 2) +
                               std::pow(triangle[0].second - centre.second, 2);
        bool reachesSuperCorner = false;
        for (const Vertex* corner : supers) {
            const double distance2 =
                std::pow(corner->x() - centre.first, 2) + std::pow(corner->y() - centre.second, 2);
            if (distance2 <= radius2 * (1.0 + circleTolerance)) reachesSuperCorner = true;
        }
        if (reachesSuperCorner) continue;
        // Or the other side of a cocircular tie the triangulation resolved the other way.
        const CircleContents contents = circleContents(triangle, *scene.triangulation);
        if (!contents.hasCocircularPoint) {
            faults.add() << "lower hull face " << hullFaceId << " over " << triangle
                         << " has no triangle, and its circle (deepest placed point "
                         << static_cast<double>(contents.deepest)
                         << ") neither reaches a super corner nor passes through a fourth point";
        }
    }
    return faults.result();
}

::testing::AssertionResult checkEnvelopeOverCircumcentres(const Scene& scene) {
    FaultLog faults("envelope/circumcentre");
    if (!scene.hull->valid) return faults.result();

    std::vector<const Vertex*> corners;
    for (const Geometry::HullFace* face : scene.envelope) {
        for (int i = 0; i < face->vertexCount; ++i) corners.push_back(face->vertices[i]);
    }
    const Paraboloid& paraboloid = *scene.paraboloid;
    for (const auto& [id, face] : scene.triangulation->faceMap) {
        if (hasSuperCorner(face)) continue;
        // Where the three tangent planes meet: over the circumcentre, at the height of the
        // tangent plane of any one corner p there,
        // heightAt(p) + 2 slope (px - cx)(X - px) + 2 slope (py - cy)(Y - py).
        const double x = face->centerX;
        const double y = face->centerY;
        const Vertex* p = face->vertices[0];
        const double z = paraboloid.heightAt(p->x(), p->y()) +
                         2.0 * paraboloid.slope * (p->x() - paraboloid.centerX) * (x - p->x()) +
                         2.0 * paraboloid.slope * (p->y() - paraboloid.centerY) * (y - p->y());
        const double scale =
            std::max({1.0, std::fabs(x), std::fabs(y), std::fabs(z), std::fabs(paraboloid.offset)});
        const double tolerance = envelopeTolerance * scale;
        bool found = false;
        for (const Vertex* corner : corners) {
            if (std::isfinite(corner->x()) && std::isfinite(corner->y()) &&
                std::isfinite(corner->z()) && std::fabs(corner->x() - x) <= tolerance &&
                std::fabs(corner->y() - y) <= tolerance &&
                std::fabs(corner->z() - z) <= tolerance) {
                found = true;
                break;
            }
        }
        if (!found) {
            faults.add() << "no envelope corner at (" << x << ", " << y << ", " << z
                         << ") over the circumcentre of triangle " << id;
        }
    }
    return faults.result();
}

::testing::AssertionResult checkScene(const Scene& scene) {
    // A scene without points (fresh or reset) has no diagram and no lifted side yet.
    if (scene.points->empty()) {
        if (!scene.voronoi.empty() || !scene.envelope.empty() || !scene.hull->vertexMap.empty() ||
            scene.triangulation->faceMap.size() != 1) {
            return ::testing::AssertionFailure()
                   << "a scene without points holds " << scene.voronoi.size()
                   << " Voronoi records, " << scene.envelope.size() << " envelope faces, "
                   << scene.hull->vertexMap.size() << " lifted vertices and "
                   << scene.triangulation->faceMap.size() << " triangles";
        }
        return TriangulationChecker::check(*scene.triangulation);
    }
    if (auto result = TriangulationChecker::check(*scene.triangulation); !result) return result;
    if (auto result = checkVoronoi(scene.voronoi, *scene.triangulation); !result) return result;
    if (auto result = checkLiftedPoints(scene); !result) return result;
    if (!scene.hull->valid) {
        if (!scene.envelope.empty()) {
            return ::testing::AssertionFailure()
                   << "an envelope of " << scene.envelope.size() << " faces without a hull";
        }
        return ::testing::AssertionSuccess();
    }
    if (auto result = HullChecker::check(*scene.hull); !result) return result;
    const EnvelopeSurface surface{scene.paraboloid->slope, scene.paraboloid->centerX,
                                  scene.paraboloid->centerY, scene.paraboloid->offset};
    if (auto result = EnvelopeChecker::check(*scene.hull, scene.envelope, surface); !result) {
        return result;
    }
    if (auto result = checkLowerHullMatchesTriangulation(scene); !result) return result;
    return checkEnvelopeOverCircumcentres(scene);
}
