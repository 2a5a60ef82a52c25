#include "geometry/hull/HullVisibility.h"

#include "geometry/kernel/Numeric.h"

using Geometry::HullFace;

namespace HullVisibility {

namespace {

// The in-circle sign of p against f's corners in stored order: -1 when p lies outside f.
int inCircleOf(const HullFace* f, const Vertex* p) {
    return inCircleSign(f->vertices[0]->coords, f->vertices[1]->coords, f->vertices[2]->coords,
                        p->coords);
}

}  // namespace

Side sideOf(const HullFace* f, const Vertex* p) {
    const int sign = inCircleOf(f, p);
    return sign < 0 ? Side::outside : sign > 0 ? Side::behind : Side::inPlane;
}

bool sees(const HullFace* f, const Vertex* p) { return inCircleOf(f, p) < 0; }

}  // namespace HullVisibility
