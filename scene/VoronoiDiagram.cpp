#include "scene/VoronoiDiagram.h"

#include "geometry/kernel/Face.h"
#include "geometry/kernel/Vertex.h"
#include "geometry/triangulation/DelaunayFace.h"

void buildVoronoiDiagram(const DelaunayTriangulation& triangulation, VoronoiMap& voronoi) {
    // 1. One record per triangle, in ascending face id, at its circumcentre. Every record exists
    //    before any neighbour is linked, so each link points into this build.
    for (const auto& [faceId, face] : triangulation.faceMap) {
        voronoi.emplace(faceId, new VoronoiVertex(face->centerX, face->centerY));
    }
    // 2. Link neighbour i to the record of the face across the edge opposite corner i, read from
    //    that corner's oppositeFaces under this face's id; null across the super-triangle's
    //    outline. A triangulation that breaks its adjacency invariants (the corner has no entry
    //    for the face, or the face found there is not a current triangle) also gives null: the
    //    diagram then lacks that edge rather than pointing at a stale record.
    //    Both maps ascend by face id, so the record of each face is the next entry of `voronoi`
    //    (looked up instead where the caller left other records in it).
    auto record = voronoi.begin();
    for (const auto& [faceId, face] : triangulation.faceMap) {
        if (record->first != faceId) record = voronoi.find(faceId);
        linkVoronoiNeighbors(face, record->second, voronoi);
        ++record;
    }
}

const Geometry::Face* faceAcross(const Geometry::Face* face, int i) {
    const Vertex* corner = face->vertices[i];
    if (corner == nullptr) return nullptr;
    const auto entry = corner->oppositeFaces.find(face->id);
    if (entry == corner->oppositeFaces.end()) return nullptr;
    const Geometry::Face* across = entry->second;
    return across == nullptr || across->isOuter ? nullptr : across;
}

void linkVoronoiNeighbors(const Geometry::DelaunayFace* face, VoronoiVertex* record,
                          const VoronoiMap& voronoi) {
    for (int i = 0; i < VoronoiVertex::neighborCount; ++i) {
        record->neighbors[i] = nullptr;
        const Geometry::Face* across = faceAcross(face, i);
        if (across == nullptr) continue;
        const auto found = voronoi.find(across->id);
        if (found != voronoi.end()) record->neighbors[i] = found->second;
    }
}

void releaseVoronoiDiagram(VoronoiMap& voronoi) {
    for (auto& entry : voronoi) delete entry.second;
    voronoi.clear();
}
