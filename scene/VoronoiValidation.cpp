/*
 * Compares a Voronoi map with a triangulation and gathers a line of text for each disagreement,
 * changing neither. Records are first matched one to one with faces; links and centres are
 * examined only if that succeeds, because the later steps look records up by face id and
 * dereference them without a null test. For the links, a table from corner-id pairs to the faces
 * holding them tells which face lies across an edge.
 */
#include "scene/VoronoiValidation.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "geometry/kernel/Vertex.h"
#include "geometry/kernel/ViolationReport.h"
#include "geometry/triangulation/DelaunayFace.h"

namespace {

// Relative agreement asked of a centre's distances to the three corners: far above the rounding
// of the bisector construction for the triangles of a seeded test, far below any wrong centre.
constexpr double equidistanceTolerance = 1e-6;

using EdgeKey = std::pair<std::uint32_t, std::uint32_t>;  // corner ids, smaller first

EdgeKey edgeKey(const Vertex* a, const Vertex* b) {
    // Two triangles may run along a shared edge in opposite directions; ordering by id gives both
    // the same key, so corners 7 and 4 yield {4, 7} either way.
    return a->id < b->id ? EdgeKey{a->id, b->id} : EdgeKey{b->id, a->id};
}

// The edge of a triangle opposite corner i.
EdgeKey edgeOpposite(const Geometry::DelaunayFace* face, int i) {
    // The modulo wraps round the corners: i = 2 gives corners 0 and 1.
    return edgeKey(face->vertices[(i + 1) % 3], face->vertices[(i + 2) % 3]);
}

using Report = ViolationReport;

bool hasNeighbor(const VoronoiVertex* record, const VoronoiVertex* neighbor) {
    // A null argument would match an empty slot, so the caller tests for null first.
    for (int i = 0; i < VoronoiVertex::neighborCount; ++i) {
        if (record->neighbors[i] == neighbor) return true;
    }
    return false;
}

}  // namespace

std::vector<std::string> voronoiViolations(const VoronoiMap& voronoi,
                                           const DelaunayTriangulation& triangulation) {
    std::vector<std::string> found;
    const auto& faces = triangulation.faceMap;

    // 1. One distinct record per face, and nothing else.
    if (voronoi.size() != faces.size()) {
        Report(found) << voronoi.size() << " records for " << faces.size() << " faces";
    }
    std::set<const VoronoiVertex*> records;
    for (const auto& [faceId, record] : voronoi) {
        if (faces.count(faceId) == 0) Report(found) << "record under " << faceId << ", no face";
        // A null is caught before the insert; the insert fails for a record already seen under
        // another id.
        if (record == nullptr || !records.insert(record).second) {
            Report(found) << "record under " << faceId << " is null or shared";
        }
    }
    // Past this point the sizes agree and each record's key is a face id, so both maps have the
    // same keys and looking up a face's record cannot throw.
    if (!found.empty()) return found;

    // 2. Which faces hold each edge, from the corners alone.
    std::map<EdgeKey, std::vector<const Geometry::DelaunayFace*>> facesOfEdge;
    for (const auto& entry : faces) {
        for (int i = 0; i < 3; ++i)
            facesOfEdge[edgeOpposite(entry.second, i)].push_back(entry.second);
    }

    for (const auto& [faceId, face] : faces) {
        const VoronoiVertex* record = voronoi.at(faceId);
        // 3. Neighbour i against the face across the edge opposite corner i.
        for (int i = 0; i < VoronoiVertex::neighborCount; ++i) {
            const auto& sharing = facesOfEdge.at(edgeOpposite(face, i));
            const Vertex* a = face->vertices[(i + 1) % 3];
            const Vertex* b = face->vertices[(i + 2) % 3];
            const VoronoiVertex* neighbor = record->neighbors[i];
            // With a single holder there is no face to compare with: an edge between two super
            // corners requires a null link, and any other edge is itself the violation.
            if (sharing.size() == 1) {
                if (!(a->isSuper && b->isSuper)) {
                    Report(found) << "face " << faceId << ": edge " << a->id << "-" << b->id
                                  << " has one face but is not a super-triangle edge";
                } else if (neighbor != nullptr) {
                    Report(found) << "face " << faceId << ": neighbour " << i
                                  << " across the outline is not null";
                }
                continue;
            }
            // The list includes this face, so only three or more holders get here, and each of
            // them reports the edge.
            if (sharing.size() != 2) {
                Report(found) << "face " << faceId << ": edge " << a->id << "-" << b->id << " in "
                              << sharing.size() << " faces";
                continue;
            }
            const Geometry::DelaunayFace* across = sharing[0] == face ? sharing[1] : sharing[0];
            // A wrong link still goes on to the mutual test, so one slot can give two lines; a
            // null one gives only this line.
            if (neighbor != voronoi.at(across->id)) {
                Report(found) << "face " << faceId << ": neighbour " << i
                              << " is not the record of face " << across->id;
            }
            // 4. Mutual adjacency.
            if (neighbor != nullptr && !hasNeighbor(neighbor, record)) {
                Report(found) << "face " << faceId << ": neighbour " << i << " does not link back";
            }
        }

        // 5. The centre: finite, the face's circumcentre, equidistant from the corners.
        const double cx = record->center[0];
        const double cy = record->center[1];
        if (!std::isfinite(cx) || !std::isfinite(cy)) {
            Report(found) << "face " << faceId << ": centre (" << cx << ", " << cy
                          << ") is not finite";
            // Infinite or NaN distances could make the spread below NaN, which compares false and
            // would pass unnoticed.
            continue;
        }
        // Compared exactly, so even a last-bit difference is reported.
        if (cx != face->centerX || cy != face->centerY) {
            Report(found) << "face " << faceId << ": centre (" << cx << ", " << cy
                          << ") differs from the circumcentre (" << face->centerX << ", "
                          << face->centerY << ")";
        }
        double distances[3];
        for (int k = 0; k < 3; ++k) {
            distances[k] = std::hypot(face->vertices[k]->x() - cx, face->vertices[k]->y() - cy);
        }
        const double largest = std::max({distances[0], distances[1], distances[2]});
        const double smallest = std::min({distances[0], distances[1], distances[2]});
        // The allowance is relative above distance 1 and fixed below it: corners 1000 away may
        // differ by 0.001, corners 0.01 away by 0.000001.
        if (largest - smallest > equidistanceTolerance * std::max(1.0, largest)) {
            Report(found) << "face " << faceId << ": centre (" << cx << ", " << cy
                          << ") is not equidistant from the corners (" << smallest << " to "
                          << largest << ")";
        }
    }
    return found;
}
