#include "geometry/hull/HullFace.h"

#include "geometry/kernel/Numeric.h"
#include "geometry/kernel/Vertex.h"

namespace Geometry {

HullFace::HullFace(Vertex* a, Vertex* b, Vertex* c, Vertex** cornerArray, double* normalArray) {
    vertices = cornerArray ? cornerArray : new Vertex*[3];
    vertices[0] = a;
    vertices[1] = b;
    vertices[2] = c;
    vertexCount = 3;
    normal = normalArray;
    number();
    startAtFirstInPlane(vertices, 3);
    computeNormal();
}

int HullFace::planeTurn() const {
    return exactOrientationSign(vertices[0]->coords, vertices[1]->coords, vertices[2]->coords);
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
    if (!normal) normal = new double[3];
    for (int axis = 0; axis < 3; ++axis) normal[axis] = plane[axis];
}

HullFace::~HullFace() { delete[] normal; }

}  // namespace Geometry
