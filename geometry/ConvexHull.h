#pragma once

#include <cstdint>
#include <map>

#include "geometry/HullFace.h"
#include "geometry/Vertex.h"

// The incremental 3-D convex hull of the lifted points. Owns its vertices and faces.
class ConvexHull {
  public:
    std::map<std::uint32_t, Geometry::HullFace*> faceMap;  // ascending id = creation order
    std::map<std::uint32_t, Vertex*> vertexMap;
    bool valid = false;  // faces exist: set by the fourth insertion, cleared by clear()
    // The vertices so far lie in one plane within the tolerance. The four faces built at the
    // fourth vertex then stand in for the hull (their normals may point to either side) until
    // a vertex off that plane arrives and the hull is built afresh around it.
    bool flat = false;

    ConvexHull() = default;
    ~ConvexHull();
    ConvexHull(const ConvexHull&) = delete;
    ConvexHull& operator=(const ConvexHull&) = delete;

    // Mean of the coordinates of all vertices: a new array of three doubles (delete[]).
    double* centroid() const;

    // Adds the lifted vertex p, which the hull then owns.
    void insert(Vertex* p);

    // Back to the freshly constructed state: releases every face and vertex, valid false.
    void clear();

  private:
    // The four faces on the vertices of vertexMap (exactly four), p the one added last.
    void buildTetrahedron(Vertex* p);
    // Replaces the faces that p (already in vertexMap) sees by a fan over their horizon.
    void addToFaces(Vertex* p);
    // Called while flat: builds the hull afresh from the first solid tetrahedron that p
    // closes, or only keeps p when it lies in the plane too.
    void rebuildAroundNewApex(Vertex* p);
    // Deletes every face and takes it out of its corners' incident sets.
    void releaseFaces();
};
