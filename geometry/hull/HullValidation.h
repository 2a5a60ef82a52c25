#pragma once

#include <string>
#include <vector>

#include "geometry/hull/ConvexHull.h"

// Validators of a ConvexHull between insertions, for tests, benchmarks and debugging. Each only
// reads the hull and returns one line per broken rule, naming the face and vertex ids involved;
// an empty list means the rules hold.

// The hull is the closed convex hull of the points in its vertexMap:
//   1. valid and not flat, with 2k - 4 faces for k vertices;
//   2. every face has three distinct corners from vertexMap and the normal (k1 - k0) x (k2 - k0)
//      to a relative 1e-9;
//   3. every edge lies in exactly two faces, which run along it in opposite directions;
//   4. each vertex's incidentFaces is exactly the set of faces that have it as a corner, and is
//      not empty (every vertex is on the hull);
//   5. every vertex lies on or behind every face's plane by the hull's exact side test, and some
//      vertex strictly behind it (the face turns outwards); and by the computed normal within a
//      relative 1e-9 of the face's normal and the size of the coordinates;
//   6. the neighbour links hold (neighborLinkViolations).
std::vector<std::string> hullViolations(const ConvexHull& hull);

// The neighbour links (HullFace::neighbors): every face of faceMap has three, each to another
// face of faceMap that has the same edge and links back through it; on a hull that is not flat
// the neighbour runs along the edge the other way. Holds on a flat hull too.
std::vector<std::string> neighborLinkViolations(const ConvexHull& hull);
