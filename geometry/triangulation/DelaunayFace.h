#pragma once

#include "geometry/kernel/Face.h"
#include "geometry/kernel/IdMap.h"

struct Vertex;

namespace Geometry {

// A triangle of the plane triangulation, or the outer sentinel (three null corners, isOuter).
// Corners run counterclockwise in the plane (x right, y up), by the exact orientation sign,
// starting at the corner that comes first in the plane (smallest x, then y). Neighbours are not
// stored here: for a corner w, w->oppositeFaces[id] is the face across the edge opposite w.
//
//            vertices[2]
//               /  \      the inside lies left of
//              /    \     0 -> 1, 1 -> 2 and 2 -> 0
//   vertices[0] ---- vertices[1]
//
// A triangle without area exists only for the moment between the split that makes it (a point
// exactly on an edge) and the flip that takes it away; its corners keep the cycle given, started
// at the corner first in the plane.
class DelaunayFace : public Face {
  public:
    // Circumcircle, computed once from the ordered corners, relative to the first one;
    // non-finite for collinear corners.
    double centerX = 0.0;
    double centerY = 0.0;
    double radius = 0.0;

    // Corners in any order; all three null make the outer sentinel.
    DelaunayFace(Vertex* a, Vertex* b, Vertex* c);

    // True when p lies inside or on the boundary, exactly: no edge has p strictly to its right.
    bool contains(const Vertex* p) const;

    // The corners lie exactly on one line.
    bool isFlat() const;

    // The in-circle sign of d against the corners in stored order (inCircleSign): +1 when d lies
    // inside the circumcircle, -1 outside; on the circle the tie rule decides.
    int inCircle(const Vertex* d) const;
};

// The exact orientation of the plane points a, b, c: +1 counterclockwise, -1 clockwise, 0 only
// when exactly collinear (exactOrientationSign of their x and y).
int exactOrientation(const Vertex* a, const Vertex* b, const Vertex* c);

}  // namespace Geometry

// A triangulation's triangles by id.
using DelaunayFaceMap = IdMap<Geometry::DelaunayFace*>;
