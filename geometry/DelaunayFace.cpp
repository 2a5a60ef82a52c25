#include "geometry/DelaunayFace.h"

#include <cmath>
#include <utility>

#include "geometry/Numeric.h"
#include "geometry/Vertex.h"

namespace Geometry {

namespace {

// A line of the plane given by a point on it and a direction.
struct Bisector {
    double midX;
    double midY;
    double dirX;
    double dirY;
};

// The perpendicular bisector of the segment a-b: through its midpoint, along the direction of
// a-b turned by a quarter.
Bisector bisectorOf(const Vertex* a, const Vertex* b) {
    return {(b->x() + a->x()) * 0.5, (a->y() + b->y()) * 0.5, a->y() - b->y(), b->x() - a->x()};
}

// The bisector of R and P, the replacement for a bisector that has no slope.
Bisector bisectorOfRP(const Vertex* p, const Vertex* r) {
    return {(r->x() + p->x()) * 0.5, (r->y() + p->y()) * 0.5, r->y() - p->y(), p->x() - r->x()};
}

}  // namespace

DelaunayFace::DelaunayFace(Vertex* a, Vertex* b, Vertex* c) {
    vertices = new Vertex* [3] { a, b, c };
    vertexCount = 3;
    initialize(nullptr, true);
    if (isOuter) return;
    // The ordering cannot tell the two turns of a triangle flat within the tolerance apart;
    // the exact sign puts it counterclockwise, so that it never lies folded over a neighbour.
    if (isFlat() && exactOrientation(vertices[0], vertices[1], vertices[2]) < 0) {
        std::swap(vertices[1], vertices[2]);
    }

    // Circumcircle from the ordered corners P, Q, R, as the meeting point of two perpendicular
    // bisectors, each written as a line through a midpoint with a slope.
    //   1. the bisector of PQ;
    //   2. if it is vertical (P and Q at the same height), the bisector of RP instead;
    //   3. the bisector of QR;
    //   4. if it is vertical, the bisector of RP instead;
    //   5-7. intersect the two lines;
    //   8. the radius is the distance to P.
    // The zero tests are exact (-0.0 counts as zero). Collinear corners give equal slopes, so
    // the division yields an infinite centre, or not-a-number when all three share one height;
    // those values are stored as they come out (no floating-point trap is enabled).
    const Vertex* p = vertices[0];
    const Vertex* q = vertices[1];
    const Vertex* r = vertices[2];
    Bisector first = bisectorOf(p, q);
    if (first.dirX == 0.0) first = bisectorOfRP(p, r);
    Bisector second = bisectorOf(q, r);
    if (second.dirX == 0.0) second = bisectorOfRP(p, r);
    const double k2 = second.dirY / second.dirX;
    const double k1 = first.dirY / first.dirX;
    centerX = ((second.midY - second.midX * k2) - (first.midY - k1 * first.midX)) / (k1 - k2);
    centerY = (centerX - first.midX) * k1 + first.midY;
    const double dx = p->x() - centerX;
    const double dy = p->y() - centerY;
    radius = std::sqrt(dx * dx + dy * dy);
}

bool DelaunayFace::contains(const Vertex* p) const {
    // Corners run counterclockwise, so the inside lies to the left of every directed edge. The
    // row layout (1, a.x, a.y), (1, b.x, b.y), (1, p.x, p.y) gives a value that is positive
    // when p lies left of a->b.
    for (int k = 0; k < 3; ++k) {
        const Vertex* a = vertices[k];
        const Vertex* b = vertices[(k + 1) % 3];
        const double rowA[3] = {1.0, a->x(), a->y()};
        const double rowB[3] = {1.0, b->x(), b->y()};
        const double rowP[3] = {1.0, p->x(), p->y()};
        if (orientationSign(determinant3(rowA, rowB, rowP)) == -1) return false;
    }
    // A flat triangle passes those tests for every point near its supporting line, however far
    // beyond its corners; it holds only the points between its two outermost corners.
    return !isFlat() || withinLongestEdge(p);
}

int exactOrientation(const Vertex* a, const Vertex* b, const Vertex* c) {
    return exactOrientationSign(a->x(), a->y(), b->x(), b->y(), c->x(), c->y());
}

bool DelaunayFace::isFlat() const { return orientationSign(orientationValue()) == 0; }

bool DelaunayFace::withinLongestEdge(const Vertex* p) const {
    double dx = 0.0;
    double dy = 0.0;
    const Vertex* start = nullptr;
    for (int k = 0; k < 3; ++k) {
        const Vertex* a = vertices[k];
        const Vertex* b = vertices[(k + 1) % 3];
        const double ex = b->x() - a->x();
        const double ey = b->y() - a->y();
        if (start == nullptr || ex * ex + ey * ey > dx * dx + dy * dy) {
            start = a;
            dx = ex;
            dy = ey;
        }
    }
    const double along = (p->x() - start->x()) * dx + (p->y() - start->y()) * dy;
    return along >= 0.0 && along <= dx * dx + dy * dy;
}

double DelaunayFace::orientationValue() const {
    const Vertex* a = vertices[0];
    const Vertex* b = vertices[1];
    const Vertex* c = vertices[2];
    const double rowA[3] = {1.0, a->x(), a->y()};
    const double rowB[3] = {1.0, b->x(), b->y()};
    const double rowC[3] = {1.0, c->x(), c->y()};
    return determinant3(rowA, rowB, rowC);
}

double DelaunayFace::inCircleValue(const Vertex* d) const {
    double rows[16];
    const Vertex* points[4] = {vertices[0], vertices[1], vertices[2], d};
    for (int i = 0; i < 4; ++i) {
        const double x = points[i]->x();
        const double y = points[i]->y();
        rows[i * 4 + 0] = x;
        rows[i * 4 + 1] = y;
        rows[i * 4 + 2] = y * y + x * x;
        rows[i * 4 + 3] = 1.0;
    }
    return determinant4(rows, rows + 4, rows + 8, rows + 12);
}

}  // namespace Geometry
