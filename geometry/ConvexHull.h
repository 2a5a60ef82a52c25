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
};
