/*
 * Tests for flatness with the same orientation sign that orders face corners, then searches
 * triples of earlier points for one that forms a solid with the new point.
 */
#include "geometry/FlatStart.h"

#include <cstddef>

#include "geometry/Face.h"

bool isFlatTetrahedron(const Vertex* a, const Vertex* b, const Vertex* c, const Vertex* d) {
    // Coplanar points have their centroid in their plane, so the sign is 0; (0,0,0), (4,0,0),
    // (0,4,0), (0,0,4) give (1,1,1), off the base.
    const double centre[3] = {(a->x() + b->x() + c->x() + d->x()) / 4.0,
                              (a->y() + b->y() + c->y() + d->y()) / 4.0,
                              (a->z() + b->z() + c->z() + d->z()) / 4.0};
    return Geometry::orientation(a, b, c, centre) == 0;
}

bool firstSolidTetrahedron(const std::vector<Vertex*>& earlier, Vertex* p, Vertex* seed[4]) {
    const std::size_t m = earlier.size();
    for (std::size_t i = 0; i < m; ++i) {
        for (std::size_t j = i + 1; j < m; ++j) {
            for (std::size_t k = j + 1; k < m; ++k) {
                if (!isFlatTetrahedron(earlier[i], earlier[j], earlier[k], p)) {
                    seed[0] = earlier[i];
                    seed[1] = earlier[j];
                    seed[2] = earlier[k];
                    seed[3] = p;
                    return true;
                }
            }
        }
    }
    // Also reached with fewer than three earlier points; seed is then left unwritten.
    return false;
}
