#pragma once

#include <cstdint>

#include "geometry/kernel/SortedArray.h"

namespace Geometry {
class Face;
class DelaunayFace;
}  // namespace Geometry

// Process-wide vertex numbering: every vertex of every kind takes the current value as its id,
// then the counter grows by one. Never reset, so ids are never reused and maps keyed by id
// iterate in creation order.
extern std::uint32_t nextVertexId;

// One point of the plane (2 coordinates) or of space (3: a lifted point or an envelope corner).
// Adjacency of the triangulation and of the hull lives here rather than in the faces.
struct Vertex {
    std::uint32_t id;
    bool isSuper;  // a corner of the triangulation's super-triangle
    double* coords;
    // Faces that have this vertex as a corner, ordered by address.
    SortedSet<Geometry::Face*> incidentFaces;
    // Triangulation only: for each incident triangle (by id), the face across the edge
    // opposite this vertex; the triangulation's outer face beyond the super-triangle.
    SortedMap<std::uint32_t, Geometry::Face*> oppositeFaces;
    int coordCount;  // 2 for a plane vertex, 3 in space
    // An envelope corner computed as a dual point: how far in x and y the exact dual point may
    // lie from coords, by the rounding of its computation. 0 for every other vertex.
    double placeTolerance = 0.0;

    // Takes the next id and keeps the coordinate array, which it releases.
    Vertex(double* coords, int coordCount);
    ~Vertex();
    Vertex(const Vertex&) = delete;
    Vertex& operator=(const Vertex&) = delete;

    double x() const { return coords[0]; }
    double y() const { return coords[1]; }
    // A plane vertex lies at height 0.
    double z() const { return coordCount > 2 ? coords[2] : 0.0; }

    // Called on a corner of the triangle `face`: the corner of the triangle across the edge
    // opposite this vertex that is not on that edge, or null across a super-triangle edge.
    Vertex* oppositeVertex(const Geometry::DelaunayFace* face) const;

    // Called on a hull vertex: its incident faces in rotational order, consecutive faces sharing
    // an edge at this vertex (clockwise seen from outside the hull). A new array with one entry
    // per incident face, released by the caller with delete[].
    Geometry::Face** orderIncidentFaces() const;
};
