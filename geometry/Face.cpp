/*
 * Gives faces their ids and puts their corners into cyclic order around a view point. initialize
 * takes an id from the global counter, then hands the corners to orderCyclically, which inserts
 * them one by one, using the sign from orientation to test each gap.
 */
#include "geometry/Face.h"

#include "geometry/Numeric.h"
#include "geometry/Vertex.h"

std::uint32_t nextFaceId = 0;

namespace Geometry {

namespace {
// Seen from straight above the plane: counterclockwise in x-right, y-up coordinates.
constexpr double defaultViewPoint[3] = {0.0, 0.0, 1.0};
}  // namespace

// Frees the array but not the corners; a derived class that lends its own storage must null
// vertices first.
Face::~Face() { delete[] vertices; }

void Face::initialize(const double* viewPoint, bool counterClockwise) {
    id = nextFaceId++;
    // A null first corner marks an outer face, which has used up an id but skips the ordering.
    if (vertexCount > 0 && vertices[0] == nullptr) {
        isOuter = true;
        return;
    }
    isOuter = false;
    // Copies the pointers out before the array holding them is freed.
    std::set<Vertex*> corners(vertices, vertices + vertexCount);
    delete[] vertices;
    vertices = orderCyclically(std::move(corners), viewPoint ? viewPoint : defaultViewPoint,
                               counterClockwise);
}

int orientation(const Vertex* u, const Vertex* v, const Vertex* w, const double* q) {
    const double rows[16] = {
        1.0, u->x(), u->y(), u->z(),  //
        1.0, v->x(), v->y(), v->z(),  //
        1.0, w->x(), w->y(), w->z(),  //
        1.0, q[0],   q[1],   q[2],
    };
    return orientationSign(determinant(rows, 4));
}

Vertex** orderCyclically(std::set<Vertex*> vertexSet, const double* viewPoint,
                         bool counterClockwise) {
    const int n = static_cast<int>(vertexSet.size());
    Vertex** result = new Vertex*[n];
    const int direction = counterClockwise ? 1 : -1;
    int placed = 0;
    for (Vertex* p : vertexSet) {
        if (placed < 2) {
            result[placed++] = p;
            continue;
        }
        // The first gap j (before result[j]) whose three triples through p all turn the
        // requested way or are flat; position 0 when none qualifies.
        int position = 0;
        // With two placed, the indices wrap, so j = 0 tests three rotations of one triple: (p, r0,
        // r1), (r1, p, r0), (r0, r1, p).
        for (int j = 0; j < placed; ++j) {
            Vertex* next = result[(j + 1) % placed];
            Vertex* at = result[j];
            Vertex* previous = result[(j - 1 + placed) % placed];
            Vertex* beforePrevious = result[(j - 2 + placed) % placed];
            if (direction * orientation(p, at, next, viewPoint) >= 0 &&
                direction * orientation(previous, p, at, viewPoint) >= 0 &&
                direction * orientation(beforePrevious, previous, p, viewPoint) >= 0) {
                position = j;
                break;
            }
        }
        // Shifts from the back so that no entry is overwritten before it moves.
        for (int k = placed; k > position; --k) result[k] = result[k - 1];
        result[position] = p;
        ++placed;
    }
    return result;
}

}  // namespace Geometry
