#include "geometry/triangulation/DelaunayTriangulation.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "geometry/kernel/Numeric.h"
#include "geometry/triangulation/PointLocator.h"

using Geometry::DelaunayFace;
using Geometry::Face;

namespace {

// Far outside the input square (-1 to 1), so that every placed point falls inside. Listed in
// the order they are created; their circumcircle has centre (0, 250) and radius 1250.
constexpr double superCorners[3][2] = {{1000.0, 1000.0}, {-1000.0, 1000.0}, {0.0, -1000.0}};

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

// Whether v stands where a corner of the face stands.
bool atACorner(const DelaunayFace* face, const Vertex* v) {
    for (int k = 0; k < 3; ++k) {
        if (face->vertices[k]->x() == v->x() && face->vertices[k]->y() == v->y()) return true;
    }
    return false;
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
    if (locator) locator->changed(faceMap, nullptr);
}

DelaunayTriangulation::~DelaunayTriangulation() {
    for (auto& entry : faceMap) delete entry.second;
    delete outerFace;
    for (auto& entry : vertexMap) delete entry.second;
}

DelaunayFace* locateByScan(const DelaunayFaceMap& faceMap, const Vertex* p) {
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

void DelaunayTriangulation::enterFace(DelaunayFace* face) { faceMap.emplace(face->id, face); }

void DelaunayTriangulation::removeFace(DelaunayFace* face) {
    faceMap.erase(face->id);
    removedFaceIds.push_back(face->id);
}

// Inserting v:
//   1. locate the oldest triangle that contains v (none: v lies outside the super-triangle, or
//      v stands on a vertex; nothing changes and the caller keeps v);
//   2. split it into three triangles around v (v exactly on an edge: the piece on that edge
//      has no area, and the first legalization flips it away);
//   3. re-point the outer neighbours, whose far corners recorded the split triangle;
//   4. legalize the three edges opposite v.
// Every decision is exact, so the result is the Delaunay triangulation of the points and the
// super corners under the tie rule of inCircleSign, whatever the order of insertion.
bool DelaunayTriangulation::insert(Vertex* v) {
    removedFaceIds.clear();
    DelaunayFace* container = locate(v);  // 1
    if (container == nullptr || atACorner(container, v)) return false;
    DelaunayFace* pieces[3];
    split(container, v, pieces);  // 2
    repointAroundNewVertex(v);    // 3
    delete container;
    for (DelaunayFace* piece : pieces) legalize(v, piece);  // 4
    if (locator) locator->changed(faceMap, v);
    return true;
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
//          / .         . \      (v inside it, or exactly on an edge: that piece is flat)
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
// records the piece from now on.
void DelaunayTriangulation::repointAroundNewVertex(Vertex* v) {
    for (Face* incident : v->incidentFaces) {
        auto* piece = static_cast<DelaunayFace*>(incident);
        Face* neighbour = v->oppositeFaces.at(piece->id);
        if (neighbour->isOuter) continue;
        v->oppositeVertex(piece)->oppositeFaces[neighbour->id] = piece;
    }
}

// The edge of `face` opposite v is legal when the neighbour's far corner lies outside face's
// circumcircle. Edges of the super-triangle are never tested. A face without area (v on its
// edge) is flipped whatever the sign: v lies strictly between the ends of that edge and the far
// corner off its line, so the flip gives two proper triangles. Any other flip is made only when
// the far corner lies inside the circle, and then the four corners are in convex position, so
// it too gives two proper triangles. After a flip the two edges that now lie opposite v are
// legalized in turn, depth first, N1's side first.
void DelaunayTriangulation::legalize(Vertex* v, DelaunayFace* face) {
    Face* acrossFace = v->oppositeFaces.at(face->id);
    if (acrossFace->isOuter) return;
    auto* neighbour = static_cast<DelaunayFace*>(acrossFace);

    Vertex* shared[2] = {nullptr, nullptr};
    Vertex* farCorner = nullptr;
    splitByIdentity(face, neighbour, shared, farCorner);
    if (!face->isFlat() && face->inCircle(farCorner) <= 0) return;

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

    // v and u, the ends of the new edge, leave the old face each was a corner of (v face, u the
    // neighbour) and are corners of both new triangles. Opposite each lies, in N1, the outer
    // edge from the other end to s0, in N2 the one to s1.
    const struct {
        Vertex* corner;
        DelaunayFace* left;
        Face* across[2];
    } endUpdates[2] = {{v, face, {acrossFarShared0, acrossFarShared1}},
                       {farCorner, neighbour, {acrossNewShared0, acrossNewShared1}}};
    for (const auto& update : endUpdates) {
        update.corner->incidentFaces.erase(update.left);
        update.corner->incidentFaces.insert(flipped[0]);
        update.corner->incidentFaces.insert(flipped[1]);
        update.corner->oppositeFaces.erase(update.left->id);
        update.corner->oppositeFaces.emplace(flipped[0]->id, update.across[0]);
        update.corner->oppositeFaces.emplace(flipped[1]->id, update.across[1]);
    }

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
    for (const auto& pair : outerPairs) {
        Face* outer = pair.corner->oppositeFaces.at(pair.flipped->id);
        if (outer->isOuter) continue;
        pair.corner->oppositeVertex(pair.flipped)->oppositeFaces[outer->id] = pair.flipped;
    }
    delete face;
    delete neighbour;
}
