#include "geometry/kernel/Face.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

#include "geometry/kernel/Numeric.h"
#include "geometry/kernel/Vertex.h"

std::uint32_t nextFaceId = 0;

namespace Geometry {

namespace {
// Plane order, then height.
bool comesFirstByPoint(const Vertex* a, const Vertex* b) {
    if (precedesInPlane(a->coords, b->coords)) return true;
    if (precedesInPlane(b->coords, a->coords)) return false;
    return a->z() < b->z();
}

// The same, and by id only between records at exactly one point.
bool comesFirst(const Vertex* a, const Vertex* b) {
    if (comesFirstByPoint(a, b)) return true;
    if (comesFirstByPoint(b, a)) return false;
    return a->id < b->id;
}

// Seen from straight above the plane: counterclockwise in x-right, y-up coordinates.
constexpr double defaultViewPoint[3] = {0.0, 0.0, 1.0};

// Two corners at one place, each known to its own tolerance (envelope corners, all on their
// face's plane: the rounding of their dual point); plane and lifted vertices have none, stand
// apart in x and y, and never share a place.
bool samePlace(const Vertex* a, const Vertex* b) {
    return ::samePlace(a->coords, a->placeTolerance, b->coords, b->placeTolerance);
}
}  // namespace

Face::~Face() { delete[] vertices; }

void Face::initialize(const double* viewPoint, bool counterClockwise) {
    id = nextFaceId++;
    if (vertexCount > 0 && vertices[0] == nullptr) {
        isOuter = true;
        return;
    }
    isOuter = false;
    // The corners in plane order (smallest x, then y; then by height, and only records at one
    // point by id, where the order draws the same), duplicates dropped,
    // so that the cycle the ordering makes starts where the coordinates say, never where the
    // records lie. The ordering then goes straight back into the face's own array. A face of up
    // to a dozen corners, as nearly all are, sorts them on the stack.
    constexpr int cornersOnStack = 12;
    Vertex* onStack[cornersOnStack];
    std::vector<Vertex*> onHeap;
    if (vertexCount > cornersOnStack) onHeap.resize(static_cast<std::size_t>(vertexCount));
    Vertex** sorted = vertexCount > cornersOnStack ? onHeap.data() : onStack;
    std::copy(vertices, vertices + vertexCount, sorted);
    std::sort(sorted, sorted + vertexCount, comesFirst);
    const int distinct = static_cast<int>(std::unique(sorted, sorted + vertexCount) - sorted);
    orderCyclically(sorted, distinct, viewPoint ? viewPoint : defaultViewPoint, counterClockwise,
                    vertices);
}

void startAtFirstInPlane(Vertex** corners, int n) {
    if (n == 0) return;
    // The first by place and height; of several records at exactly that point (envelope corners
    // of two faces with one dual point) the one that starts their run in the cycle, so that the
    // start follows the cycle and not the records.
    const auto samePoint = [](const Vertex* a, const Vertex* b) {
        return a->x() == b->x() && a->y() == b->y() && a->z() == b->z();
    };
    int first = 0;
    for (int k = 1; k < n; ++k) {
        if (comesFirstByPoint(corners[k], corners[first])) first = k;
    }
    for (int step = 0; step < n && samePoint(corners[(first + n - 1) % n], corners[first]);
         ++step) {
        first = (first + n - 1) % n;
    }
    std::rotate(corners, corners + first, corners + n);
}

bool hasCorner(const Face* f, const Vertex* v) {
    return std::find(f->vertices, f->vertices + f->vertexCount, v) != f->vertices + f->vertexCount;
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
    const std::vector<Vertex*> sorted(vertexSet.begin(), vertexSet.end());
    const int n = static_cast<int>(sorted.size());
    Vertex** result = new Vertex*[n];
    orderCyclically(sorted.data(), n, viewPoint, counterClockwise, result);
    return result;
}

void orderCyclically(Vertex* const* sortedVertices, int n, const double* viewPoint,
                     bool counterClockwise, Vertex** result) {
    const int direction = counterClockwise ? 1 : -1;
    // Envelope corners over lower faces on one circle share their dual point, computed
    // separately for each face, so two corners may stand at one place up to rounding. Seen
    // from far away, rounding gives the triples through such a pair a sign of its own, and the
    // pair would reject the right gap for a later vertex or take a wrong one. Only the first
    // vertex at each place is ordered; the others follow it in the result.
    std::vector<std::pair<Vertex*, Vertex*>> samePlaceFollowers;  // (first there, follower)
    int placed = 0;
    for (int taken = 0; taken < n; ++taken) {
        Vertex* p = sortedVertices[taken];
        int twin = -1;
        for (int t = 0; t < placed && twin < 0; ++t) {
            if (samePlace(p, result[t])) twin = t;
        }
        if (twin >= 0) {
            samePlaceFollowers.emplace_back(result[twin], p);
            continue;
        }
        if (placed < 2) {
            result[placed++] = p;
            continue;
        }
        // The first gap j (before result[j]) whose three triples through p all turn the
        // requested way or are flat; position 0 when none qualifies.
        int position = 0;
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
        for (int k = placed; k > position; --k) result[k] = result[k - 1];
        result[position] = p;
        ++placed;
    }
    // Each vertex that shares a place goes right after the first one there, in set order.
    for (const auto& [first, follower] : samePlaceFollowers) {
        int at = 0;
        while (result[at] != first) ++at;
        while (at + 1 < placed && samePlace(result[at + 1], first)) ++at;
        for (int k = placed; k > at + 1; --k) result[k] = result[k - 1];
        result[at + 1] = follower;
        ++placed;
    }
}

}  // namespace Geometry
