#pragma once

#include <list>
#include <string>
#include <vector>

#include "geometry/hull/ConvexHull.h"
#include "geometry/hull/HullFace.h"
#include "geometry/kernel/LiftSurface.h"

// Validator of an upper envelope against the hull it was built from and the surface it was
// built for, for tests, benchmarks and debugging. It only reads them and returns one line per
// broken rule, naming the hull vertex and the face and corner ids involved; an empty list means
// the rules hold. The geometry is recomputed here from the plane points (circumcentres by the
// textbook formula in long double, tangent planes from x and y), independent of the builder's.
//
// The envelope is not empty and
//   1. holds one face per hull vertex, in ascending vertex id, each face's normal being the
//      tangent plane (t0, t1, -1, h - x t0 - y t1) of that vertex;
//   2. every corner lies on its face's tangent plane;
//   3. for each lower hull face at the vertex (outer side facing away from far above, plane
//      points not collinear), one corner of the vertex's face lies over the circumcentre of that
//      lower face's plane points;
//   4. the other corners are far points, one for each edge v-w at the vertex between a lower
//      face and a face that is upper or vertical (collinear plane points), each outside the clip
//      box (-1 <= x <= 1, -1 <= y <= 1, z >= -2), on the tangent plane of w as well, and on the
//      ray from the lower face's corner A perpendicular to v-w, away from the lower face's third
//      corner; beside an upper face with circumcentre B apart from A it is A + 100(A - B)
//      wherever that lies outside the clip box;
//   5. the corners run clockwise seen from above (every turn clockwise or straight, negative
//      area).
// Comparisons are relative to the size of the numbers compared (1e-7), and a corner is held to
// its own placeTolerance on top.
std::vector<std::string> envelopeViolations(const ConvexHull& hull,
                                            const std::list<Geometry::HullFace*>& envelope,
                                            const LiftSurface& surface);
