/*
 * Reads a triangulation's faces, vertices and neighbour records and turns each broken rule into a
 * line of text in a list handed back to the caller. triangulationViolations sends one shared list
 * through four passes: outer face, triangles, adjacency, then incidence. Later passes skip
 * malformed faces without a word, because the triangle pass has already reported them. The
 * brute-force circle test and the flat-triangle listing are separate entry points that read
 * corners without null checks, so they need a structure whose triangles have their three corners.
 */
#include "geometry/TriangulationValidation.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/Numeric.h"
#include "geometry/ViolationReport.h"

using Geometry::DelaunayFace;
using Geometry::Face;

namespace {

// Twice the area of the super-triangle (1000, 1000), (-1000, 1000), (0, -1000).
constexpr double superTriangleDoubleArea = 2000.0 * 2000.0;
// The triangle areas are summed in floating point; they must match to this relative error.
constexpr double areaSumRelativeError = 1e-9;
// Rounding allowance of an in-circle value, per fourth power of the largest coordinate
// magnitude involved: the 4 x 4 expansion has 24 terms of size up to 2*M^4, each with a few
// roundings. Near the super corners (M = 1000) the raw value is only good to a few hundredths;
// inside the input square (M = 1) the allowance is about 1e-13, far below the tolerance.
constexpr double inCircleRoundingPerM4 = 1e-13;

double doubleArea(const Vertex* a, const Vertex* b, const Vertex* c) {
    // Cross product of the edges a-b and a-c, positive when the corners run counterclockwise. For
    // the super-triangle in the order given above it is (-2000)(-2000) - 0 * (-1000) = 4,000,000,
    // which is superTriangleDoubleArea.
    return (b->x() - a->x()) * (c->y() - a->y()) - (b->y() - a->y()) * (c->x() - a->x());
}

// The same value computed independently: the 3 x 3 determinant of the corners relative to d,
// lifted by their squared distance to d, in long double. Equal to DelaunayFace::inCircleValue in
// exact arithmetic.
long double translatedInCircle(const DelaunayFace* face, const Vertex* d) {
    long double rel[3][3];
    for (int i = 0; i < 3; ++i) {
        // The cast comes before the subtraction, so the difference is taken in long double and not
        // rounded to double first.
        const long double dx = static_cast<long double>(face->vertices[i]->x()) - d->x();
        const long double dy = static_cast<long double>(face->vertices[i]->y()) - d->y();
        rel[i][0] = dx;
        rel[i][1] = dy;
        rel[i][2] = dx * dx + dy * dy;
    }
    // Positive when d is inside the circle of a counterclockwise triangle. With corners (0, 0),
    // (1, 0), (0, 1), the centre d = (0.5, 0.5) gives 0.25 + 0.25 + 0 = 0.5, and d = (1, 1), on
    // the circle, gives 1 + 1 - 2 = 0.
    return rel[0][0] * (rel[1][1] * rel[2][2] - rel[2][1] * rel[1][2]) -
           rel[0][1] * (rel[1][0] * rel[2][2] - rel[2][0] * rel[1][2]) +
           rel[0][2] * (rel[1][0] * rel[2][1] - rel[2][0] * rel[1][1]);
}

double inCircleAllowance(const DelaunayFace* face, const Vertex* d) {
    // Starting at 1 keeps the rounding term from shrinking below 1e-13 for points near the origin.
    // With a super corner involved, M = 1000 and the term grows to 1e-13 * 1e12 = 0.1.
    double magnitude = 1.0;
    const Vertex* points[4] = {face->vertices[0], face->vertices[1], face->vertices[2], d};
    for (const Vertex* p : points) {
        magnitude = std::max({magnitude, std::fabs(p->x()), std::fabs(p->y())});
    }
    const double m2 = magnitude * magnitude;
    return orientationTolerance + inCircleRoundingPerM4 * m2 * m2;
}

// The corner of a triangle that is neither a nor b, or null when there is none.
Vertex* cornerOff(const Face* face, const Vertex* a, const Vertex* b) {
    // When a and b are two corners of a triangle with distinct corners, exactly one corner is left
    // to return.
    for (int k = 0; k < face->vertexCount; ++k) {
        Vertex* corner = face->vertices[k];
        if (corner != a && corner != b) return corner;
    }
    return nullptr;
}

std::string vertexName(const Vertex* v) {
    std::ostringstream out;
    // The stream's default precision is six significant digits, so two close vertices can print
    // the same coordinates; the id tells them apart.
    out << "vertex " << v->id << " (" << v->x() << ", " << v->y() << ")";
    return out.str();
}

using Report = ViolationReport;

void checkOuterFace(const DelaunayTriangulation& t, std::vector<std::string>& found) {
    const DelaunayFace* outer = t.outerFace;
    if (outer == nullptr) {
        Report(found) << "no outer face";
        // The remaining checks read through outer, so they cannot run without it.
        return;
    }
    if (!outer->isOuter) Report(found) << "outer face " << outer->id << " is not flagged outer";
    for (int k = 0; k < outer->vertexCount; ++k) {
        if (outer->vertices[k] != nullptr) {
            Report(found) << "outer face " << outer->id << " has a corner";
        }
    }
    // The lookup is by id, so a triangle that shares the outer face's id is reported as well.
    if (t.faceMap.count(outer->id) != 0) Report(found) << "outer face is in faceMap";
}

// Invariant 1, and the tiling of the super-triangle by area.
void checkTriangles(const DelaunayTriangulation& t, std::vector<std::string>& found) {
    // Faces skipped below add nothing to this sum, so one malformed face can also cause the area
    // report at the end.
    double areaSum = 0.0;
    for (const auto& [id, face] : t.faceMap) {
        if (face == nullptr) {
            Report(found) << "faceMap key " << id << " holds null";
            continue;
        }
        if (face->id != id) Report(found) << "faceMap key " << id << " holds face " << face->id;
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
        for (int k = 0; k < 3; ++k) {
            // The pointer is compared as well as the id, which catches a corner that is a
            // different object from the vertex registered under the same id.
            auto entry = t.vertexMap.find(c[k]->id);
            if (entry == t.vertexMap.end() || entry->second != c[k]) {
                Report(found) << "face " << id << ": corner " << vertexName(c[k])
                              << " is not in vertexMap";
            }
        }
        const double area2 = doubleArea(c[0], c[1], c[2]);
        // Written as a negation so that a NaN area is reported too.
        if (!(area2 > 0.0)) {
            Report(found) << "face " << id << " is not counterclockwise: twice its area is "
                          << area2 << ", corners " << vertexName(c[0]) << ", " << vertexName(c[1])
                          << ", " << vertexName(c[2]);
        }
        // The area is added with its sign, so a clockwise triangle lowers the sum.
        areaSum += area2;
    }
    // The allowed difference is 1e-9 * 4,000,000 = 0.004 in doubled area. An empty faceMap sums to
    // 0 and is reported.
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
            Vertex* w = face->vertices[k];
            // The edge opposite w, in the face's own direction: for k = 2 it runs from vertices[0]
            // to vertices[1].
            Vertex* a = face->vertices[(k + 1) % 3];
            Vertex* b = face->vertices[(k + 2) % 3];
            if (w == nullptr || a == nullptr || b == nullptr) continue;
            if (w->incidentFaces.count(face) == 0) {
                Report(found) << "face " << id << " is not in incidentFaces of " << vertexName(w);
            }
            // The neighbour across a-b is stored at the opposite corner w, under this face's id.
            auto entry = w->oppositeFaces.find(id);
            if (entry == w->oppositeFaces.end()) {
                Report(found) << vertexName(w) << " has no oppositeFaces entry for face " << id;
                continue;
            }
            const Face* across = entry->second;
            const bool superEdge = a->isSuper && b->isSuper;
            if (across == t.outerFace) {
                if (!superEdge) {
                    Report(found) << "face " << id << ": the outer face lies across the inner edge "
                                  << a->id << "-" << b->id;
                }
                // The outer face has no corners, so there is no record back and no far corner to
                // test.
                continue;
            }
            // No continue here: the neighbour is wrong for a super edge, but its own records are
            // still examined below.
            if (superEdge) {
                Report(found) << "face " << id << ": super edge " << a->id << "-" << b->id
                              << " does not face the outer face";
            }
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
            // Both edge corners must be present in the neighbour before cornerOff can single out
            // the far one.
            if (across == face || !hasCorner(across, a) || !hasCorner(across, b)) {
                Report(found) << "face " << id << ": face " << across->id << " recorded by "
                              << vertexName(w) << " does not share the edge " << a->id << "-"
                              << b->id;
                continue;
            }
            Vertex* far = cornerOff(across, a, b);
            // The link must hold both ways: far's entry for the neighbour has to lead back to this
            // face.
            auto back = far->oppositeFaces.find(across->id);
            if (back == far->oppositeFaces.end() || back->second != face) {
                Report(found) << "face " << across->id << ": its corner " << vertexName(far)
                              << " does not record face " << id << " back across " << a->id << "-"
                              << b->id;
            }
            // An inner edge is tested from both of its triangles, as the loop reaches each in
            // turn. Four cocircular points give a value near 0, so either diagonal passes.
            const double inCircle = face->inCircleValue(far);
            if (!(inCircle <= inCircleAllowance(face, far))) {
                Report(found) << "face " << id << " is not Delaunay: the far corner "
                              << vertexName(far) << " of face " << across->id
                              << " has in-circle value " << inCircle;
            }
        }
    }
}

// Invariant 3, vertex by vertex.
void checkIncidence(const DelaunayTriangulation& t, std::vector<std::string>& found) {
    // Rebuilt from the triangles alone, so the vertices' own records are compared with something
    // independent of them.
    std::map<const Vertex*, NodeSet<Face*>> expected;
    for (const auto& [id, face] : t.faceMap) {
        if (face == nullptr || face->isOuter) continue;
        for (int k = 0; k < face->vertexCount; ++k) expected[face->vertices[k]].insert(face);
    }
    for (const auto& [id, w] : t.vertexMap) {
        if (w == nullptr || w->id != id) {
            Report(found) << "vertexMap key " << id << " holds another vertex";
            continue;
        }
        // For a vertex that no triangle uses, operator[] makes an empty set, so its records must
        // be empty too.
        const NodeSet<Face*>& faces = expected[w];
        // Compares the members, not just the sizes, so the two counts in the message can be equal.
        if (w->incidentFaces != faces) {
            Report(found) << vertexName(w) << " has " << w->incidentFaces.size()
                          << " incident faces, but is a corner of " << faces.size() << " triangles";
        }
        std::set<std::uint32_t> ids;
        for (const Face* face : faces) ids.insert(face->id);
        std::set<std::uint32_t> keys;
        for (const auto& entry : w->oppositeFaces) keys.insert(entry.first);
        // Catches keys left behind by removed triangles as well as missing ones. The faces stored
        // under the keys are checked in checkAdjacency.
        if (keys != ids) {
            Report(found) << vertexName(w) << " has oppositeFaces keys that are not exactly the ids"
                          << " of its triangles (" << keys.size() << " keys, " << ids.size()
                          << " triangles)";
        }
    }
}

}  // namespace

// The passes run regardless of what earlier ones found, so a single fault in the structure can
// give several lines, in pass order.
std::vector<std::string> triangulationViolations(const DelaunayTriangulation& t) {
    std::vector<std::string> found;
    checkOuterFace(t, found);
    checkTriangles(t, found);
    checkAdjacency(t, found);
    checkIncidence(t, found);
    return found;
}

std::vector<std::string> emptyCircleViolations(const DelaunayTriangulation& t) {
    std::vector<std::string> found;
    for (const auto& [id, face] : t.faceMap) {
        if (face == nullptr || face->isOuter) continue;
        // Tests every vertex against every triangle, so the cost grows with the product of their
        // numbers.
        for (const auto& [vertexId, p] : t.vertexMap) {
            // A corner lies on the circle by definition: its row of differences would be zero, and
            // so would the determinant.
            if (hasCorner(face, p)) continue;
            const long double value = translatedInCircle(face, p);
            if (value > inCircleAllowance(face, p)) {
                Report(found) << vertexName(p) << " lies inside the circumcircle of face " << id
                              << " (in-circle value " << static_cast<double>(value) << ")";
            }
        }
    }
    return found;
}

std::vector<std::string> flatTriangles(const DelaunayTriangulation& t) {
    std::vector<std::string> found;
    for (const auto& [id, face] : t.faceMap) {
        if (face == nullptr || face->isOuter) continue;
        Vertex* const* c = face->vertices;
        const double area2 = doubleArea(c[0], c[1], c[2]);
        // Stricter than the area check in checkTriangles: a sliver with a positive area within the
        // tolerance passes there but is listed here. Clockwise triangles are listed too.
        if (orientationSign(area2) != 1) {
            Report(found) << "face " << id << " is flat: twice its area is " << area2
                          << ", corners " << vertexName(c[0]) << ", " << vertexName(c[1]) << ", "
                          << vertexName(c[2]);
        }
    }
    return found;
}
