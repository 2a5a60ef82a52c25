#pragma once

#include <cstdint>

#include "geometry/kernel/Face.h"
#include "geometry/kernel/IdMap.h"

struct Vertex;

namespace Geometry {

// A face of the convex hull of the lifted points: three corners counterclockwise seen from
// outside, starting at the corner first in the plane (smallest x, then y), with the outward
// normal (k1 - k0) x (k2 - k0), not normalized, in normal[0..2]. A lower face (over a Delaunay
// triangle) therefore runs clockwise in the plane seen from above, an upper face
// counterclockwise.
// Upper-envelope faces reuse the class: their corners run clockwise seen from above, and
// normal holds the four coefficients of their tangent plane.
//
//            k2
//           /  `.
//   nb[2]  /     `.  nb[1]     neighbors[i] lies across the edge vertices[i] -> vertices[i+1]
//         /        `.          (indices mod 3); it runs along that edge the other way.
//       k0 --------- k1
//            nb[0]
class HullFace : public Face {
  public:
    double* normal = nullptr;  // owned
    // Hull faces only: the faces across the three edges, kept by the hull as faces come and go
    // (null on envelope faces and on a face not yet linked).
    HullFace* neighbors[3] = {nullptr, nullptr, nullptr};

    // An empty face for the envelope builder, which fills it in.
    HullFace() = default;
    ~HullFace() override;

    // A hull face whose corners the hull already knows to run a -> b -> c counterclockwise
    // seen from outside: numbered, the cycle started at its corner first in the plane, and
    // the normal computed. Its corner array and normal are the ones given (room for three
    // entries each, which whoever gave them releases: see geometry/hull/HullRecords.h), or new
    // ones the face owns.
    HullFace(Vertex* a, Vertex* b, Vertex* c, Vertex** cornerArray = nullptr,
             double* normalArray = nullptr);

    // The exact turn of the corners' plane points seen from above: +1 for an upper face (its
    // outside faces up), -1 for a lower one, 0 for a vertical one (plane points on one line).
    int planeTurn() const;

    // normal = (k1 - k0) x (k2 - k0) of the corners in their current order (three entries, in
    // the face's normal array when it has one).
    void computeNormal();
};

// A hull's faces by id.
using HullFaceMap = IdMap<HullFace*>;

}  // namespace Geometry
