#include "geometry/hull/FlatStart.h"

#include "geometry/kernel/Numeric.h"

namespace {

// Records at exactly one plane point: their lifts cannot span a tetrahedron together.
bool atOnePlace(const Vertex* a, const Vertex* b) {
    return a->coords[0] == b->coords[0] && a->coords[1] == b->coords[1];
}

}  // namespace

bool isFlatTetrahedron(const Vertex* a, const Vertex* b, const Vertex* c, const Vertex* d) {
    return inCircleSign(a->coords, b->coords, c->coords, d->coords) == 0;
}

bool firstSolidTetrahedron(const std::map<std::uint32_t, Vertex*>& vertices, Vertex* p,
                           Vertex* seed[4]) {
    // 1. The first vertex not at p's place, the first after it at another place, the first
    //    after that at a third place: a triple that repeats a place (p's included) is never
    //    solid, and no triple at three other places comes earlier in id order.
    Vertex* first[3] = {nullptr, nullptr, nullptr};
    int found = 0;
    for (auto entry = vertices.begin(); entry != vertices.end() && found < 3; ++entry) {
        Vertex* v = entry->second;
        bool placeTaken = atOnePlace(v, p);
        for (int t = 0; t < found && !placeTaken; ++t) placeTaken = atOnePlace(v, first[t]);
        if (!placeTaken) first[found++] = v;
    }
    if (found < 3) return false;

    // 2. It is solid with p exactly when some triple is (see the header).
    if (isFlatTetrahedron(first[0], first[1], first[2], p)) return false;
    for (int t = 0; t < 3; ++t) seed[t] = first[t];
    seed[3] = p;
    return true;
}
