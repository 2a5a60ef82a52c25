#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "geometry/DelaunayFace.h"
#include "geometry/Vertex.h"

// The incremental Delaunay triangulation of the plane points, inside a fixed super-triangle
// whose corners lie far outside the input square. Owns its vertices and faces.
class DelaunayTriangulation {
  public:
    // Every current triangle, super-triangle triangles included, never the outer face.
    std::map<std::uint32_t, Geometry::DelaunayFace*> faceMap;
    // The three super corners and every inserted point.
    std::map<std::uint32_t, Vertex*> vertexMap;
    // What lies beyond each edge of the super-triangle; owned, never in faceMap.
    Geometry::DelaunayFace* outerFace = nullptr;
    // Faces that left faceMap while a neighbour's oppositeFaces entry could not be moved off
    // them (its far corner was not found geometrically, which needs a degenerate neighbour).
    // Kept alive so that entry never dangles; released with the triangulation.
    std::vector<Geometry::DelaunayFace*> retiredFaces;
    // The corners, in their stored order, of the triangle the last successful insert split
    // (all null before the first). The scene hands them to the hull, whose lower face over
    // that triangle the new lifted point sees.
    Vertex* lastSplitCorners[3] = {nullptr, nullptr, nullptr};

    // Builds the outer face, the super corners and the super-triangle face, in that order.
    DelaunayTriangulation();
    ~DelaunayTriangulation();
    DelaunayTriangulation(const DelaunayTriangulation&) = delete;
    DelaunayTriangulation& operator=(const DelaunayTriangulation&) = delete;

    // Splits the oldest triangle containing v, legalizes the three new outer edges, then
    // legalizes any edge at v whose far corner still lies inside (possible only beside thin
    // triangles that are Delaunay just within the tolerance). The triangulation then owns v.
    // Returns false, changing nothing and leaving v with the caller, when no triangle contains v.
    bool insert(Vertex* v);

    // Tests the edge of `face` opposite v and flips it when the far corner of the neighbour
    // lies inside the circumcircle (or `face` is flat); recurses on the two new edges.
    void legalize(Vertex* v, Geometry::DelaunayFace* face);

  private:
    // A face that has left faceMap: released when nothing refers to it any more, otherwise
    // kept in retiredFaces.
    void retire(Geometry::DelaunayFace* face, bool unreferenced);
};
