#pragma once

#include <string>
#include <vector>

#include "geometry/triangulation/DelaunayTriangulation.h"

// Validators of a DelaunayTriangulation between insertions, for tests, benchmarks and debugging.
// Each only reads the store and returns one line per broken rule, naming the face and vertex ids
// involved; an empty list means the rules hold.

// The store's invariants:
//   1. every triangle of faceMap has three distinct corners of vertexMap, running
//      counterclockwise by the exact sign from the corner first in the plane, and the areas
//      sum to the super-triangle's (so, with 2 and 3, the triangles tile it);
//   2. for every triangle F and corner w, w's oppositeFaces entry for F is the outer face
//      exactly when the edge opposite w joins two super corners, and otherwise a triangle of
//      faceMap that has that edge and whose own corner off the edge records F back;
//   3. every vertex's incidentFaces are exactly the triangles having it as a corner, and its
//      oppositeFaces keys exactly their ids;
//   4. across every inner edge the far corner lies outside the triangle's circle (inCircleSign,
//      ties broken by its rule).
// The outer face is flagged outer, has null corners and is never in faceMap.
std::vector<std::string> triangulationViolations(const DelaunayTriangulation& triangulation);

// Brute force, independent of the adjacency records: no vertex of vertexMap (placed or super)
// lies inside the circumcircle of a triangle it is not a corner of (inCircleSign, ties broken
// by its rule, so that the triangulation is the one Delaunay triangulation of its vertices).
std::vector<std::string> emptyCircleViolations(const DelaunayTriangulation& triangulation);

// Triangles whose corners are collinear or turn clockwise, by the exact sign.
std::vector<std::string> flatTriangles(const DelaunayTriangulation& triangulation);
