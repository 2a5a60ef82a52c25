#pragma once

#include "geometry/Face.h"

struct Vertex;

namespace Geometry {

// A triangle of the plane triangulation, or the outer sentinel (three null corners, isOuter).
// Corners run counterclockwise in the plane (x right, y up), by the exact sign where the
// triangle is flat within the tolerance; which corner comes first follows from the ordering and
// is not otherwise fixed. Neighbours are not stored here: for a corner w,
// w->oppositeFaces[id] is the face across the edge opposite w.
//
//            vertices[2]
//               /  \      the inside lies left of
//              /    \     0 -> 1, 1 -> 2 and 2 -> 0
//   vertices[0] ---- vertices[1]
class DelaunayFace : public Face {
  public:
    // Circumcircle, computed once from the ordered corners; non-finite for collinear corners.
    double centerX = 0.0;
    double centerY = 0.0;
    double radius = 0.0;

    // Corners in any order; all three null make the outer sentinel.
    DelaunayFace(Vertex* a, Vertex* b, Vertex* c);

    // True when p lies inside or on the boundary, to the tolerance: no edge has p to its right
    // by more than 1e-6. A flat triangle holds only points between its outermost corners.
    bool contains(const Vertex* p) const;

    // The corners are collinear within the tolerance (twice the area at most 1e-6).
    bool isFlat() const;

    // Twice the signed area, the 3 x 3 orientation determinant of the corners in stored order:
    // positive when they run counterclockwise.
    double orientationValue() const;

    // The 4 x 4 in-circle determinant with rows (x, y, y*y + x*x, 1) for the corners in stored
    // order, then d: positive when d lies strictly inside the circumcircle.
    double inCircleValue(const Vertex* d) const;

  private:
    // p projects onto the longest edge between its ends (both included).
    bool withinLongestEdge(const Vertex* p) const;
};

// The exact orientation of the plane points a, b, c: +1 counterclockwise, -1 clockwise, 0 only
// when exactly collinear (exactOrientationSign of their x and y).
int exactOrientation(const Vertex* a, const Vertex* b, const Vertex* c);

}  // namespace Geometry
