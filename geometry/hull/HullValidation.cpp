/*
 * Checks a hull against its rules and describes what is broken in lines appended to one list.
 * hullViolations stops early on a hull that is not valid or is flat; otherwise checkFaces goes
 * first, because it collects the readable faces for checkConvexity and rebuilds from their corners
 * the incident sets that checkIncidence compares with the stored ones. The neighbour links come
 * last and can also be checked alone. checkConvexity tries the collected faces against the hull's
 * vertices, so its cost grows with the product of the two counts.
 */
#include "geometry/hull/HullValidation.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <utility>

#include "geometry/hull/HullFace.h"
#include "geometry/hull/HullNeighbors.h"
#include "geometry/kernel/Vertex.h"
#include "geometry/kernel/ViolationReport.h"

using Geometry::HullFace;

namespace {

// Relative slack of the checks by the computed normals: far above the rounding of coordinates
// near 1, far below any real gap between lattice points.
constexpr double relativeTolerance = 1e-9;

struct Vec3 {
    double x, y, z;
};

Vec3 operator-(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// Right-handed: (1, 0, 0) x (0, 1, 0) is (0, 0, 1). For corners counterclockwise seen from
// outside, the product of the two edges from the first corner therefore points outwards.
Vec3 cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double length(const Vec3& a) { return std::sqrt(dot(a, a)); }
Vec3 position(const Vertex* v) { return {v->coords[0], v->coords[1], v->coords[2]}; }
Vec3 normalOf(const HullFace* f) { return {f->normal[0], f->normal[1], f->normal[2]}; }

using Report = ViolationReport;

// A face the later rules can read: keyed by its own id, a triangle, not outer, three corners.
bool wellFormed(std::uint32_t id, const HullFace* f) {
    // The order matters: f is tested before its members are read, and the corner array before its
    // entries.
    return f != nullptr && f->id == id && f->vertexCount == 3 && !f->isOuter &&
           f->vertices != nullptr && f->vertices[0] != nullptr && f->vertices[1] != nullptr &&
           f->vertices[2] != nullptr;
}

// Rules 2 and 3: corners, normals and directed edges. Collects the well-formed faces, and the
// faces at each corner.
void checkFaces(const ConvexHull& hull, std::vector<const HullFace*>& faces,
                std::map<const Vertex*, SortedSet<Geometry::Face*>>& incident,
                std::vector<std::string>& found) {
    std::set<std::pair<std::uint32_t, std::uint32_t>> directedEdges;
    for (const auto& [id, f] : hull.faceMap) {
        if (!wellFormed(id, f)) {
            Report(found) << "face " << id << " is malformed";
            // A malformed face adds no edges and no incidence, so its neighbours and corners may
            // be reported as well.
            continue;
        }
        faces.push_back(f);
        for (int c = 0; c < 3; ++c) {
            Vertex* corner = f->vertices[c];
            // Found by id, then compared by address, so a different vertex record that carries the
            // same id is reported too.
            const auto listed = hull.vertexMap.find(corner->id);
            if (listed == hull.vertexMap.end() || listed->second != corner) {
                Report(found) << "face " << id << " has corner " << corner->id
                              << " not in vertexMap";
            }
            incident[corner].insert(f);
            const std::uint32_t next = f->vertices[(c + 1) % 3]->id;
            // Faces 1-2-3 and 2-1-4 insert 1->2 and 2->1, one each. A further face running 1->2
            // fails to insert and is reported, and so is an edge whose two ends have the same id.
            if (corner->id == next || !directedEdges.insert({corner->id, next}).second) {
                Report(found) << "edge " << corner->id << "->" << next << " repeated (face " << id
                              << ")";
            }
        }
        const Vec3 k0 = position(f->vertices[0]);
        const Vec3 e1 = position(f->vertices[1]) - k0;
        const Vec3 e2 = position(f->vertices[2]) - k0;
        // The cross product is at most as long as the product of the edge lengths, so the slack
        // grows with the face: edges of length 3 and 4 allow a difference of 1.2e-8.
        if (length(normalOf(f) - cross(e1, e2)) > relativeTolerance * length(e1) * length(e2)) {
            Report(found) << "face " << id << " normal differs from (k1 - k0) x (k2 - k0)";
        }
    }
    // Since a repeated direction was reported above, finding the opposite one here leaves exactly
    // two faces on an edge.
    for (const auto& [from, to] : directedEdges) {
        if (directedEdges.count({to, from}) == 0) {
            Report(found) << "edge " << from << "->" << to << " has no opposite face";
        }
    }
}

// Rule 4.
void checkIncidence(const ConvexHull& hull,
                    const std::map<const Vertex*, SortedSet<Geometry::Face*>>& incident,
                    std::vector<std::string>& found) {
    // Stands in for the rebuilt set of a vertex that no well-formed face has as a corner, so that
    // its stored faces are reported against an expected 0.
    const SortedSet<Geometry::Face*> none;
    for (const auto& [id, v] : hull.vertexMap) {
        if (v->incidentFaces.empty()) {
            Report(found) << "vertex " << id << " is on no face";
            continue;
        }
        const auto expected = incident.find(v);
        const SortedSet<Geometry::Face*>& faces =
            expected == incident.end() ? none : expected->second;
        // The sets themselves are compared, while the message gives their sizes, so it can show
        // two equal numbers when the members differ.
        if (v->incidentFaces != faces) {
            Report(found) << "vertex " << id << " incident set has " << v->incidentFaces.size()
                          << " faces, expected " << faces.size();
        }
    }
}

// Rule 5, one line per face and kind of fault: the first vertex at fault names it.
void checkConvexity(const ConvexHull& hull, const std::vector<const HullFace*>& faces,
                    std::vector<std::string>& found) {
    // Starts at 1 so that the slack does not shrink towards zero for a hull with tiny coordinates.
    double scale = 1.0;
    for (const auto& entry : hull.vertexMap) {
        const Vec3 p = position(entry.second);
        scale = std::max({scale, std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
    }
    for (const HullFace* f : faces) {
        const Vec3 k0 = position(f->vertices[0]);
        const Vec3 normal = normalOf(f);
        // The heights below are distances multiplied by the normal's length, so the slack carries
        // that length too. With coordinates up to 1000 a vertex may lie 1e-6 in front of the
        // plane.
        const double slack = relativeTolerance * length(normal) * scale;
        for (const auto& [id, v] : hull.vertexMap) {
            const double height = dot(position(v) - k0, normal);
            if (height > slack) {
                Report(found) << "vertex " << id << " lies " << height << " in front of face "
                              << f->id;
                // Ends the test by the computed normal for this face; the exact test below still
                // runs.
                break;
            }
        }
        // The side test, exact: no vertex in front of the face, and some vertex behind it, so
        // that the face turns outwards (its computed normal is only drawn).
        bool someBehind = false;
        // Limits the report to one line per face without leaving the loop, which must go on
        // looking for a vertex behind.
        bool seen = false;
        for (const auto& [id, v] : hull.vertexMap) {
            const ConvexHull::Side side = ConvexHull::sideOf(f, v);
            if (side == ConvexHull::Side::outside && !seen) {
                Report(found) << "vertex " << id << " sees face " << f->id;
                seen = true;
            }
            someBehind = someBehind || side == ConvexHull::Side::behind;
        }
        // Catches a face that no vertex sees and none lies behind, as when all of them lie in its
        // plane.
        if (!someBehind) {
            Report(found) << "face " << f->id
                          << " normal points into the hull: no vertex lies behind it";
        }
    }
}

// What is wrong with f's link through its edge `slot`, or null.
const char* linkFault(const ConvexHull& hull, const HullFace* f, int slot) {
    // The first fault found is the one named. The null test has to come first, since the tests
    // after it read through `across`.
    const Vertex* a = f->vertices[slot];
    const Vertex* b = f->vertices[(slot + 1) % 3];
    const HullFace* across = f->neighbors[slot];
    if (across == nullptr) return "no neighbour";
    // Looked up by id and compared by address, so a link to another record with the same id does
    // not pass.
    const auto listed = hull.faceMap.find(across->id);
    if (across == f || listed == hull.faceMap.end() || listed->second != across) {
        return "neighbour is not another face of the hull";
    }
    const int back = edgeSlot(across, a, b);
    if (back < 0) return "neighbour lacks the edge";
    if (across->neighbors[back] != f) return "neighbour does not link back";
    // edgeSlot accepts either direction, so the direction is tested here: where f runs a -> b, the
    // slot in `across` must start at b. On a flat hull both may run the same way.
    if (!hull.flat && across->vertices[back] != b) {
        return "neighbour runs along the edge the same way";
    }
    return nullptr;
}

}  // namespace

std::vector<std::string> hullViolations(const ConvexHull& hull) {
    std::vector<std::string> found;
    const std::size_t k = hull.vertexMap.size();
    // Rule 1.
    if (!hull.valid) {
        Report(found) << "hull not valid with " << k << " vertices";
        return found;
    }
    // The checks below presume a closed solid, so a flat hull gets this one line and nothing more.
    if (hull.flat) {
        Report(found) << "hull flat with " << k << " vertices: every lift in one vertical plane";
        return found;
    }
    // A closed surface of triangles without holes has 2k - 4 faces by Euler's formula: 4 for a
    // tetrahedron, 12 for 8 vertices. A wrong count does not end the checks, as those below help
    // to show where the hull is broken.
    if (k < 4 || hull.faceMap.size() != 2 * k - 4) {
        // The count is unsigned, so 2 * k - 4 would wrap round to a huge number for k below 2; 0
        // is printed instead.
        Report(found) << hull.faceMap.size() << " faces for " << k << " vertices, expected "
                      << (k < 2 ? 0 : 2 * k - 4);
    }
    std::vector<const HullFace*> faces;
    std::map<const Vertex*, SortedSet<Geometry::Face*>> incident;
    checkFaces(hull, faces, incident, found);
    checkIncidence(hull, incident, found);
    checkConvexity(hull, faces, found);
    // Rule 6.
    const std::vector<std::string> links = neighborLinkViolations(hull);
    found.insert(found.end(), links.begin(), links.end());
    return found;
}

// Does not ask whether the hull is valid or flat. An edge is examined from both of its faces, so
// one broken link can give two lines.
std::vector<std::string> neighborLinkViolations(const ConvexHull& hull) {
    std::vector<std::string> found;
    for (const auto& [id, f] : hull.faceMap) {
        if (!wellFormed(id, f)) continue;  // hullViolations reports it
        for (int c = 0; c < 3; ++c) {
            const Vertex* a = f->vertices[c];
            const Vertex* b = f->vertices[(c + 1) % 3];
            const char* fault = linkFault(hull, f, c);
            if (fault != nullptr) {
                Report(found) << "face " << id << " edge " << a->id << "-" << b->id << ": "
                              << fault;
            }
        }
    }
    return found;
}
