#pragma once

#include <cstdint>
#include <set>

struct Vertex;

// Process-wide face numbering shared by triangulation, hull, envelope and outer faces; taken by
// Face::initialize. Never reset.
extern std::uint32_t nextFaceId;

namespace Geometry {

// A polygon given by a cyclic list of corners. The corner order is fixed once, by initialize,
// through orderCyclically: each subclass says which way its corners run.
class Face {
  public:
    std::uint32_t id = 0;
    bool isOuter = false;  // the triangulation's sentinel beyond the super-triangle: no corners
    Vertex** vertices = nullptr;  // owned array; the vertices themselves are not owned
    std::int32_t vertexCount = 0;

    Face() = default;
    Face(const Face&) = delete;
    Face& operator=(const Face&) = delete;
    virtual ~Face();

    // Numbers the face and puts its corners in cyclic order as seen from viewPoint (three
    // doubles; null means (0, 0, 1)): counterclockwise when counterClockwise is true, clockwise
    // otherwise, the corners taken in plane order (smallest x, then y). A face whose first corner
    // is null becomes an outer face and keeps its array.
    void initialize(const double* viewPoint, bool counterClockwise);

    // Numbers the face without ordering its corners: for faces whose corner order the caller
    // already knows exactly (triangles of the triangulation, faces of the hull).
    void number() { id = nextFaceId++; }
};

// Turns the cycle corners[0..n) so that it starts at the corner that comes first in the plane
// (smallest x, then smallest y, then the lowest; of several records at exactly one point, the one
// that starts their run in the cycle): a start that follows the coordinates, never record
// addresses or ids, so the same points give the same cycles on every run.
void startAtFirstInPlane(Vertex** corners, int n);

// Orders the vertices of vertexSet (consumed) cyclically as seen from viewPoint. Vertices are
// taken in set order; each goes to the first gap whose three triples containing it all turn the
// requested way or are flat within the tolerance. A vertex with no such gap (it lies inside the
// polygon of the others) goes to position 0, so every vertex appears exactly once. A vertex at the
// place of one already ordered (equal up to rounding: two envelope corners for one dual point)
// is not ordered itself but follows that vertex. Returns a new array of vertexSet.size()
// entries that the caller releases with delete[].
Vertex** orderCyclically(std::set<Vertex*> vertexSet, const double* viewPoint,
                         bool counterClockwise);

// The same ordering for n distinct vertices taken in the order given, written into result,
// which holds at least n entries and does not overlap sortedVertices.
void orderCyclically(Vertex* const* sortedVertices, int n, const double* viewPoint,
                     bool counterClockwise, Vertex** result);

// Orientation of u, v, w seen from q: +1 counterclockwise, -1 clockwise, 0 flat within the
// tolerance. The sign of ((v - u) x (w - u)) . (q - u); plane vertices count with z = 0.
int orientation(const Vertex* u, const Vertex* v, const Vertex* w, const double* q);

// True when v is one of f's corners.
bool hasCorner(const Face* f, const Vertex* v);

}  // namespace Geometry
