#pragma once

#include "geometry/hull/HullFace.h"
#include "geometry/kernel/Vertex.h"

// The hull's side test, shared by the insertion, the visible-region search and the conflict
// records: where a lifted point p lies against the plane of a hull face f with corners k0, k1,
// k2 (counterclockwise seen from outside).
//
// For lifts z = s((x - cx)^2 + (y - cy)^2) + o with s > 0 the orientation of k0, k1, k2 and p is
// -s times the in-circle determinant of their plane points, whatever the paraboloid. So the side
// is decided exactly, from the plane coordinates alone, by inCircleSign: the same function, and
// the same tie rule, by which the plane triangulation flips its edges. The lifted heights and
// the normals are never consulted. p lies in f's plane only when its plane point and the
// corners' lie on one line (a vertical face).
namespace HullVisibility {

enum class Side { outside, inPlane, behind };
Side sideOf(const Geometry::HullFace* f, const Vertex* p);

// p lies strictly outside f's plane: a face whose plane contains p is not visible.
bool sees(const Geometry::HullFace* f, const Vertex* p);

}  // namespace HullVisibility
