#pragma once

#include <array>
#include <vector>

#include "geometry/hull/HullFace.h"
#include "geometry/kernel/Vertex.h"

class ConvexHull;

// A relift without re-insertion. The hull's side test reads only the plane coordinates
// (HullVisibility.h), so the faces of the hull of the lifted points are the same at every slope
// and apex; only the lifted heights and the normals change. Where the hull already holds the
// points to be lifted, this gives them their new heights and the ids a re-insertion newest first
// would give them (so that the vertices, and the envelope made over them, come in the same
// order), and computes every normal afresh. The faces keep their records and ids.
//
// It vouches for the re-insertion's faces only where the hull is unique: a solid hull on exactly
// the given points. Four or more points on one line at the boundary of the point set lift into
// one vertical plane, and how that facet is cut into triangles follows the order of insertion;
// such a hull is left to the re-insertion, and so is a flat one.
namespace KeptFaces {

// One point to lift: its plane x, y and its new height.
using Lift = std::array<double, 3>;

// Relifts `hull` in place for `lifts` (newest first), or changes nothing and returns false when
// it cannot vouch for the re-insertion's faces.
bool relift(ConvexHull& hull, const std::vector<Lift>& lifts);

}  // namespace KeptFaces
