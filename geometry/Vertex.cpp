#include "geometry/Vertex.h"

#include <algorithm>
#include <cstddef>

#include "geometry/DelaunayFace.h"
#include "geometry/Face.h"

using Geometry::Face;

std::uint32_t nextVertexId = 0;

Vertex::Vertex(double* coords, int coordCount) : Vertex(coords, coordCount, heapNodes()) {}

Vertex::Vertex(double* coords, int coordCount, NodeSource* nodes)
    : id(ownId),
      isSuper(false),
      coords(coords),
      incidentFaces(NodeAllocator<Geometry::Face*>(nodes)),
      coordCount(coordCount),
      ownId(nextVertexId++) {}

Vertex::Vertex(double* coords, int coordCount, std::uint32_t& idSlot)
    : id(idSlot), isSuper(false), coords(coords), coordCount(coordCount) {
    id = nextVertexId++;
}

Vertex::~Vertex() { delete[] coords; }

Vertex* Vertex::oppositeVertex(const Geometry::DelaunayFace* face) const {
    const Geometry::Face* across = oppositeFaces.at(face->id);
    if (across->isOuter) return nullptr;
    // The neighbour shares the edge's two corners with face; its third corner lies beyond that
    // edge. Told by identity, not by containment: a triangle flat within the tolerance
    // contains the far corner too when that lies near its line.
    Vertex* far = nullptr;
    int shared = 0;
    for (int k = 0; k < across->vertexCount; ++k) {
        Vertex* corner = across->vertices[k];
        if (Geometry::hasCorner(face, corner)) {
            ++shared;
        } else {
            far = corner;
        }
    }
    return shared == 2 ? far : nullptr;
}

Geometry::Face** Vertex::orderIncidentFaces() const {
    // Consecutive faces share the edge from this vertex to the corner w that follows it in the
    // earlier face: clockwise around the vertex seen from outside a hull whose faces run
    // counterclockwise. On a closed hull the walk meets every incident face once. On an open
    // ring (an edge at this vertex with one face) the walk finds no unplaced successor at the
    // open end; it then starts again from the first unplaced face in set order, so the result
    // still holds every incident face exactly once and the walk ends after m steps.
    const std::size_t m = incidentFaces.size();
    Face** result = new Face*[m];
    if (m == 0) return result;
    // The ring is short (the vertex's degree): the faces placed so far, result[0..i-1], are
    // searched linearly.
    std::size_t placedCount = 0;
    const auto isPlaced = [result, &placedCount](const Face* f) {
        return std::find(result, result + placedCount, f) != result + placedCount;
    };
    // The walk starts at the face with the lowest id, so that the ring, and the envelope face
    // made from it, start where the numbering says rather than where the records lie.
    result[0] = *std::min_element(incidentFaces.begin(), incidentFaces.end(),
                                  [](const Face* a, const Face* b) { return a->id < b->id; });
    placedCount = 1;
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
            if (candidate->id == g->id || isPlaced(candidate)) continue;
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
                if (!isPlaced(candidate)) {
                    next = candidate;
                    break;
                }
            }
        }
        result[i] = next;
        placedCount = i + 1;
    }
    return result;
}
