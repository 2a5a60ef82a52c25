#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "geometry/kernel/Vertex.h"
#include "geometry/triangulation/DelaunayFace.h"

class PointLocator;

// The reference location: the first triangle of faceMap, in ascending id (oldest first), whose
// DelaunayFace::contains accepts p, or null when none does. Containment is exact, so a point
// lies in one triangle, or exactly on an edge and then in the two beside it: the older one
// (lower id) is the one split.
Geometry::DelaunayFace* locateByScan(const DelaunayFaceMap& faceMap, const Vertex* p);

// How an insertion finds the triangle to split. Both give the same triangle.
enum class PointLocation {
    indexed,  // through a PointLocator, which walks from a placed vertex near the point
    scan,     // every triangle in ascending id until one contains the point: the reference
};

// The incremental Delaunay triangulation of the plane points, inside a fixed super-triangle
// whose corners lie far outside the input square. Owns its vertices and faces.
class DelaunayTriangulation {
  public:
    // Every current triangle, super-triangle triangles included, never the outer face.
    DelaunayFaceMap faceMap;
    // The three super corners and every inserted point.
    std::map<std::uint32_t, Vertex*> vertexMap;
    // What lies beyond each edge of the super-triangle; owned, never in faceMap.
    Geometry::DelaunayFace* outerFace = nullptr;
    // The corners, in their stored order, of the triangle the last successful insert split
    // (all null before the first). The scene hands them to the hull, whose lower face over
    // that triangle the new lifted point sees.
    Vertex* lastSplitCorners[3] = {nullptr, nullptr, nullptr};

    // Builds the outer face, the super corners and the super-triangle face, in that order.
    explicit DelaunayTriangulation(PointLocation location = PointLocation::indexed);
    ~DelaunayTriangulation();
    DelaunayTriangulation(const DelaunayTriangulation&) = delete;
    DelaunayTriangulation& operator=(const DelaunayTriangulation&) = delete;

    // Splits the oldest triangle containing v and legalizes the three new outer edges; the
    // triangulation then owns v. Returns false, changing nothing and leaving v with the caller,
    // when no triangle contains v or v stands where a vertex already is.
    bool insert(Vertex* v);

    // Tests the edge of `face` opposite v and flips it when the far corner of the neighbour
    // lies inside the circumcircle (inCircleSign, ties broken by its rule) or `face` has no
    // area; recurses on the two new edges.
    void legalize(Vertex* v, Geometry::DelaunayFace* face);

    // The triangle insert(p) would split: the oldest triangle of faceMap that contains p, or
    // null when none does. Changes nothing in the triangulation.
    Geometry::DelaunayFace* locate(const Vertex* p);

    // The ids of the triangles the last insert took out of faceMap, in the order it took them
    // (triangles it made and flipped away again among them); empty after a refused insert.
    const std::vector<std::uint32_t>& lastRemovedFaceIds() const { return removedFaceIds; }

    // The locator in use, or null when this triangulation locates by the scan.
    const PointLocator* pointLocator() const { return locator.get(); }

  private:
    // The only places where triangles enter and leave faceMap.
    void enterFace(Geometry::DelaunayFace* face);
    void removeFace(Geometry::DelaunayFace* face);

    // Parts of insert.
    void split(Geometry::DelaunayFace* container, Vertex* v, Geometry::DelaunayFace* pieces[3]);
    void repointAroundNewVertex(Vertex* v);

    // The flip of legalize: replaces face (at v) and its neighbour (at farCorner) across the
    // edge shared0-shared1 by the two triangles on the edge v-farCorner, which it returns.
    void flip(Vertex* v, Geometry::DelaunayFace* face, Geometry::DelaunayFace* neighbour,
              Vertex* shared0, Vertex* shared1, Vertex* farCorner,
              Geometry::DelaunayFace* flipped[2]);

    std::unique_ptr<PointLocator> locator;  // null: locate by the scan
    std::vector<std::uint32_t> removedFaceIds;
};
