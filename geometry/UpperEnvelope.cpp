#include "geometry/UpperEnvelope.h"

#include <array>
#include <map>
#include <set>
#include <vector>

#include "geometry/Numeric.h"
#include "geometry/Vertex.h"

using Geometry::Face;
using Geometry::HullFace;

namespace {

// Far above every hull: a hull face whose outer side faces this point is an upper face, and
// envelope corners are ordered clockwise as seen from here.
constexpr double farAbove[3] = {0.0, 0.0, 1e9};
// A far point lies beyond the dual point of a lower face by this many times the distance
// between that dual point and the one of the neighbouring upper face.
constexpr double farPointFactor = 100.0;

using Plane = std::array<double, 4>;
using Point = std::array<double, 3>;

// The tangent plane of the paraboloid over the vertex's plane point (x, y):
// t0 X + t1 Y - Z + T3 = 0 with (t0, t1) the gradient there. The height comes from x and y,
// not from the vertex's third coordinate.
Plane tangentPlane(const Vertex* v, double slope, double centerX, double centerY, double offset) {
    const double x = v->x();
    const double y = v->y();
    const double t0 = 2.0 * slope * (x - centerX);
    const double t1 = 2.0 * slope * (y - centerY);
    const double height =
        slope * ((x - centerX) * (x - centerX)) + slope * ((y - centerY) * (y - centerY)) + offset;
    return {t0, t1, -1.0, height - x * t0 - y * t1};
}

bool isUpper(const HullFace* f) {
    const Vertex* k0 = f->vertices[0];
    const double toFarAbove = (farAbove[0] - k0->x()) * f->normal[0] +
                              (farAbove[1] - k0->y()) * f->normal[1] +
                              (farAbove[2] - k0->z()) * f->normal[2];
    return toFarAbove > 0.0;
}

Vertex* newCorner(const Point& at) { return new Vertex(new double[3]{at[0], at[1], at[2]}, 3); }

// a + (a - b) * farPointFactor, componentwise: beyond a, away from b.
Point beyond(const Point& a, const Point& b) {
    return {a[0] + (a[0] - b[0]) * farPointFactor, a[1] + (a[1] - b[1]) * farPointFactor,
            a[2] + (a[2] - b[2]) * farPointFactor};
}

}  // namespace

void buildUpperEnvelope(const ConvexHull& hull, double slope, double centerX, double centerY,
                        double offset, std::list<HullFace*>& envelope) {
    // 1. The caller has emptied the list. 2. No faces, no envelope.
    if (!hull.valid) return;

    // 3. Which hull faces are upper.
    std::map<std::uint32_t, bool> upper;
    for (const auto& entry : hull.faceMap) upper[entry.first] = isUpper(entry.second);

    // 4. The tangent plane of every hull vertex.
    std::map<std::uint32_t, Plane> tangent;
    for (const auto& entry : hull.vertexMap) {
        tangent[entry.first] = tangentPlane(entry.second, slope, centerX, centerY, offset);
    }

    // 5. The dual point of every hull face: the common point of its corners' tangent planes,
    // over the circumcentre of their plane points. Collinear plane points give parallel plane
    // lines, P[3] == 0 and no dual point: then there is no envelope at all this time.
    std::map<std::uint32_t, Point> dual;
    for (const auto& entry : hull.faceMap) {
        const HullFace* f = entry.second;
        double common[4];
        generalizedCross(tangent[f->vertices[0]->id].data(), tangent[f->vertices[1]->id].data(),
                         tangent[f->vertices[2]->id].data(), common);
        if (common[3] == 0.0) return;
        dual[entry.first] = {common[0] / common[3], common[1] / common[3], common[2] / common[3]};
    }

    // 6. One face per hull vertex, walking its ring of incident faces.
    for (const auto& entry : hull.vertexMap) {
        const Vertex* v = entry.second;
        Face** ring = v->orderIncidentFaces();
        const int m = static_cast<int>(v->incidentFaces.size());
        std::vector<Vertex*> corners;
        for (int i = 0; i < m; ++i) {
            const std::uint32_t id = ring[i]->id;
            if (!upper[id]) {
                corners.push_back(newCorner(dual[id]));
                continue;
            }
            // An upper face adds no corner of its own; where the ring meets a lower face the
            // shared edge's line runs on beyond that face's dual point to a far point.
            const std::uint32_t previous = ring[(i - 1 + m) % m]->id;
            const std::uint32_t next = ring[(i + 1) % m]->id;
            if (!upper[previous]) corners.push_back(newCorner(beyond(dual[previous], dual[id])));
            if (!upper[next]) corners.push_back(newCorner(beyond(dual[next], dual[id])));
        }
        delete[] ring;

        HullFace* face = new HullFace();
        face->vertexCount = static_cast<std::int32_t>(corners.size());
        face->vertices = new Vertex*[corners.size()];
        for (std::size_t i = 0; i < corners.size(); ++i) face->vertices[i] = corners[i];
        face->initialize(farAbove, false);  // clockwise seen from above
        const Plane& plane = tangent[v->id];
        face->normal = new double[4]{plane[0], plane[1], plane[2], plane[3]};
        envelope.push_back(face);
    }
}

void releaseEnvelope(std::list<HullFace*>& envelope) {
    for (HullFace* face : envelope) {
        for (int i = 0; i < face->vertexCount; ++i) delete face->vertices[i];
        delete face;
    }
    envelope.clear();
}

Face** Vertex::orderIncidentFaces() const {
    // Consecutive faces share the edge from this vertex to the corner w that follows it in the
    // earlier face: clockwise around the vertex seen from outside a hull whose faces run
    // counterclockwise. On a closed hull the walk meets every incident face once. On an open
    // ring (an edge at this vertex with one face) the walk finds no unplaced successor at the
    // open end; it then starts again from the first unplaced face in set order, so the result
    // still holds every incident face exactly once and the walk ends after m steps.
    const std::size_t m = incidentFaces.size();
    Face** result = new Face*[m];
    if (m == 0) return result;
    std::set<const Face*> placed;
    result[0] = *incidentFaces.begin();
    placed.insert(result[0]);
    for (std::size_t i = 1; i < m; ++i) {
        const Face* g = result[i - 1];
        std::uint32_t following = id;
        for (int c = 0; c < g->vertexCount; ++c) {
            if (g->vertices[c]->id == id) {
                following = g->vertices[(c + 1) % g->vertexCount]->id;
                break;
            }
        }
        Face* next = nullptr;
        for (Face* candidate : incidentFaces) {
            if (candidate->id == g->id || placed.count(candidate)) continue;
            for (int c = 0; c < candidate->vertexCount; ++c) {
                if (candidate->vertices[c]->id == following) {
                    next = candidate;
                    break;
                }
            }
            if (next) break;
        }
        if (!next) {
            for (Face* candidate : incidentFaces) {
                if (!placed.count(candidate)) {
                    next = candidate;
                    break;
                }
            }
        }
        result[i] = next;
        placed.insert(next);
    }
    return result;
}
