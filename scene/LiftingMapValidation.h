#pragma once

#include <string>
#include <vector>

class Scene;

// Whether the two windows tell the same story: the lifting map ties the plane side of a scene
// to its lifted side, and this validator checks the ties, reading both sides without trusting
// either one's records about the other. Plane and lifted points are matched by their x and y.
//  1. every triangle of the triangulation without a super corner is a lower face of the hull
//     (one over the same three points);
//  2. every lower face of the hull is a triangle of the triangulation, unless a super corner
//     lies inside its circle (inCircleSign): the triangulation holds the super corners, whose
//     triangles may cut off such a face at the boundary of the point set;
//  3. every Voronoi vertex of such a triangle stands under a corner of the envelope face of each
//     of its three points: that corner's x and y are the vertex's centre, bit for bit (both come
//     from one circumcentre formula, from the same first corner). Skipped for a face the envelope
//     passes over (its centre beyond what doubles hold) and while the envelope is empty;
//  4. a flat hull (every lift in one vertical plane) has no lower face, and then no triangle
//     without a super corner exists either.
// Returns one line per broken tie; empty when the views agree. Hull not valid (fewer than four
// points): nothing to compare.
std::vector<std::string> liftingMapViolations(const Scene& scene);
