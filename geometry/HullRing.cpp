#include "geometry/HullRing.h"

#include <algorithm>
#include <cstddef>

#include "geometry/HullFace.h"

using Geometry::Face;
using Geometry::HullFace;

Face* lowestIdFace(const Vertex* v) {
    Face* lowest = nullptr;
    for (Face* f : v->incidentFaces) {
        if (!lowest || f->id < lowest->id) lowest = f;
    }
    return lowest;
}

Face** orderedRing(const Vertex* v) {
    const std::size_t m = v->incidentFaces.size();
    Face** ring = new Face*[m];
    if (m == 0) return ring;
    ring[0] = lowestIdFace(v);
    for (std::size_t i = 1; i < m; ++i) {
        const auto* before = static_cast<const HullFace*>(ring[i - 1]);
        // The corner slot of v (the first, as orderIncidentFaces finds it): the edge from v to
        // the corner after it is the edge of that slot.
        int slot = 0;
        while (slot < before->vertexCount && before->vertices[slot] != v) ++slot;
        HullFace* next = slot < 3 ? before->neighbors[slot] : nullptr;
        const bool closes = next &&
                            std::find(next->vertices, next->vertices + next->vertexCount, v) !=
                                next->vertices + next->vertexCount &&
                            std::find(ring, ring + i, next) == ring + i;
        if (!closes) {
            delete[] ring;
            return v->orderIncidentFaces();
        }
        ring[i] = next;
    }
    return ring;
}
