#include "geometry/hull/HullRing.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "geometry/hull/HullFace.h"

using Geometry::Face;
using Geometry::HullFace;

Face* lowestIdFace(const Vertex* v) {
    Face* lowest = nullptr;
    for (Face* f : v->incidentFaces) {
        if (!lowest || f->id < lowest->id) lowest = f;
    }
    return lowest;
}

namespace {

// The slot of v among f's corners, or -1 when v is none of them.
int slotOf(const HullFace* f, const Vertex* v) {
    for (int slot = 0; slot < f->vertexCount; ++slot) {
        if (f->vertices[slot] == v) return slot;
    }
    return -1;
}

// The ring by links alone, from any incident face: true when the links from that face lead,
// through faces that all have v as a corner, back to it in exactly as many steps as v has
// incident faces. Deterministic links that return to the start first at step m pass m distinct
// faces; with v's incident set holding exactly the faces v is a corner of (as a hull's does),
// those are its incident faces, and the ring is then turned to start at the lowest id, where
// the walk from the lowest-id face would have started. Otherwise `ring` holds no meaning.
bool closedRingByLinks(const Vertex* v, std::size_t m, std::vector<const HullFace*>& ring) {
    const auto* start = static_cast<const HullFace*>(*v->incidentFaces.begin());
    int slot = slotOf(start, v);
    const HullFace* face = start;
    std::size_t lowest = 0;
    for (std::size_t i = 0; i < m; ++i) {
        if (slot < 0 || slot >= 3) return false;
        ring.push_back(face);
        if (face->id < ring[lowest]->id) lowest = i;
        face = face->neighbors[slot];
        if (!face || (face == start) != (i + 1 == m)) return false;
        slot = slotOf(face, v);
    }
    std::rotate(ring.begin(), ring.begin() + static_cast<std::ptrdiff_t>(lowest), ring.end());
    return true;
}

}  // namespace

void ringInto(const Vertex* v, std::vector<const HullFace*>& ring) {
    ring.clear();
    if (v->incidentFaces.empty()) return;
    if (closedRingByLinks(v, v->incidentFaces.size(), ring)) return;
    // Links that do not close: the walk from the lowest-id face, checked face by face.
    ring.clear();
    const std::size_t m = v->incidentFaces.size();
    if (m == 0) return;
    ring.push_back(static_cast<const HullFace*>(lowestIdFace(v)));
    for (std::size_t i = 1; i < m; ++i) {
        const HullFace* before = ring[i - 1];
        // The corner slot of v (the first, as orderIncidentFaces finds it): the edge from v to
        // the corner after it is the edge of that slot.
        int slot = 0;
        while (slot < before->vertexCount && before->vertices[slot] != v) ++slot;
        const HullFace* next = slot < 3 ? before->neighbors[slot] : nullptr;
        const bool closes = next &&
                            std::find(next->vertices, next->vertices + next->vertexCount, v) !=
                                next->vertices + next->vertexCount &&
                            std::find(ring.begin(), ring.end(), next) == ring.end();
        if (!closes) {
            Face** walked = v->orderIncidentFaces();
            ring.clear();
            for (std::size_t k = 0; k < m; ++k)
                ring.push_back(static_cast<const HullFace*>(walked[k]));
            delete[] walked;
            return;
        }
        ring.push_back(next);
    }
}

Face** orderedRing(const Vertex* v) {
    std::vector<const HullFace*> ring;
    ring.reserve(v->incidentFaces.size());
    ringInto(v, ring);
    Face** result = new Face*[ring.size()];
    for (std::size_t i = 0; i < ring.size(); ++i) result[i] = const_cast<HullFace*>(ring[i]);
    return result;
}

// Defined with the ring walk by links, whose fallback it is.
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
