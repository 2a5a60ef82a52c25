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
#include "tests/support/FaultLog.h"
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
// The lifted hull decides without tolerance, so its lower faces are the triangles with empty
// circles; a placed point may lie inside one only by rounding, far below this.
constexpr double emptyCircleTolerance = orientationTolerance;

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

// The largest in-circle value of a placed point that is not a corner of t.
long double deepestPlacedPoint(const PlaneTriangle& t, const DelaunayTriangulation& triangulation) {
    long double deepest = -std::numeric_limits<long double>::infinity();
    for (const auto& entry : triangulation.vertexMap) {
        const Vertex* v = entry.second;
        if (v->isSuper) continue;
        const PlanePoint q{v->x(), v->y()};
        if (q == t[0] || q == t[1] || q == t[2]) continue;
        deepest = std::max(deepest, inCircle(t, q));
    }
    return deepest;
}

std::vector<const Vertex*> superCorners(const DelaunayTriangulation& triangulation) {
    std::vector<const Vertex*> corners;
    for (const auto& entry : triangulation.vertexMap) {
        if (entry.second->isSuper) corners.push_back(entry.second);
    }
    return corners;
}

// Whether a hull face stands vertical: its corners' plane points are collinear. Twice the
// projected area is compared, in long double, with the size of the products it is made of.
enum class Upright { No, Maybe, Yes };

// Below this relative size the plane points are collinear up to the rounding of the
// coordinates (the builder then finds no dual point); above the second, the triangle is a
// real one, however thin (a third of a pixel over the width of the view is about 1e-3).
constexpr long double collinearRelative = 1e-13L;
constexpr long double solidRelative = 1e-9L;

Upright uprightness(const Geometry::HullFace* face) {
    const Vertex* a = face->vertices[0];
    const Vertex* b = face->vertices[1];
    const Vertex* c = face->vertices[2];
    const long double ux = static_cast<long double>(b->x()) - a->x();
    const long double uy = static_cast<long double>(b->y()) - a->y();
    const long double wx = static_cast<long double>(c->x()) - a->x();
    const long double wy = static_cast<long double>(c->y()) - a->y();
    const long double area2 = std::fabs(ux * wy - uy * wx);
    const long double size = std::fabs(ux * wy) + std::fabs(uy * wx);
    if (area2 <= collinearRelative * size) return Upright::Yes;
    if (area2 <= solidRelative * size) return Upright::Maybe;
    return Upright::No;
}

std::ostream& operator<<(std::ostream& out, const PlaneTriangle& t) {
    return out << "(" << t[0].first << ", " << t[0].second << ") (" << t[1].first << ", "
               << t[1].second << ") (" << t[2].first << ", " << t[2].second << ")";
}

// The hull counts as flat while every new point p leaves each tetrahedron (a, b, c, p) of
// earlier vertices flat seen from its centroid, within the orientation tolerance; that 4 x 4
// value is a quarter of (p - a) . ((b - a) x (c - a)). Every lifted point then lies within four
// times the tolerance of the plane of the first face, in those units; a little slack on top
// covers rounding.
constexpr double flatHeightLimit = 4.0 * orientationTolerance * (1.0 + 1e-6);

// While every lifted point lies in one plane (all placed points so far on one circle or one
// line, within the tolerance), the hull has no inside. The four faces built at the fourth
// point then stand in for it, their normals pointing to either side, and later points in the
// same plane are only stored, until a point off the plane rebuilds the hull around it. So for
// a flat hull: four faces on vertices of vertexMap, every vertex on their common plane, and an
// envelope that is empty or has one face per vertex with finite corners on its tangent plane.
::testing::AssertionResult checkFlatHull(const Scene& scene) {
    const ConvexHull& hull = *scene.hull;
    if (hull.faceMap.size() != 4) {
        return ::testing::AssertionFailure()
               << "a flat hull holds " << hull.faceMap.size() << " faces, not the four stand-ins";
    }
    const Geometry::HullFace* first = hull.faceMap.begin()->second;
    const double* n = first->normal;
    const Vertex* k0 = first->vertices[0];
    for (const auto& [id, v] : hull.vertexMap) {
        const double height =
            (v->x() - k0->x()) * n[0] + (v->y() - k0->y()) * n[1] + (v->z() - k0->z()) * n[2];
        if (std::fabs(height) > flatHeightLimit) {
            return ::testing::AssertionFailure() << "lifted vertex " << id << " lies " << height
                                                 << " off the plane of a flat hull";
        }
    }
    for (const auto& [faceId, face] : hull.faceMap) {
        for (int c = 0; c < face->vertexCount; ++c) {
            if (hull.vertexMap.count(face->vertices[c]->id) == 0) {
                return ::testing::AssertionFailure()
                       << "flat hull face " << faceId << " has a corner outside vertexMap";
            }
        }
    }
    if (scene.envelope.empty()) return ::testing::AssertionSuccess();
    if (scene.envelope.size() != hull.vertexMap.size()) {
        return ::testing::AssertionFailure() << scene.envelope.size() << " envelope faces for "
                                             << hull.vertexMap.size() << " lifted vertices";
    }
    for (const Geometry::HullFace* face : scene.envelope) {
        for (int c = 0; c < face->vertexCount; ++c) {
            const Vertex* corner = face->vertices[c];
            const double* t = face->normal;
            const double residual = t[0] * corner->x() + t[1] * corner->y() - corner->z() + t[3];
            const double size = std::fabs(t[0] * corner->x()) + std::fabs(t[1] * corner->y()) +
                                std::fabs(corner->z()) + std::fabs(t[3]);
            if (!std::isfinite(size) || std::fabs(residual) > envelopeTolerance * (1.0 + size)) {
                return ::testing::AssertionFailure()
                       << "envelope corner " << corner->id << " of a flat hull is not finite or "
                       << "off its tangent plane";
            }
        }
    }
    return ::testing::AssertionSuccess();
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
        // A vertical face (collinear plane points) is neither upper nor lower; rounding alone
        // decides which way its normal tilts, and no triangle stands on a collinear triple.
        if (uprightness(face) != Upright::No) continue;
        lowerFaces[planeTriangle(face->vertices[0], face->vertices[1], face->vertices[2])] = id;
    }

    // The triangulation flips an edge only when the far corner lies inside the circle by more
    // than the tolerance, and it decides edge by edge (the triangulation checker holds it to
    // that). Where near ties chain (four clicks nearly on one circle, runs along a pixel row or
    // column whose thin triangles have huge circles) a placed point farther off may lie inside
    // a triangle's circle by several times the tolerance (seen: 6.2 times), and the exact lower
    // hull then takes other triangles there. So a triangle without a lower hull face is not a
    // fault in itself; what must hold is that every lower hull face the triangulation lacks is
    // a true empty-circle triangle, which is where a wrong hull shows.
    std::set<PlaneTriangle> finiteTriangles;
    for (const auto& [id, face] : scene.triangulation->faceMap) {
        if (hasSuperCorner(face)) continue;
        finiteTriangles.insert(
            planeTriangle(face->vertices[0], face->vertices[1], face->vertices[2]));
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
        const long double deepest = deepestPlacedPoint(triangle, *scene.triangulation);
        if (deepest > emptyCircleTolerance) {
            faults.add() << "lower hull face " << hullFaceId << " over " << triangle
                         << " has no triangle, its circle does not reach a super corner, and a "
                         << "placed point lies " << static_cast<double>(deepest) << " inside it";
        }
    }
    return faults.result();
}

::testing::AssertionResult checkEnvelopeOverCircumcentres(const Scene& scene) {
    FaultLog faults("envelope/circumcentre");
    if (!scene.hull->valid) return faults.result();

    // Finite corners sorted by x, so that each circumcentre looks only at those near its x.
    std::vector<const Vertex*> corners;
    for (const Geometry::HullFace* face : scene.envelope) {
        for (int i = 0; i < face->vertexCount; ++i) {
            const Vertex* corner = face->vertices[i];
            if (std::isfinite(corner->x()) && std::isfinite(corner->y()) &&
                std::isfinite(corner->z())) {
                corners.push_back(corner);
            }
        }
    }
    std::sort(corners.begin(), corners.end(),
              [](const Vertex* a, const Vertex* b) { return a->x() < b->x(); });
    // A triangle on one side of a near tie that the hull resolved the other way (see
    // checkLowerHullMatchesTriangulation) has no lower hull face, so the envelope has no corner
    // over its circumcentre but over those of the hull's triangles there instead.
    std::set<PlaneTriangle> lowerFaces;
    for (const auto& [id, face] : scene.hull->faceMap) {
        if (!isUpperHullFace(face)) {
            lowerFaces.insert(
                planeTriangle(face->vertices[0], face->vertices[1], face->vertices[2]));
        }
    }
    const Paraboloid& paraboloid = *scene.paraboloid;
    for (const auto& [id, face] : scene.triangulation->faceMap) {
        if (hasSuperCorner(face)) continue;
        if (lowerFaces.count(
                planeTriangle(face->vertices[0], face->vertices[1], face->vertices[2])) == 0) {
            continue;
        }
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
        auto corner =
            std::lower_bound(corners.begin(), corners.end(), x - tolerance,
                             [](const Vertex* c, double value) { return c->x() < value; });
        for (; corner != corners.end() && (*corner)->x() <= x + tolerance && !found; ++corner) {
            found = std::fabs((*corner)->y() - y) <= tolerance &&
                    std::fabs((*corner)->z() - z) <= tolerance;
        }
        if (!found) {
            faults.add() << "no envelope corner at (" << x << ", " << y << ", " << z
                         << ") over the circumcentre of triangle " << id;
        }
    }
    return faults.result();
}

// Every number the drawing code sends to OpenGL: triangle circles, hull corners and normals,
// envelope corners and normals (Voronoi centres are checked with the Voronoi map).
::testing::AssertionResult checkFiniteForDrawing(const Scene& scene) {
    for (const auto& [id, face] : scene.triangulation->faceMap) {
        if (!std::isfinite(face->centerX) || !std::isfinite(face->centerY) ||
            !std::isfinite(face->radius)) {
            return ::testing::AssertionFailure()
                   << "triangle " << id << " has a circle (" << face->centerX << ", "
                   << face->centerY << ") radius " << face->radius;
        }
    }
    auto finiteFace = [](const Geometry::HullFace* face, int normalCount) {
        for (int i = 0; i < normalCount; ++i) {
            if (!std::isfinite(face->normal[i])) return false;
        }
        for (int c = 0; c < face->vertexCount; ++c) {
            for (int k = 0; k < face->vertices[c]->coordCount; ++k) {
                if (!std::isfinite(face->vertices[c]->coords[k])) return false;
            }
        }
        return true;
    };
    for (const auto& [id, face] : scene.hull->faceMap) {
        if (!finiteFace(face, 3)) {
            return ::testing::AssertionFailure() << "hull face " << id << " is not finite";
        }
    }
    for (const Geometry::HullFace* face : scene.envelope) {
        if (!finiteFace(face, 4)) {
            return ::testing::AssertionFailure()
                   << "envelope face " << face->id << " is not finite";
        }
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult checkScene(const Scene& scene) {
    if (auto result = checkFiniteForDrawing(scene); !result) return result;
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
    if (scene.hull->flat) return checkFlatHull(scene);
    if (auto result = HullChecker::check(*scene.hull); !result) return result;
    if (auto result = checkLowerHullMatchesTriangulation(scene); !result) return result;
    // Three placed points on one line at the boundary of the point set (clicks in one pixel row,
    // column or diagonal with equal jitter) give a vertical hull face without a dual point; the
    // envelope exists all the same, and the envelope checker knows how its far points run.
    const EnvelopeSurface surface{scene.paraboloid->slope, scene.paraboloid->centerX,
                                  scene.paraboloid->centerY, scene.paraboloid->offset};
    if (auto result = EnvelopeChecker::check(*scene.hull, scene.envelope, surface); !result) {
        return result;
    }
    return checkEnvelopeOverCircumcentres(scene);
}
