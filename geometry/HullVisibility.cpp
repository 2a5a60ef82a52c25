#include "geometry/HullVisibility.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "geometry/Numeric.h"

using Geometry::HullFace;

namespace HullVisibility {

double heightOver(const HullFace* f, const Vertex* p) {
    return heightAbove(f->vertices[0]->coords, f->normal, p->coords);
}

// In units of the machine epsilon:
// - the normal comes from 3 x 3 minors of the absolute corner rows (x, y, z, 1); its x
//   component is a sum of products y z, its y component of products x z, its z component of
//   products x y, so each is off by a few epsilon times the product of the two coordinate
//   sizes involved, and that error is multiplied by the matching component of p - k0;
// - the differences p - k0 and the dot product add a few epsilon of each |p_i| |n_i|.
// The bound is taken per axis on purpose: with the apex far away the lifted heights run into
// the thousands while x and y stay near 1, and a bound built on the largest coordinate cubed
// would swallow real heights (a point clearly inside a triangle's circle would count as lying
// on the face, and the hull would stop being convex).
double heightRoundingBound(const HullFace* f, const Vertex* p) {
    double size[3] = {0.0, 0.0, 0.0};  // largest |x|, |y|, |z| over the face's corners
    for (int c = 0; c < 3; ++c) {
        const Vertex* k = f->vertices[c];
        size[0] = std::max(size[0], std::fabs(k->x()));
        size[1] = std::max(size[1], std::fabs(k->y()));
        size[2] = std::max(size[2], std::fabs(k->z()));
    }
    const Vertex* k0 = f->vertices[0];
    const double along[3] = {p->x() - k0->x(), p->y() - k0->y(), p->z() - k0->z()};
    const double reach[3] = {std::fabs(p->x()) + std::fabs(k0->x()),
                             std::fabs(p->y()) + std::fabs(k0->y()),
                             std::fabs(p->z()) + std::fabs(k0->z())};
    double bound = 0.0;
    for (int axis = 0; axis < 3; ++axis) {
        const double minorSize = size[(axis + 1) % 3] * size[(axis + 2) % 3];
        bound += std::fabs(along[axis]) * minorSize + reach[axis] * std::fabs(f->normal[axis]);
    }
    return std::numeric_limits<double>::epsilon() * bound;
}

bool sees(const HullFace* f, const Vertex* p) {
    const double height = heightOver(f, p);
    return height > 0.0 && height > roundingUnits * heightRoundingBound(f, p);
}

namespace {

// 0 when p sees f, 1 when p lies above f or below it by less than `belowUnits` rounding
// bounds, 2 when further below.
int bandOf(const HullFace* f, const Vertex* p, double belowUnits) {
    const double height = heightOver(f, p);
    const double bound = heightRoundingBound(f, p);
    // The first test is sees' own.
    if (height > 0.0 && height > roundingUnits * bound) return 0;
    return height > -belowUnits * bound ? 1 : 2;
}

}  // namespace

Side sideOf(const HullFace* f, const Vertex* p) {
    static constexpr Side sides[] = {Side::outside, Side::nearPlane, Side::behind};
    return sides[bandOf(f, p, passingUnits)];
}

SearchStep searchStepAt(const HullFace* f, const Vertex* p) {
    static constexpr SearchStep steps[] = {SearchStep::admit, SearchStep::passThrough,
                                           SearchStep::bound};
    return steps[bandOf(f, p, searchThroughUnits)];
}

}  // namespace HullVisibility
