#include "tests/support/HullChecker.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <utility>

#include "geometry/hull/HullFace.h"
#include "geometry/kernel/Vertex.h"

namespace {

// Relative slack of the geometric checks: far above the rounding of coordinates near 1, far
// below any real gap between lattice points.
constexpr double relativeTolerance = 1e-9;

struct Vec3 {
    double x, y, z;
};

Vec3 operator-(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double length(const Vec3& a) { return std::sqrt(dot(a, a)); }
Vec3 position(const Vertex* v) { return {v->coords[0], v->coords[1], v->coords[2]}; }

}  // namespace

::testing::AssertionResult HullChecker::check(const ConvexHull& hull) {
    const std::size_t k = hull.vertexMap.size();
    if (!hull.valid)
        return ::testing::AssertionFailure() << "hull not valid with " << k << " vertices";
    if (k < 4 || hull.faceMap.size() != 2 * k - 4) {
        return ::testing::AssertionFailure()
               << hull.faceMap.size() << " faces for " << k << " vertices, expected " << 2 * k - 4;
    }

    double scale = 1.0;
    for (const auto& entry : hull.vertexMap) {
        const Vec3 p = position(entry.second);
        scale = std::max({scale, std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
    }

    // Corners, normals and directed edges.
    std::set<std::pair<std::uint32_t, std::uint32_t>> directedEdges;
    std::map<const Vertex*, NodeSet<Geometry::Face*>> expectedIncident;
    for (const auto& entry : hull.faceMap) {
        const Geometry::HullFace* f = entry.second;
        if (f->id != entry.first || f->vertexCount != 3 || f->isOuter) {
            return ::testing::AssertionFailure() << "face " << entry.first << " is malformed";
        }
        for (int c = 0; c < 3; ++c) {
            const Vertex* corner = f->vertices[c];
            auto found = hull.vertexMap.find(corner->id);
            if (found == hull.vertexMap.end() || found->second != corner) {
                return ::testing::AssertionFailure()
                       << "face " << f->id << " has corner " << corner->id << " not in vertexMap";
            }
            expectedIncident[corner].insert(const_cast<Geometry::HullFace*>(f));
            const std::uint32_t next = f->vertices[(c + 1) % 3]->id;
            if (corner->id == next || !directedEdges.insert({corner->id, next}).second) {
                return ::testing::AssertionFailure() << "edge " << corner->id << "->" << next
                                                     << " repeated (face " << f->id << ")";
            }
        }
        const Vec3 k0 = position(f->vertices[0]);
        const Vec3 e1 = position(f->vertices[1]) - k0;
        const Vec3 e2 = position(f->vertices[2]) - k0;
        const Vec3 expected = cross(e1, e2);
        const Vec3 normal{f->normal[0], f->normal[1], f->normal[2]};
        if (length(normal - expected) > relativeTolerance * length(e1) * length(e2)) {
            return ::testing::AssertionFailure()
                   << "face " << f->id << " normal differs from (k1 - k0) x (k2 - k0)";
        }
    }
    for (const auto& edge : directedEdges) {
        if (!directedEdges.count({edge.second, edge.first})) {
            return ::testing::AssertionFailure()
                   << "edge " << edge.first << "->" << edge.second << " has no opposite face";
        }
    }

    // Incident sets, exact.
    for (const auto& entry : hull.vertexMap) {
        const Vertex* v = entry.second;
        if (v->incidentFaces.empty()) {
            return ::testing::AssertionFailure() << "vertex " << v->id << " is on no face";
        }
        if (v->incidentFaces != expectedIncident[v]) {
            return ::testing::AssertionFailure()
                   << "vertex " << v->id << " incident set has " << v->incidentFaces.size()
                   << " faces, expected " << expectedIncident[v].size();
        }
    }

    // Convexity and outward normals.
    for (const auto& entry : hull.faceMap) {
        const Geometry::HullFace* f = entry.second;
        const Vec3 k0 = position(f->vertices[0]);
        const Vec3 normal{f->normal[0], f->normal[1], f->normal[2]};
        const double slack = relativeTolerance * length(normal) * scale;
        for (const auto& other : hull.vertexMap) {
            const double height = dot(position(other.second) - k0, normal);
            if (height > slack) {
                return ::testing::AssertionFailure() << "vertex " << other.first << " lies "
                                                     << height << " in front of face " << f->id;
            }
        }
        // The side test, exact: no vertex in front of the face, and some vertex behind it, so
        // that the face turns outwards (its computed normal is only drawn).
        bool someBehind = false;
        for (const auto& other : hull.vertexMap) {
            const ConvexHull::Side side = ConvexHull::sideOf(f, other.second);
            if (side == ConvexHull::Side::outside) {
                return ::testing::AssertionFailure()
                       << "vertex " << other.first << " sees face " << f->id;
            }
            someBehind = someBehind || side == ConvexHull::Side::behind;
        }
        if (!someBehind) {
            return ::testing::AssertionFailure()
                   << "face " << f->id << " normal points into the hull: no vertex lies behind it";
        }
    }
    return ::testing::AssertionSuccess();
}
