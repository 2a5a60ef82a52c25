#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "geometry/triangulation/DelaunayFace.h"

struct Vertex;

// Finds the triangle that locateByScan (the reference, in DelaunayTriangulation.h) would find,
// without testing every triangle: it walks to the point through the triangles' adjacency.
//
// 1. Start at a triangle of a placed vertex near p: a grid over the placed points keeps the
//    newest vertex of each cell (the vertices of a triangulation never leave it).
// 2. Walk: from a triangle with an edge that has p strictly to its right, step across that
//    edge. In a Delaunay triangulation such a walk never comes back to a triangle, so it ends
//    at a triangle that contains p, exactly.
// 3. The scan names the oldest triangle containing p: p inside one triangle has only that one;
//    p on an edge lies in the triangles on both sides; p at a vertex in every triangle of it.
//    The lowest id among those is the answer.
//
// Where the answer cannot be proven the locator gives null and the triangulation scans: a point
// with a non-finite coordinate, a walk that leaves through the super-triangle's edges (p outside
// it), runs longer than there are triangles or meets a missing adjacency record, and a faceMap
// that is not what the triangulation last reported (changed other than through insert).
class PointLocator {
  public:
    // The triangle that locateByScan(faceMap, p) returns, or null where the walk cannot prove
    // it (the caller then scans).
    Geometry::DelaunayFace* locate(const DelaunayFaceMap& faceMap, const Vertex* p);

    // From the triangulation, after each change: v is a new vertex (or null for none), and
    // faceMap is what it holds now.
    void changed(const DelaunayFaceMap& faceMap, Vertex* v);

    // Queries answered by the scan since construction, for tests and benchmarks.
    std::size_t scanFallbacks() const { return fallbackCount; }
    // Times the grid was made again as the points grew, for tests.
    std::size_t regrids() const { return regridCount; }

  private:
    // The walk of step 2 from `start`: the triangle reached, or null.
    Geometry::DelaunayFace* walk(Geometry::DelaunayFace* start, const Vertex* p,
                                 std::size_t faceTotal) const;
    // Step 3 from a triangle that contains p.
    static Geometry::DelaunayFace* oldestContaining(Geometry::DelaunayFace* found, const Vertex* p);
    // A triangle to start from, or null when there is no placed vertex to start at.
    Geometry::DelaunayFace* startNear(const Vertex* p) const;

    std::size_t cellOf(double x, double y) const;
    void place(Vertex* v);
    void regrid();

    // The grid: gridSide x gridSide square cells of side 1 / inverseCellSide from
    // (originX, originY), each holding the newest vertex placed in it (or null).
    double originX = -1.0;
    double originY = -1.0;
    double inverseCellSide = 0.5;
    int gridSide = 1;
    std::vector<Vertex*> cells = std::vector<Vertex*>(1, nullptr);
    std::vector<Vertex*> placed;  // every vertex reported, in order
    Vertex* newest = nullptr;
    std::size_t regridAtCount = 0;

    // What the triangulation last reported faceMap to hold.
    std::size_t faceCount = 0;
    std::uint32_t newestFaceId = 0;

    std::size_t fallbackCount = 0;
    std::size_t regridCount = 0;
};
