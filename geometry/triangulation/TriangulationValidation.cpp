/*
 * Tests the stored triangles, vertices and adjacency records of a triangulation against each other
 * and against the exact geometric predicates, gathering one line of text per broken rule.
 * triangulationViolations runs four passes that append to one list: the outer face, then each
 * triangle alone, then each triangle against its neighbours, then the records kept at each vertex.
 * The passes do not rely on each other's outcome; each skips the entries it cannot examine and
 * carries on. emptyCircleViolations and flatTriangles are separate checks that read no adjacency
 * record.
 */
#include "geometry/triangulation/TriangulationValidation.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/kernel/Numeric.h"
#include "geometry/kernel/ViolationReport.h"

using Geometry::DelaunayFace;
using Geometry::Face;

namespace {

// Twice the area of the super-triangle (1000, 1000), (-1000, 1000), (0, -1000).
constexpr double superTriangleDoubleArea = 2000.0 * 2000.0;
// The triangle areas are summed in floating point; they must match to this relative error.
constexpr double areaSumRelativeError = 1e-9;
// Positive when a, b, c run counterclockwise: (0,0), (1,0), (0,1) give 1 * 1 - 0 * 0 = 1, twice
// the area 0.5. The result is rounded, so it serves for sums and messages, while decisions on the
// sign use exactOrientation.
double doubleArea(const Vertex* a, const Vertex* b, const Vertex* c) {
    return (b->x() - a->x()) * (c->y() - a->y()) - (b->y() - a->y()) * (c->x() - a->x());
}

// The corner of a triangle that is neither a nor b, or null when there is none.
Vertex* cornerOff(const Face* face, const Vertex* a, const Vertex* b) {
    for (int k = 0; k < face->vertexCount; ++k) {
        Vertex* corner = face->vertices[k];
        if (corner != a && corner != b) return corner;
    }
    return nullptr;
}

// The stream's default precision keeps six significant digits, so two close vertices may print the
// same coordinates; the id tells them apart.
std::string vertexName(const Vertex* v) {
    std::ostringstream out;
    out << "vertex " << v->id << " (" << v->x() << ", " << v->y() << ")";
    return out.str();
}

using Report = ViolationReport;

void checkOuterFace(const DelaunayTriangulation& t, std::vector<std::string>& found) {
    const DelaunayFace* outer = t.outerFace;
    // Everything below reads through the pointer, so a missing outer face ends this pass, though
    // not the ones after it.
    if (outer == nullptr) {
        Report(found) << "no outer face";
        return;
    }
    if (!outer->isOuter) Report(found) << "outer face " << outer->id << " is not flagged outer";
    for (int k = 0; k < outer->vertexCount; ++k) {
        if (outer->vertices[k] != nullptr) {
            Report(found) << "outer face " << outer->id << " has a corner";
        }
    }
    // The lookup is by id, so an ordinary triangle stored under the outer face's id is reported
    // too.
    if (t.faceMap.count(outer->id) != 0) Report(found) << "outer face is in faceMap";
}

// Invariant 1, and the tiling of the super-triangle by area.
void checkTriangles(const DelaunayTriangulation& t, std::vector<std::string>& found) {
    double areaSum = 0.0;
    for (const auto& [id, face] : t.faceMap) {
        if (face == nullptr) {
            Report(found) << "faceMap key " << id << " holds null";
            continue;
        }
        // A wrong key does not end the checks of this face: its corners are still readable and its
        // area still belongs in the sum.
        if (face->id != id) Report(found) << "faceMap key " << id << " holds face " << face->id;
        // Skipped faces add nothing to areaSum, so one bad entry can also cause the area line at
        // the end.
        if (face->isOuter || face->vertexCount != 3) {
            Report(found) << "face " << id << " is outer or not a triangle";
            continue;
        }
        Vertex* const* c = face->vertices;
        if (c[0] == nullptr || c[1] == nullptr || c[2] == nullptr) {
            Report(found) << "face " << id << " has a null corner";
            continue;
        }
        if (c[0] == c[1] || c[1] == c[2] || c[2] == c[0]) {
            Report(found) << "face " << id << " repeats a corner";
        }
        // Finding the id is not enough: the map must hold this very object, or the triangle points
        // at a different vertex that has the same id.
        for (int k = 0; k < 3; ++k) {
            auto entry = t.vertexMap.find(c[k]->id);
            if (entry == t.vertexMap.end() || entry->second != c[k]) {
                Report(found) << "face " << id << ": corner " << vertexName(c[k])
                              << " is not in vertexMap";
            }
        }
        const double area2 = doubleArea(c[0], c[1], c[2]);
        // The exact sign decides, not area2, which for a very thin triangle can round to zero or
        // to the wrong sign.
        if (Geometry::exactOrientation(c[0], c[1], c[2]) != 1) {
            Report(found) << "face " << id << " is not counterclockwise: twice its area is "
                          << area2 << ", corners " << vertexName(c[0]) << ", " << vertexName(c[1])
                          << ", " << vertexName(c[2]);
        }
        // A triangle can be listed counterclockwise from any of its three corners; this rule
        // leaves one valid listing.
        if (precedesInPlane(c[1]->coords, c[0]->coords) ||
            precedesInPlane(c[2]->coords, c[0]->coords)) {
            Report(found) << "face " << id << " does not start at its corner first in the plane";
        }
        // The area is signed, so a clockwise triangle lowers the sum.
        areaSum += area2;
    }
    // The tolerance is 1e-9 * 4,000,000 = 0.004 in doubled area. Writing the test as a negated <=
    // also reports a NaN sum, for which a plain > would be false.
    if (!(std::fabs(areaSum - superTriangleDoubleArea) <=
          areaSumRelativeError * superTriangleDoubleArea)) {
        Report(found) << "the triangles' areas sum to " << areaSum / 2 << ", not "
                      << superTriangleDoubleArea / 2;
    }
}

// Invariants 2 and 4, edge by edge.
void checkAdjacency(const DelaunayTriangulation& t, std::vector<std::string>& found) {
    for (const auto& [id, face] : t.faceMap) {
        if (face == nullptr || face->isOuter || face->vertexCount != 3) continue;
        for (int k = 0; k < 3; ++k) {
            // w is the corner under test and a-b the edge opposite it, so k = 0, 1, 2 covers each
            // edge once; for k = 2 the indices wrap to a = vertices[0] and b = vertices[1].
            Vertex* w = face->vertices[k];
            Vertex* a = face->vertices[(k + 1) % 3];
            Vertex* b = face->vertices[(k + 2) % 3];
            if (w == nullptr || a == nullptr || b == nullptr) continue;
            if (w->incidentFaces.count(face) == 0) {
                Report(found) << "face " << id << " is not in incidentFaces of " << vertexName(w);
            }
            auto entry = w->oppositeFaces.find(id);
            if (entry == w->oppositeFaces.end()) {
                Report(found) << vertexName(w) << " has no oppositeFaces entry for face " << id;
                continue;
            }
            const Face* across = entry->second;
            const bool superEdge = a->isSuper && b->isSuper;
            // The outer face is handled first because it has no corners and no faceMap entry, so
            // the neighbour checks below cannot apply to it.
            if (across == t.outerFace) {
                if (!superEdge) {
                    Report(found) << "face " << id << ": the outer face lies across the inner edge "
                                  << a->id << "-" << b->id;
                }
                continue;
            }
            if (superEdge) {
                Report(found) << "face " << id << ": super edge " << a->id << "-" << b->id
                              << " does not face the outer face";
            }
            // The triangulation's own outer face was dealt with above, so a face flagged outer
            // here is a different object.
            if (across == nullptr || across->isOuter) {
                Report(found) << "face " << id << ": " << vertexName(w)
                              << " records null or a foreign outer face";
                continue;
            }
            auto listed = t.faceMap.find(across->id);
            if (listed == t.faceMap.end() || listed->second != across) {
                Report(found) << "face " << id << ": " << vertexName(w) << " records face "
                              << across->id << ", which is not in faceMap";
                continue;
            }
            // A face recorded as its own neighbour would pass both corner tests, hence the
            // separate comparison.
            if (across == face || !hasCorner(across, a) || !hasCorner(across, b)) {
                Report(found) << "face " << id << ": face " << across->id << " recorded by "
                              << vertexName(w) << " does not share the edge " << a->id << "-"
                              << b->id;
                continue;
            }
            // Both ends of the edge are known to be corners of across, so the corner left over is
            // the one whose record must lead back to face.
            Vertex* far = cornerOff(across, a, b);
            auto back = far->oppositeFaces.find(across->id);
            if (back == far->oppositeFaces.end() || back->second != face) {
                Report(found) << "face " << across->id << ": its corner " << vertexName(far)
                              << " does not record face " << id << " back across " << a->id << "-"
                              << b->id;
            }
            // An inner edge is visited from both of its triangles, so one bad edge can give two
            // lines.
            if (face->inCircle(far) > 0) {
                Report(found) << "face " << id << " is not Delaunay: the far corner "
                              << vertexName(far) << " of face " << across->id
                              << " lies inside its circle";
            }
        }
    }
}

// Invariant 3, vertex by vertex.
void checkIncidence(const DelaunayTriangulation& t, std::vector<std::string>& found) {
    // Incidence is rebuilt from the triangles alone and then compared with what the vertices
    // store. This also finds leftover records of triangles that are gone, which checkAdjacency,
    // starting from the existing triangles, does not look for.
    std::map<const Vertex*, SortedSet<Face*>> expected;
    for (const auto& [id, face] : t.faceMap) {
        if (face == nullptr || face->isOuter) continue;
        for (int k = 0; k < face->vertexCount; ++k) expected[face->vertices[k]].insert(face);
    }
    for (const auto& [id, w] : t.vertexMap) {
        if (w == nullptr || w->id != id) {
            Report(found) << "vertexMap key " << id << " holds another vertex";
            continue;
        }
        // For a vertex that is a corner of no triangle, the lookup creates an empty set, so its
        // stored records must be empty as well.
        const SortedSet<Face*>& faces = expected[w];
        if (w->incidentFaces != faces) {
            Report(found) << vertexName(w) << " has " << w->incidentFaces.size()
                          << " incident faces, but is a corner of " << faces.size() << " triangles";
        }
        // Only the keys are compared here; the faces they lead to are examined in checkAdjacency.
        std::set<std::uint32_t> ids;
        for (const Face* face : faces) ids.insert(face->id);
        std::set<std::uint32_t> keys;
        for (const auto& entry : w->oppositeFaces) keys.insert(entry.first);
        if (keys != ids) {
            Report(found) << vertexName(w) << " has oppositeFaces keys that are not exactly the ids"
                          << " of its triangles (" << keys.size() << " keys, " << ids.size()
                          << " triangles)";
        }
    }
}

}  // namespace

std::vector<std::string> triangulationViolations(const DelaunayTriangulation& t) {
    std::vector<std::string> found;
    checkOuterFace(t, found);
    checkTriangles(t, found);
    checkAdjacency(t, found);
    checkIncidence(t, found);
    return found;
}

// Tries every triangle against every vertex, so the time grows with the product of the two counts.
// A wrong adjacency record can neither hide a violation nor cause one.
std::vector<std::string> emptyCircleViolations(const DelaunayTriangulation& t) {
    std::vector<std::string> found;
    for (const auto& [id, face] : t.faceMap) {
        if (face == nullptr || face->isOuter) continue;
        for (const auto& [vertexId, p] : t.vertexMap) {
            // A triangle's own corners lie on its circle, so the question is only put for the
            // other vertices.
            if (hasCorner(face, p)) continue;
            if (face->inCircle(p) > 0) {
                Report(found) << vertexName(p) << " lies inside the circumcircle of face " << id;
            }
        }
    }
    return found;
}

// Applies the same exact sign test as checkTriangles, without the other rules. Each face not
// flagged outer must have three non-null corners, since they are read here without a check.
std::vector<std::string> flatTriangles(const DelaunayTriangulation& t) {
    std::vector<std::string> found;
    for (const auto& [id, face] : t.faceMap) {
        if (face == nullptr || face->isOuter) continue;
        Vertex* const* c = face->vertices;
        const double area2 = doubleArea(c[0], c[1], c[2]);
        if (Geometry::exactOrientation(c[0], c[1], c[2]) != 1) {
            Report(found) << "face " << id << " is flat or turned: twice its area is " << area2
                          << ", corners " << vertexName(c[0]) << ", " << vertexName(c[1]) << ", "
                          << vertexName(c[2]);
        }
    }
    return found;
}
