#pragma once

#include <cstdint>
#include <map>

#include "geometry/DelaunayTriangulation.h"
#include "scene/VoronoiVertex.h"

// The Voronoi diagram as the dual of the triangulation: one VoronoiVertex per face of
// triangulation.faceMap, entered under the face's id, at the face's circumcentre; neighbour i
// is the vertex of the face across the edge opposite corner i, null across the super-triangle's
// outline. Fills `voronoi`, which the caller has emptied (releaseVoronoiDiagram). The records
// hold no link back to the triangulation, so they stay valid after it changes or goes away.
// This is the whole rebuild; VoronoiDiagram::update reaches the same content by touching only
// what an insertion changed.
void buildVoronoiDiagram(const DelaunayTriangulation& triangulation,
                         std::map<std::uint32_t, VoronoiVertex*>& voronoi);

// Deletes every record of the map and empties it.
void releaseVoronoiDiagram(std::map<std::uint32_t, VoronoiVertex*>& voronoi);

// Keeps a diagram in step with a triangulation that only grows by insertions. It remembers the
// first face id that the last build did not see: since face ids only grow, the faces a later
// insertion created are exactly those of faceMap from that id on, and every other change is the
// removal of faces the diagram still holds.
class VoronoiDiagram {
  public:
    // The whole rebuild, after which updates may follow.
    void rebuild(const DelaunayTriangulation& triangulation,
                 std::map<std::uint32_t, VoronoiVertex*>& voronoi);

    // Brings `voronoi`, built (or updated) by this object from the same triangulation object,
    // up to date with it: the content equals that of a whole rebuild. Falls back to one when
    // the change is not the kind an insertion makes.
    void update(const DelaunayTriangulation& triangulation,
                std::map<std::uint32_t, VoronoiVertex*>& voronoi);

    // The diagram was emptied or rebuilt elsewhere, or the triangulation replaced: the next
    // update rebuilds.
    void forget() { current = nullptr; }

  private:
    const DelaunayTriangulation* current = nullptr;  // the triangulation the diagram matches
    std::uint32_t firstUnseenFaceId = 0;
};
