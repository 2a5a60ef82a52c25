#pragma once

#include <cstdint>

// One vertex of the Voronoi diagram: the circumcentre of one triangulation face, linked to the
// vertices of the faces across its three edges.
struct VoronoiVertex {
    // One neighbour per edge of the triangle.
    static constexpr int neighborCount = 3;

    // Copy of the face's circumcentre (x, y), owned.
    double* center = nullptr;
    // Entry i: the vertex of the face across the edge opposite corner i of this vertex's face;
    // null across a super-triangle edge. The array is owned, the vertices are not.
    VoronoiVertex** neighbors = nullptr;
    // Id of the triangulation face this vertex was made for (its key in the scene's map). Only
    // the diagram's updates read it, to find the entries of faces that have gone.
    std::uint32_t faceId = 0;

    VoronoiVertex(double x, double y);
    ~VoronoiVertex();
    VoronoiVertex(const VoronoiVertex&) = delete;
    VoronoiVertex& operator=(const VoronoiVertex&) = delete;
};
