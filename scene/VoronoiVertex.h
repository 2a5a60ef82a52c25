#pragma once

#include <cstdint>

#include "geometry/kernel/IdMap.h"

// One vertex of the Voronoi diagram: the circumcentre of one triangulation face, linked to the
// vertices of the faces across its three edges.
struct VoronoiVertex {
    // One neighbour per edge of the triangle.
    static constexpr int neighborCount = 3;

    // Copy of the face's circumcentre (x, y), owned.
    double* center;
    // Entry i: the vertex of the face across the edge opposite corner i of this vertex's face;
    // null across a super-triangle edge. The array is owned, the vertices are not.
    VoronoiVertex** neighbors;

    VoronoiVertex(double x, double y);
    VoronoiVertex(const VoronoiVertex&) = delete;
    VoronoiVertex& operator=(const VoronoiVertex&) = delete;

  private:
    // The two owned arrays live inside the record, so that a record is one allocation; center
    // and neighbors always point here.
    double centerStorage[2];
    VoronoiVertex* neighborStorage[neighborCount];
};

// A Voronoi diagram: one record per triangulation face, keyed by the face's id.
using VoronoiMap = IdMap<VoronoiVertex*>;
