#include "geometry/DelaunayTriangulation.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "geometry/Numeric.h"
#include "geometry/PointLocator.h"

using Geometry::DelaunayFace;
using Geometry::Face;

namespace {

// Far outside the input square (-1 to 1), so that every placed point falls inside. Listed in
// the order they are created; their circumcircle has centre (0, 250) and radius 1250.
constexpr double superCorners[3][2] = {{1000.0, 1000.0}, {-1000.0, 1000.0}, {0.0, -1000.0}};

// A flip replaces the diagonal s0-s1 of the quadrilateral v, s0, u, s1 by v-u. Both new
// triangles are proper, and together cover what the old two did, only when s0 and s1 lie
// strictly on either side of the line v-u (decided exactly): otherwise one would fold over the
// other, as across the short edge of a flat triangle.
bool flipKeepsTiling(const Vertex* v, const Vertex* u, const Vertex* shared0,
                     const Vertex* shared1) {
    return Geometry::exactOrientation(v, u, shared0) * Geometry::exactOrientation(v, u, shared1) <
           0;
}

// The neighbour's corners that are also face's corners, in the neighbour's stored order, and
// its one other corner (null when it has none).
void splitByIdentity(const DelaunayFace* face, const DelaunayFace* neighbour, Vertex* shared[2],
                     Vertex*& farCorner) {
    int sharedCount = 0;
    farCorner = nullptr;
    for (int k = 0; k < 3; ++k) {
        Vertex* corner = neighbour->vertices[k];
        if (!Geometry::hasCorner(face, corner)) {
            farCorner = corner;
        } else if (sharedCount < 2) {
            shared[sharedCount++] = corner;
        }
    }
    if (sharedCount != 2) farCorner = nullptr;
}

// Whether corner still records face as one of its triangles (every triangle of faceMap is
// recorded by its corners; one that has left it by none).
bool isFaceOf(const DelaunayFace* face, const Vertex* corner) {
    return corner->oppositeFaces.count(face->id) != 0;
}

// Whether v, exactly on the line through a and b, lies strictly between them: along the line
// the order shows, exactly, in a coordinate in which a and b differ.
bool strictlyBetween(const Vertex* a, const Vertex* b, const Vertex* v) {
    const bool byX = a->x() != b->x();
    const double low = byX ? std::min(a->x(), b->x()) : std::min(a->y(), b->y());
    const double high = byX ? std::max(a->x(), b->x()) : std::max(a->y(), b->y());
    const double at = byX ? v->x() : v->y();
    return low < at && at < high;
}

// Whether v lies beyond the edge (vertices[k], vertices[k+1]) of the face, by the exact sign. A
// v on the line of the edge but not between its ends counts as beyond it: the piece on that edge
// would have no area and lie over the neighbour's.
bool liesBeyond(const DelaunayFace* face, int k, const Vertex* v) {
    const Vertex* a = face->vertices[k];
    const Vertex* b = face->vertices[(k + 1) % 3];
    const int side = Geometry::exactOrientation(a, b, v);
    return side < 0 || (side == 0 && !strictlyBetween(a, b, v));
}

// The first edge of the face that v lies beyond, other than the one shared with `from`; -1 when
// v lies inside or on the boundary.
int edgeBeyond(const DelaunayFace* face, const Vertex* v, const DelaunayFace* from) {
    for (int k = 0; k < 3; ++k) {
        if (!liesBeyond(face, k, v)) continue;
        const Vertex* apex = face->vertices[(k + 2) % 3];
        if (from != nullptr && apex->oppositeFaces.at(face->id) == from) continue;
        return k;
    }
    return -1;
}

}  // namespace

DelaunayTriangulation::DelaunayTriangulation(PointLocation location) {
    if (location == PointLocation::indexed) locator = std::make_unique<PointLocator>();
    // The ids follow the order of creation: the outer face, the three super corners in the
    // order listed, the super-triangle face.
    outerFace = new DelaunayFace(nullptr, nullptr, nullptr);
    Vertex* corners[3];
    for (int i = 0; i < 3; ++i) {
        corners[i] = new Vertex(new double[2]{superCorners[i][0], superCorners[i][1]}, 2);
        corners[i]->isSuper = true;
    }
    DelaunayFace* superFace = new DelaunayFace(corners[0], corners[1], corners[2]);
    // Every edge of the super-triangle faces the outer face.
    for (Vertex* corner : corners) {
        corner->incidentFaces.insert(superFace);
        corner->oppositeFaces.emplace(superFace->id, outerFace);
    }
    enterFace(superFace);
    for (Vertex* corner : corners) vertexMap.emplace(corner->id, corner);
}

DelaunayTriangulation::~DelaunayTriangulation() {
    for (auto& entry : faceMap) delete entry.second;
    for (DelaunayFace* face : retiredFaces) delete face;
    delete outerFace;
    for (auto& entry : vertexMap) delete entry.second;
}

DelaunayFace* locateByScan(const std::map<std::uint32_t, DelaunayFace*>& faceMap, const Vertex* p) {
    for (const auto& entry : faceMap) {
        if (entry.second->contains(p)) return entry.second;
    }
    return nullptr;
}

DelaunayFace* DelaunayTriangulation::locate(const Vertex* p) {
    // The locator gives null where it cannot vouch for its answer; the scan then decides.
    if (locator) {
        if (DelaunayFace* found = locator->locate(faceMap, p)) return found;
    }
    return locateByScan(faceMap, p);
}

void DelaunayTriangulation::enterFace(DelaunayFace* face) {
    faceMap.emplace(face->id, face);
    if (locator) locator->faceEntered(face);
}

void DelaunayTriangulation::removeFace(DelaunayFace* face) {
    if (locator) locator->faceLeaving(face);
    faceMap.erase(face->id);
}

// Inserting v:
//   1. locate the oldest triangle that contains v (none: v lies outside the super-triangle,
//      nothing changes and the caller keeps v);
//   2. split it into three triangles around v;
//   3. re-point the outer neighbours, whose far corners recorded the split triangle;
//   4. legalize the three edges opposite v;
//   5. repair the edges at v that legalization left with a far corner inside.
bool DelaunayTriangulation::insert(Vertex* v) {
    DelaunayFace* container = locate(v);  // 1
    if (container == nullptr) return false;
    container = soundContainer(container, v);
    DelaunayFace* pieces[3];
    split(container, v, pieces);                            // 2
    retire(container, repointAroundNewVertex(v));           // 3
    for (DelaunayFace* piece : pieces) legalize(v, piece);  // 4
    repairEdgesAt(v);                                       // 5
    return true;
}

// The located triangle may hold v only within the tolerance, v lying a hair beyond one of its
// edges (or on an edge's line past its end): the piece on that edge then comes out turned over
// (or without area), and the flip across that edge must take it away. Where such a flip would
// fold (the triangles beyond are all but flat along the same line), the triangle that holds v
// exactly is split instead, found by walking across the edges
// v lies beyond; where the walk finds none within a few steps, the located triangle.
DelaunayFace* DelaunayTriangulation::soundContainer(DelaunayFace* located, const Vertex* v) const {
    int beyond = -1;             // the first edge v lies beyond
    bool everyFlipTiles = true;  // across each edge v lies beyond
    for (int k = 0; k < 3; ++k) {
        if (!liesBeyond(located, k, v)) continue;
        if (beyond < 0) beyond = k;
        const Vertex* far = located->vertices[(k + 2) % 3]->oppositeVertex(located);
        everyFlipTiles =
            everyFlipTiles && (far == nullptr || flipKeepsTiling(v, far, located->vertices[k],
                                                                 located->vertices[(k + 1) % 3]));
    }
    if (beyond < 0 || everyFlipTiles) return located;

    constexpr int walkSteps = 16;
    DelaunayFace* current = located;
    for (int step = 0; step < walkSteps; ++step) {
        Face* next = current->vertices[(beyond + 2) % 3]->oppositeFaces.at(current->id);
        if (next->isOuter) return located;
        DelaunayFace* previous = current;
        current = static_cast<DelaunayFace*>(next);
        beyond = edgeBeyond(current, v, previous);
        if (beyond < 0) return faceMap.count(current->id) != 0 ? current : located;
    }
    return located;
}

// Splitting the triangle (t0, t1, t2) that contains v:
//
//                 t2
//                /|\            P0 = pieces[0] = (t0, t1, v)
//               / | \           P1 = pieces[1] = (t1, t2, v)
//              /  |  \          P2 = pieces[2] = (t2, t0, v)
//             / P2|P1 \         (corners[i] = ti)
//            /   .v.   \         the dots are v's new edges
//           /  .  P0 .  \       each piece runs counterclockwise like the container
//          / .         . \      (v inside it, or within the tolerance of its boundary)
//         t0 ----------- t1
//
// Each piece keeps one edge of the container, and with it the neighbour across that edge;
// across the edge opposite an old corner, in either of its pieces, lies the third piece.
void DelaunayTriangulation::split(DelaunayFace* container, Vertex* v, DelaunayFace* pieces[3]) {
    removeFace(container);
    vertexMap.emplace(v->id, v);

    // Three pieces, each entered as soon as it exists, so they take consecutive ids.
    Vertex* corners[3] = {container->vertices[0], container->vertices[1], container->vertices[2]};
    for (int i = 0; i < 3; ++i) lastSplitCorners[i] = corners[i];
    for (int i = 0; i < 3; ++i) {
        pieces[i] = new DelaunayFace(corners[i], corners[(i + 1) % 3], v);
        enterFace(pieces[i]);
    }

    // v's records. pieces[i] keeps the edge corners[i]-corners[i+1], which in the container lay
    // opposite corners[i+2]; read before the old corners drop their entries below.
    for (int i = 0; i < 3; ++i) v->incidentFaces.insert(pieces[i]);
    for (int i = 0; i < 3; ++i) {
        v->oppositeFaces.emplace(pieces[i]->id,
                                 corners[(i + 2) % 3]->oppositeFaces.at(container->id));
    }

    // The old corners, in order: corners[i] belongs to pieces[i] and pieces[i-1], and in both
    // the edge opposite it is shared with pieces[i+1].
    for (int i = 0; i < 3; ++i) {
        Vertex* corner = corners[i];
        DelaunayFace* following = pieces[i];
        DelaunayFace* preceding = pieces[(i + 2) % 3];
        DelaunayFace* across = pieces[(i + 1) % 3];
        corner->incidentFaces.erase(container);
        corner->incidentFaces.insert(following);
        corner->incidentFaces.insert(preceding);
        corner->oppositeFaces.erase(container->id);
        corner->oppositeFaces.emplace(following->id, across);
        corner->oppositeFaces.emplace(preceding->id, across);
    }
}

// Across each piece's outer edge, the neighbour's far corner recorded the split triangle; it
// records the piece from now on. True when every such corner was found, so that nothing refers
// to the split triangle any more.
bool DelaunayTriangulation::repointAroundNewVertex(Vertex* v) {
    bool allRepointed = true;
    for (Face* incident : v->incidentFaces) {
        auto* piece = static_cast<DelaunayFace*>(incident);
        Face* neighbour = v->oppositeFaces.at(piece->id);
        if (neighbour->isOuter) continue;
        Vertex* farCorner = v->oppositeVertex(piece);
        if (farCorner == nullptr) {
            allRepointed = false;
            continue;
        }
        farCorner->oppositeFaces[neighbour->id] = piece;
    }
    return allRepointed;
}

// Into a triangulation that is exactly Delaunay the edges at v come out Delaunay by themselves,
// but the one kept here is Delaunay only edge by edge within the tolerance: along a row or
// column of clicks its thin triangles may hold a point well inside their circles, and a flip at
// v can then make an edge at v whose far corner lies inside. Each such edge,
// v-w between (v, w, a) and (v, w, b), is legalized from a, until none is left; every flip
// lowers the lifted surface by more than the tolerance, so this ends. v's triangles are visited
// in ascending id, so the order of the flips does not depend on where the faces were allocated.
// An edge that legalize leaves standing (a degenerate neighbour) is not taken again.
void DelaunayTriangulation::repairEdgesAt(Vertex* v) {
    std::set<std::pair<std::uint32_t, std::uint32_t>> keptEdges;  // (triangle id, apex id)
    bool flipped = true;
    while (flipped) {
        flipped = false;
        std::vector<DelaunayFace*> around;
        around.reserve(v->incidentFaces.size());
        for (Face* incident : v->incidentFaces) {
            around.push_back(static_cast<DelaunayFace*>(incident));
        }
        std::sort(around.begin(), around.end(),
                  [](const DelaunayFace* a, const DelaunayFace* b) { return a->id < b->id; });
        for (std::size_t i = 0; i < around.size() && !flipped; ++i) {
            DelaunayFace* triangle = around[i];
            for (int k = 0; k < 3 && !flipped; ++k) {
                Vertex* apex = triangle->vertices[k];
                if (apex == v || keptEdges.count({triangle->id, apex->id}) != 0) continue;
                Face* across = apex->oppositeFaces.at(triangle->id);
                if (across->isOuter) continue;
                Vertex* shared[2] = {nullptr, nullptr};
                Vertex* farCorner = nullptr;
                splitByIdentity(triangle, static_cast<DelaunayFace*>(across), shared, farCorner);
                if (farCorner == nullptr ||
                    !(triangle->inCircleValue(farCorner) > orientationTolerance)) {
                    continue;
                }
                // A flip releases the triangle, so only its id is looked at afterwards.
                const std::uint32_t triangleId = triangle->id;
                legalize(apex, triangle);
                flipped = faceMap.count(triangleId) == 0;
                if (!flipped) keptEdges.insert({triangleId, apex->id});
            }
        }
    }
}

// The edge of `face` opposite v is legal when the neighbour's far corner does not lie inside
// face's circumcircle by more than the tolerance. Edges of the super-triangle are never tested,
// a neighbour without a far corner (degenerate) is left as it is, and four cocircular points
// keep the diagonal they have. A flat face is flipped whatever the value: kept, it would break
// the Delaunay property and contain every point on its supporting line. After a flip the two
// edges that now lie opposite v are legalized in turn, depth first, N1's side first.
void DelaunayTriangulation::legalize(Vertex* v, DelaunayFace* face) {
    Face* acrossFace = v->oppositeFaces.at(face->id);
    if (acrossFace->isOuter) return;
    auto* neighbour = static_cast<DelaunayFace*>(acrossFace);

    Vertex* shared[2] = {nullptr, nullptr};
    Vertex* farCorner = nullptr;
    // The shared edge and the far corner by identity: a triangle flat within the tolerance
    // would also contain the far corner of a neighbour near its line.
    splitByIdentity(face, neighbour, shared, farCorner);
    if (farCorner == nullptr) return;
    // A record can outlive its face (see retire): such a face is no longer a triangle of its
    // corners, and the flip would read records they no longer have; the edge stays.
    if (!isFaceOf(neighbour, farCorner) || !isFaceOf(neighbour, shared[0]) ||
        !isFaceOf(neighbour, shared[1])) {
        return;
    }

    const double inCircle = face->inCircleValue(farCorner);
    if (!(inCircle > orientationTolerance) && !face->isFlat()) return;
    if (!flipKeepsTiling(v, farCorner, shared[0], shared[1])) return;

    DelaunayFace* flipped[2];
    flip(v, face, neighbour, shared[0], shared[1], farCorner, flipped);
    legalize(v, flipped[0]);
    legalize(v, flipped[1]);
}

// Flipping the edge s0-s1 between face = (v, s0, s1) and its neighbour = (u, s1, s0):
//
//          s0                      s0
//         /|\                     /  \     N1 = flipped[0] = (v, u, s0)
//        / | \                   / N1 \    N2 = flipped[1] = (v, u, s1)
//       /  |  \                 /      \   (u is farCorner; the new edge runs from v to u)
//      v face| u     -->       v ------ u
//       \  |  /                 \      /
//        \ | /                   \ N2 /
//         \|/                     \  /
//          s1                      s1
//
// N1 lies on s0's side, N2 on s1's side; across their common edge v-u each sees the other.
// The outer edges keep their neighbours: u-s0 (across which lay s1 in the neighbour) and v-s0
// (across which lay s1 in face) now belong to N1, u-s1 and v-s1 to N2.
void DelaunayTriangulation::flip(Vertex* v, DelaunayFace* face, DelaunayFace* neighbour,
                                 Vertex* shared0, Vertex* shared1, Vertex* farCorner,
                                 DelaunayFace* flipped[2]) {
    removeFace(face);
    removeFace(neighbour);
    // Two consecutive ids, N1 first.
    flipped[0] = new DelaunayFace(v, farCorner, shared0);
    enterFace(flipped[0]);
    flipped[1] = new DelaunayFace(v, farCorner, shared1);
    enterFace(flipped[1]);

    // The faces across the four outer edges, read before the shared corners drop their entries.
    Face* acrossFarShared0 = shared1->oppositeFaces.at(neighbour->id);  // across u-s0
    Face* acrossFarShared1 = shared0->oppositeFaces.at(neighbour->id);  // across u-s1
    Face* acrossNewShared0 = shared1->oppositeFaces.at(face->id);       // across v-s0
    Face* acrossNewShared1 = shared0->oppositeFaces.at(face->id);       // across v-s1

    // v and u are corners of both new triangles.
    v->incidentFaces.erase(face);
    v->incidentFaces.insert(flipped[0]);
    v->incidentFaces.insert(flipped[1]);
    v->oppositeFaces.erase(face->id);
    v->oppositeFaces.emplace(flipped[0]->id, acrossFarShared0);
    v->oppositeFaces.emplace(flipped[1]->id, acrossFarShared1);

    farCorner->incidentFaces.erase(neighbour);
    farCorner->incidentFaces.insert(flipped[0]);
    farCorner->incidentFaces.insert(flipped[1]);
    farCorner->oppositeFaces.erase(neighbour->id);
    farCorner->oppositeFaces.emplace(flipped[0]->id, acrossNewShared0);
    farCorner->oppositeFaces.emplace(flipped[1]->id, acrossNewShared1);

    // s0 keeps N1 only, s1 N2 only; across the new edge v-u each sees the other.
    const struct {
        Vertex* corner;
        DelaunayFace* kept;
        DelaunayFace* other;
    } sharedUpdates[2] = {{shared0, flipped[0], flipped[1]}, {shared1, flipped[1], flipped[0]}};
    for (const auto& update : sharedUpdates) {
        update.corner->incidentFaces.erase(face);
        update.corner->incidentFaces.erase(neighbour);
        update.corner->incidentFaces.insert(update.kept);
        update.corner->oppositeFaces.erase(face->id);
        update.corner->oppositeFaces.erase(neighbour->id);
        update.corner->oppositeFaces.emplace(update.kept->id, update.other);
    }

    // Re-point the outer neighbours, for (v, N1), (v, N2), (u, N1), (u, N2) in this order.
    // Across the edges at u the far corners recorded the neighbour until now (pairs with v),
    // across the edges at v they recorded face (pairs with u).
    const struct {
        Vertex* corner;
        DelaunayFace* flipped;
    } outerPairs[4] = {
        {v, flipped[0]}, {v, flipped[1]}, {farCorner, flipped[0]}, {farCorner, flipped[1]}};
    bool neighbourFree = true;
    bool faceFree = true;
    for (const auto& pair : outerPairs) {
        Vertex* outerCorner = pair.corner->oppositeVertex(pair.flipped);
        Face* outer = pair.corner->oppositeFaces.at(pair.flipped->id);
        if (outer->isOuter) continue;
        if (outerCorner == nullptr) {
            (pair.corner == v ? neighbourFree : faceFree) = false;
            continue;
        }
        outerCorner->oppositeFaces[outer->id] = pair.flipped;
    }
    retire(face, faceFree);
    retire(neighbour, neighbourFree);
}

void DelaunayTriangulation::retire(DelaunayFace* face, bool unreferenced) {
    if (unreferenced) {
        delete face;
    } else {
        retiredFaces.push_back(face);
    }
}
