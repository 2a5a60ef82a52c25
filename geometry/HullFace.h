#pragma once

#include "geometry/Face.h"

struct Vertex;

namespace Geometry {

// A face of the convex hull of the lifted points: three corners counterclockwise seen from
// outside, with the outward normal (k1 - k0) x (k2 - k0), not normalized, in normal[0..2].
// Upper-envelope faces reuse the class: their corners run clockwise seen from above, and
// normal holds the four coefficients of their tangent plane.
class HullFace : public Face {
  public:
    double* normal = nullptr;  // owned

    // An empty face for the envelope builder, which fills it in.
    HullFace() = default;
    // A hull face on u, v, w; viewPoint lies inside the hull.
    HullFace(Vertex* u, Vertex* v, Vertex* w, const double* viewPoint);
    ~HullFace() override;

    // Makes a hull face that has left its hull into the face the constructor would make on
    // u, v, w (a new id, the corners ordered, the normal), keeping its corner and normal
    // arrays.
    void remake(Vertex* u, Vertex* v, Vertex* w, const double* viewPoint);

    // normal = (k1 - k0) x (k2 - k0) of the corners in their current order (three entries, in
    // the face's normal array when it has one).
    void computeNormal();
};

}  // namespace Geometry
