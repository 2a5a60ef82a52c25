#include "tests/support/SceneChecks.h"

#include "scene/LiftingMapValidation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <utility>
#include <vector>

#include "geometry/envelope/UpperEnvelope.h"
#include "geometry/hull/HullFace.h"
#include "geometry/kernel/Numeric.h"
#include "geometry/kernel/Vertex.h"
#include "geometry/triangulation/DelaunayFace.h"
#include "tests/support/EnvelopeChecker.h"
#include "tests/support/FaultLog.h"
#include "tests/support/HullChecker.h"
#include "tests/support/TriangulationChecker.h"
#include "tests/support/VoronoiChecker.h"

namespace {

constexpr int planeCoordCount = 2;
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

bool isUpperHullFace(const Geometry::HullFace* face) { return Envelope::isUpperFace(face); }

std::vector<const Vertex*> superCorners(const DelaunayTriangulation& triangulation) {
    std::vector<const Vertex*> corners;
    for (const auto& entry : triangulation.vertexMap) {
        if (entry.second->isSuper) corners.push_back(entry.second);
    }
    return corners;
}

// While every lifted point lies in one plane (every placed point so far exactly on one line,
// so every lift in one vertical plane), the hull has no inside. The four faces built at the
// fourth point then stand in for it, and later points on the same line are only stored, until a
// point off the line rebuilds the hull around it. So for a flat hull: four faces on vertices of
// vertexMap, every placed point exactly on one line, and no envelope (the cells are strips
// without a corner).
::testing::AssertionResult checkFlatHull(const Scene& scene) {
    const ConvexHull& hull = *scene.hull;
    if (hull.faceMap.size() != 4) {
        return ::testing::AssertionFailure()
               << "a flat hull holds " << hull.faceMap.size() << " faces, not the four stand-ins";
    }
    auto vertex = hull.vertexMap.begin();
    const Vertex* a = (vertex++)->second;
    const Vertex* b = (vertex++)->second;
    for (; vertex != hull.vertexMap.end(); ++vertex) {
        if (exactOrientationSign(a->coords, b->coords, vertex->second->coords) != 0) {
            return ::testing::AssertionFailure()
                   << "lifted vertex " << vertex->first << " lies off the line of a flat hull";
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
    if (!scene.envelope.empty()) {
        return ::testing::AssertionFailure()
               << "a flat hull has an envelope of " << scene.envelope.size() << " faces";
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
    for (const std::string& fault : liftingMapViolations(scene)) faults.add() << fault;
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
    // A triangle cut off by a super corner's triangles has no lower hull face, and the envelope
    // no corner over its circumcentre.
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
    if (scene.hull->flat) {
        if (auto result = checkLowerHullMatchesTriangulation(scene); !result) return result;
        return checkFlatHull(scene);
    }
    if (auto result = HullChecker::check(*scene.hull); !result) return result;
    if (auto result = checkLowerHullMatchesTriangulation(scene); !result) return result;
    // Three placed points on one line at the boundary of the point set (clicks in one pixel row,
    // column or diagonal with equal jitter) give a vertical hull face without a dual point; the
    // envelope exists all the same, and the envelope checker knows how its far points run.
    if (auto result =
            EnvelopeChecker::check(*scene.hull, scene.envelope, scene.paraboloid->surface());
        !result) {
        return result;
    }
    return checkEnvelopeOverCircumcentres(scene);
}
