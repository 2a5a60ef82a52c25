#include "geometry/hull/FlatStart.h"

#include <cstddef>

#include "geometry/kernel/Numeric.h"

bool isFlatTetrahedron(const Vertex* a, const Vertex* b, const Vertex* c, const Vertex* d) {
    return inCircleSign(a->coords, b->coords, c->coords, d->coords) == 0;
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
    return false;
}
