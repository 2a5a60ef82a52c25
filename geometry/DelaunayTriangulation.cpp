#include "geometry/DelaunayTriangulation.h"

#include <cstdint>
#include <set>
#include <utility>

#include "geometry/Numeric.h"

using Geometry::DelaunayFace;
using Geometry::Face;

namespace {

// Far outside the input square (-1 to 1), so that every placed point falls inside. Listed in
// the order they are created; their circumcircle has centre (0, 250) and radius 1250.
constexpr double superCorners[3][2] = {{1000.0, 1000.0}, {-1000.0, 1000.0}, {0.0, -1000.0}};

// A triangle whose corners are collinear within the tolerance. Such a triangle contains every
// point of its supporting line, so it must not survive legalization.
bool isFlat(const DelaunayFace* face) { return orientationSign(face->orientationValue()) == 0; }

// The neighbour's corners that are also face's corners, in the neighbour's stored order, and
// its one other corner (null when it has none).
void splitByIdentity(const DelaunayFace* face, const DelaunayFace* neighbour, Vertex* shared[2],
                     Vertex*& farCorner) {
    int sharedCount = 0;
    farCorner = nullptr;
    for (int k = 0; k < 3; ++k) {
        Vertex* corner = neighbour->vertices[k];
        const bool onFace = corner == face->vertices[0] || corner == face->vertices[1] ||
                            corner == face->vertices[2];
        if (!onFace) {
            farCorner = corner;
        } else if (sharedCount < 2) {
            shared[sharedCount++] = corner;
        }
    }
    if (sharedCount != 2) farCorner = nullptr;
}

}  // namespace

DelaunayTriangulation::DelaunayTriangulation() {
    // 1. faceMap and vertexMap start empty.
    // 2. The outer face takes the next face id.
    outerFace = new DelaunayFace(nullptr, nullptr, nullptr);
    // 3. The super corners take the next three vertex ids.
    Vertex* corners[3];
    for (int i = 0; i < 3; ++i) {
        corners[i] = new Vertex(new double[2]{superCorners[i][0], superCorners[i][1]}, 2);
        corners[i]->isSuper = true;
    }
    // 4. The super-triangle face, its corners given in creation order.
    DelaunayFace* superFace = new DelaunayFace(corners[0], corners[1], corners[2]);
    // 5. Every edge of the super-triangle faces the outer face.
    for (Vertex* corner : corners) {
        corner->incidentFaces.insert(superFace);
        corner->oppositeFaces.emplace(superFace->id, outerFace);
    }
    // 6-7.
    faceMap.emplace(superFace->id, superFace);
    for (Vertex* corner : corners) vertexMap.emplace(corner->id, corner);
}

DelaunayTriangulation::~DelaunayTriangulation() {
    for (auto& entry : faceMap) delete entry.second;
    for (DelaunayFace* face : retiredFaces) delete face;
    delete outerFace;
    for (auto& entry : vertexMap) delete entry.second;
}

// Splitting the triangle F = (t0, t1, t2) that contains v:
//
//                 t2
//                /|\            f1 = (t0, t1, v)
//               / | \           f2 = (t1, t2, v)
//              /  |  \          f3 = (t2, t0, v)
//             / f3| f2\         v's edges are dotted
//            /   .v.   \        each piece runs counterclockwise
//           /  .  f1 .  \       like F
//          / .         . \      (v inside F, or within the
//         t0 ----------- t1     tolerance of its boundary)
//
// Each new triangle keeps one edge of F, and with it F's neighbour across that edge; across
// the edge opposite an old corner, in either of its new triangles, lies the third new triangle.
bool DelaunayTriangulation::insert(Vertex* v) {
    // 1. Locate: the first triangle in creation order that contains v, so that a point on a
    //    shared edge splits the older of the two triangles. No containing triangle means v
    //    lies outside the super-triangle: nothing changes and the caller keeps v.
    DelaunayFace* split = nullptr;
    for (auto& entry : faceMap) {
        if (entry.second->contains(v)) {
            split = entry.second;
            break;
        }
    }
    if (split == nullptr) return false;
    faceMap.erase(split->id);

    // 2.
    vertexMap.emplace(v->id, v);

    // 3. Three new triangles, each entered in faceMap as soon as it exists (consecutive ids).
    Vertex* corners[3] = {split->vertices[0], split->vertices[1], split->vertices[2]};
    for (int i = 0; i < 3; ++i) lastSplitCorners[i] = corners[i];
    DelaunayFace* pieces[3];
    for (int i = 0; i < 3; ++i) {
        pieces[i] = new DelaunayFace(corners[i], corners[(i + 1) % 3], v);
        faceMap.emplace(pieces[i]->id, pieces[i]);
    }

    // 4-5. v's records. pieces[i] keeps the edge corners[i]-corners[i+1], which in the split
    //      triangle lay opposite corners[i+2]; read before step 6 removes those entries.
    for (int i = 0; i < 3; ++i) {
        v->incidentFaces.insert(pieces[i]);
    }
    for (int i = 0; i < 3; ++i) {
        v->oppositeFaces.emplace(pieces[i]->id, corners[(i + 2) % 3]->oppositeFaces.at(split->id));
    }

    // 6. The old corners, in order: corners[i] belongs to pieces[i] and pieces[i-1], and in both
    //    the edge opposite it is shared with pieces[i+1].
    for (int i = 0; i < 3; ++i) {
        Vertex* corner = corners[i];
        DelaunayFace* following = pieces[i];
        DelaunayFace* preceding = pieces[(i + 2) % 3];
        DelaunayFace* across = pieces[(i + 1) % 3];
        corner->incidentFaces.erase(split);
        corner->incidentFaces.insert(following);
        corner->incidentFaces.insert(preceding);
        corner->oppositeFaces.erase(split->id);
        corner->oppositeFaces.emplace(following->id, across);
        corner->oppositeFaces.emplace(preceding->id, across);
    }

    // 7. Re-point the outer neighbours: the far corner of each neighbour recorded the split
    //    triangle across the shared edge until now.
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
    retire(split, allRepointed);

    // 8. Legalize the three edges opposite v. Each flip removes the triangle being legalized
    //    and one without v as a corner, so a later piece is never removed by an earlier call.
    for (DelaunayFace* piece : pieces) legalize(v, piece);

    // 9. The edges at v. Into a triangulation that is exactly Delaunay they come out Delaunay
    //    by themselves, but the one kept here is Delaunay only edge by edge within the
    //    tolerance: along a row or column of clicks its thin triangles may hold a point well
    //    inside their circles, and a flip at v can then make an edge at v whose far corner lies
    //    inside (seen: 2.9e-5). Each such edge, v-w between (v, w, a) and (v, w, b), is
    //    legalized from a, until none is left; every flip lowers the lifted surface by more
    //    than the tolerance, so this ends.
    //    An edge that legalize leaves standing (a degenerate neighbour) is not taken again.
    std::set<std::pair<std::uint32_t, std::uint32_t>> keptEdges;  // (triangle id, apex id)
    bool flipped = true;
    while (flipped) {
        flipped = false;
        for (Face* incident : v->incidentFaces) {
            auto* triangle = static_cast<DelaunayFace*>(incident);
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
            if (flipped) break;  // v's incident set has changed
        }
    }
    return true;
}

// Flipping the edge s0-s1 between F = (v, s0, s1) and its neighbour G = (u, s1, s0):
//
//          s0                      s0
//         /|\                     /  \     N1 = (v, u, s0)
//        / | \                   / N1 \    N2 = (v, u, s1)
//       /  |  \                 /      \   (the new edge runs from v to u)
//      v F | G u      -->      v ------ u
//       \  |  /                 \      /
//        \ | /                   \ N2 /
//         \|/                     \  /
//          s1                      s1
//
// N1 lies on s0's side, N2 on s1's side; across their common edge v-u each sees the other.
void DelaunayTriangulation::legalize(Vertex* v, DelaunayFace* face) {
    // 1. The triangle across the edge opposite v; super-triangle edges are never flipped.
    Face* acrossFace = v->oppositeFaces.at(face->id);
    if (acrossFace->isOuter) return;
    auto* neighbour = static_cast<DelaunayFace*>(acrossFace);

    // 2. The neighbour's corners on face's boundary are the shared edge (s0 first, then s1);
    //    the one face does not contain is the far corner u (a later one replaces an earlier).
    Vertex* shared[2] = {nullptr, nullptr};
    int sharedCount = 0;
    Vertex* farCorner = nullptr;
    for (int k = 0; k < 3; ++k) {
        Vertex* corner = neighbour->vertices[k];
        if (face->contains(corner)) {
            if (sharedCount < 2) shared[sharedCount] = corner;
            ++sharedCount;
        } else {
            farCorner = corner;
        }
    }
    // A neighbour with no far corner is degenerate (all its corners lie within the tolerance of
    // face's edge line); the flip needs u and exactly two shared corners, so the edge stays.
    if (farCorner == nullptr || sharedCount != 2) return;

    // 3-4. In-circle test; only a value above the tolerance flips, so four cocircular points
    //      keep the diagonal they have. A flat face is flipped whatever the value: kept, it
    //      would break the Delaunay property and contain every point on its supporting line.
    const double inCircle = face->inCircleValue(farCorner);
    if (!(inCircle > orientationTolerance) && !isFlat(face)) return;

    Vertex* shared0 = shared[0];
    Vertex* shared1 = shared[1];

    // 5.
    faceMap.erase(face->id);
    faceMap.erase(neighbour->id);

    // 6. Two consecutive ids, N1 first.
    auto* flipped0 = new DelaunayFace(v, farCorner, shared0);
    faceMap.emplace(flipped0->id, flipped0);
    auto* flipped1 = new DelaunayFace(v, farCorner, shared1);
    faceMap.emplace(flipped1->id, flipped1);

    // The faces across the four outer edges, read before steps 9 and 10 remove these entries.
    Face* acrossFarShared0 = shared1->oppositeFaces.at(neighbour->id);  // across u-s0
    Face* acrossFarShared1 = shared0->oppositeFaces.at(neighbour->id);  // across u-s1
    Face* acrossNewShared0 = shared1->oppositeFaces.at(face->id);       // across v-s0
    Face* acrossNewShared1 = shared0->oppositeFaces.at(face->id);       // across v-s1

    // 7. v.
    v->incidentFaces.erase(face);
    v->incidentFaces.insert(flipped0);
    v->incidentFaces.insert(flipped1);
    v->oppositeFaces.erase(face->id);
    v->oppositeFaces.emplace(flipped0->id, acrossFarShared0);
    v->oppositeFaces.emplace(flipped1->id, acrossFarShared1);

    // 8. u.
    farCorner->incidentFaces.erase(neighbour);
    farCorner->incidentFaces.insert(flipped0);
    farCorner->incidentFaces.insert(flipped1);
    farCorner->oppositeFaces.erase(neighbour->id);
    farCorner->oppositeFaces.emplace(flipped0->id, acrossNewShared0);
    farCorner->oppositeFaces.emplace(flipped1->id, acrossNewShared1);

    // 9-10. s0 keeps N1 only, s1 N2 only; across the new edge v-u each sees the other.
    const struct {
        Vertex* corner;
        DelaunayFace* kept;
        DelaunayFace* other;
    } sharedUpdates[2] = {{shared0, flipped0, flipped1}, {shared1, flipped1, flipped0}};
    for (const auto& update : sharedUpdates) {
        update.corner->incidentFaces.erase(face);
        update.corner->incidentFaces.erase(neighbour);
        update.corner->incidentFaces.insert(update.kept);
        update.corner->oppositeFaces.erase(face->id);
        update.corner->oppositeFaces.erase(neighbour->id);
        update.corner->oppositeFaces.emplace(update.kept->id, update.other);
    }

    // 11. Re-point the outer neighbours. Across the edges at u the far corners recorded the
    //     neighbour until now (pairs with v), across the edges at v they recorded face (pairs
    //     with u).
    const struct {
        Vertex* corner;
        DelaunayFace* flipped;
    } outerPairs[4] = {{v, flipped0}, {v, flipped1}, {farCorner, flipped0}, {farCorner, flipped1}};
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

    // 12. Depth first, N1's side before N2's.
    legalize(v, flipped0);
    legalize(v, flipped1);
}

void DelaunayTriangulation::retire(DelaunayFace* face, bool unreferenced) {
    if (unreferenced) {
        delete face;
    } else {
        retiredFaces.push_back(face);
    }
}
