#include "geometry/triangulation/DelaunayFace.h"

#include <cmath>
#include <utility>

#include "geometry/kernel/Face.h"
#include "geometry/kernel/Numeric.h"
#include "geometry/kernel/Vertex.h"

namespace Geometry {

DelaunayFace::DelaunayFace(Vertex* a, Vertex* b, Vertex* c) {
    vertices = new Vertex* [3] { a, b, c };
    vertexCount = 3;
    number();
    if (a == nullptr) {
        isOuter = true;
        return;
    }
    // Counterclockwise by the exact sign, from the corner first in the plane.
    if (exactOrientation(a, b, c) < 0) std::swap(vertices[1], vertices[2]);
    startAtFirstInPlane(vertices, 3);

    double centre[2];
    circumcentre(vertices[0]->coords, vertices[1]->coords, vertices[2]->coords, centre);
    centerX = centre[0];
    centerY = centre[1];
    const double dx = vertices[0]->x() - centerX;
    const double dy = vertices[0]->y() - centerY;
    radius = std::sqrt(dx * dx + dy * dy);
}

bool DelaunayFace::contains(const Vertex* p) const {
    // Corners run counterclockwise, so the inside lies to the left of every directed edge.
    for (int k = 0; k < 3; ++k) {
        if (exactOrientation(vertices[k], vertices[(k + 1) % 3], p) < 0) return false;
    }
    return true;
}

int exactOrientation(const Vertex* a, const Vertex* b, const Vertex* c) {
    return exactOrientationSign(a->coords, b->coords, c->coords);
}

bool DelaunayFace::isFlat() const {
    return exactOrientation(vertices[0], vertices[1], vertices[2]) == 0;
}

int DelaunayFace::inCircle(const Vertex* d) const {
    return inCircleSign(vertices[0]->coords, vertices[1]->coords, vertices[2]->coords, d->coords);
}

}  // namespace Geometry

// Defined with the triangles it reads, so that the vertex record knows nothing of them.
Vertex* Vertex::oppositeVertex(const Geometry::DelaunayFace* face) const {
    const Geometry::Face* across = oppositeFaces.at(face->id);
    if (across->isOuter) return nullptr;
    // The neighbour shares the edge's two corners with face; its third corner lies beyond that
    // edge. Told by identity, not by containment: a triangle flat within the tolerance
    // contains the far corner too when that lies near its line.
    Vertex* far = nullptr;
    int shared = 0;
    for (int k = 0; k < across->vertexCount; ++k) {
        Vertex* corner = across->vertices[k];
        if (Geometry::hasCorner(face, corner)) {
            ++shared;
        } else {
            far = corner;
        }
    }
    return shared == 2 ? far : nullptr;
}
