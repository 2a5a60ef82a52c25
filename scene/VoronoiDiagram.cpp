#include "scene/VoronoiDiagram.h"

#include "geometry/DelaunayFace.h"
#include "geometry/Vertex.h"

namespace {

// The Voronoi vertex across the edge of `face` opposite `corner`, or null when that edge lies
// on the super-triangle's outline. A triangulation that breaks its adjacency invariants (the
// corner has no entry for the face, or the face found there is not a current triangle) also
// gives null: the diagram then lacks that edge rather than pointing at a stale record.
VoronoiVertex* neighborAcross(const Vertex* corner, std::uint32_t faceId,
                              const std::map<std::uint32_t, VoronoiVertex*>& voronoi) {
    const auto entry = corner->oppositeFaces.find(faceId);
    if (entry == corner->oppositeFaces.end()) return nullptr;
    const Geometry::Face* across = entry->second;
    if (across == nullptr || across->isOuter) return nullptr;
    const auto found = voronoi.find(across->id);
    return found == voronoi.end() ? nullptr : found->second;
}

}  // namespace

void buildVoronoiDiagram(const DelaunayTriangulation& triangulation,
                         std::map<std::uint32_t, VoronoiVertex*>& voronoi) {
    // 1. One record per triangle, in ascending face id, at its circumcentre. Every record exists
    //    before any neighbour is linked, so each link points into this build.
    for (const auto& [faceId, face] : triangulation.faceMap) {
        voronoi[faceId] = new VoronoiVertex(face->centerX, face->centerY);
    }
    // 2. Link neighbour i to the record of the face across the edge opposite corner i, read from
    //    that corner's oppositeFaces under this face's id.
    for (const auto& [faceId, face] : triangulation.faceMap) {
        VoronoiVertex* record = voronoi[faceId];
        for (int i = 0; i < VoronoiVertex::neighborCount; ++i) {
            record->neighbors[i] = neighborAcross(face->vertices[i], faceId, voronoi);
        }
    }
}

void releaseVoronoiDiagram(std::map<std::uint32_t, VoronoiVertex*>& voronoi) {
    for (auto& entry : voronoi) delete entry.second;
    voronoi.clear();
}
