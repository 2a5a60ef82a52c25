#include "geometry/HullFace.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <new>

#include "geometry/Numeric.h"
#include "geometry/Vertex.h"

namespace Geometry {

HullFace::HullFace(Vertex* u, Vertex* v, Vertex* w, const double* viewPoint) {
    cornerStorage[0] = u;
    cornerStorage[1] = v;
    cornerStorage[2] = w;
    vertices = cornerStorage;
    vertexCount = 3;
    // Clockwise seen from a point inside the hull is counterclockwise seen from outside.
    initialize(viewPoint, false);
    computeNormal();
}

void HullFace::computeNormal() {
    // The plane through the ordered corners k0, k1, k2: its first three coefficients are
    // (k1 - k0) x (k2 - k0), pointing to the side from which k0, k1, k2 turn counterclockwise:
    // out of the hull, away from the view point inside it. The fourth is not kept.
    double rows[3][4];
    for (int corner = 0; corner < 3; ++corner) {
        const Vertex* k = vertices[corner];
        rows[corner][0] = k->x();
        rows[corner][1] = k->y();
        rows[corner][2] = k->z();
        rows[corner][3] = 1.0;
    }
    double plane[4];
    generalizedCross(rows[0], rows[1], rows[2], plane);
    if (!normal) normal = normalStorage;
    for (int axis = 0; axis < 3; ++axis) normal[axis] = plane[axis];
}

HullFace::~HullFace() {
    if (normal != normalStorage) delete[] normal;
    if (vertices == cornerStorage) vertices = nullptr;  // not the base's to free
}

HullFace* HullFace::onHorizonEdge(Vertex* a, Vertex* b, Vertex* p, const double* viewPoint,
                                  void* place) {
    // The general ordering takes the corners in address order s0 < s1 < s2 and tests, seen from
    // the view point, the three cyclic rotations of (s2, s0, s1) (all clockwise or flat: the
    // order [s2, s0, s1]), then the three of (s2, s1, s0) (all clockwise or flat: [s0, s2, s1]),
    // and takes [s2, s0, s1] when neither holds. The six determinants differ from the first
    // only by rounding, and from one another in sign by the parity of their row order.
    Vertex* s[3] = {a, b, p};
    std::sort(s, s + 3, std::less<Vertex*>());
    const double rowFirst[4] = {1.0, s[2]->x(), s[2]->y(), s[2]->z()};
    const double rowSecond[4] = {1.0, s[0]->x(), s[0]->y(), s[0]->z()};
    const double rowThird[4] = {1.0, s[1]->x(), s[1]->y(), s[1]->z()};
    const double rowView[4] = {1.0, viewPoint[0], viewPoint[1], viewPoint[2]};
    const double value = determinant4(rowFirst, rowSecond, rowThird, rowView);
    // Each of the 24 products of the expansion is at most the product of the largest |x|,
    // |y| and |z| of the rows; the expansions round each product and sum a few times.
    double size[3] = {std::fabs(viewPoint[0]), std::fabs(viewPoint[1]), std::fabs(viewPoint[2])};
    for (const Vertex* k : s) {
        size[0] = std::max(size[0], std::fabs(k->x()));
        size[1] = std::max(size[1], std::fabs(k->y()));
        size[2] = std::max(size[2], std::fabs(k->z()));
    }
    const double rounding =
        1024.0 * std::numeric_limits<double>::epsilon() * size[0] * size[1] * size[2];
    if (!(std::fabs(value) > orientationTolerance + 2.0 * rounding)) {
        return new (place) HullFace(a, b, p, viewPoint);
    }
    auto* face = new (place) HullFace();
    const bool clockwise = value < 0.0;
    face->cornerStorage[0] = clockwise ? s[2] : s[0];
    face->cornerStorage[1] = clockwise ? s[0] : s[2];
    face->cornerStorage[2] = s[1];
    face->vertices = face->cornerStorage;
    face->vertexCount = 3;
    face->id = nextFaceId++;
    face->isOuter = false;
    face->computeNormal();
    return face;
}

}  // namespace Geometry
