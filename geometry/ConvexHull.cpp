#include "geometry/ConvexHull.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <vector>

#include "geometry/Face.h"

using Geometry::HullFace;

namespace {

// (p - k0) . normal for a face with first corner k0: positive when p lies outside the face's
// plane, on the side its normal points to. The visibility scan calls this on the copies in
// facePlanes, sees on the face itself; both give the same bits.
double heightAbove(const double* k0, const double* normal, const Vertex* p) {
    return (p->x() - k0[0]) * normal[0] + (p->y() - k0[1]) * normal[1] +
           (p->z() - k0[2]) * normal[2];
}

// A point that lies in a face's plane (four cocircular clicks, or three clicks in a row and a
// fourth on their line, lift to four coplanar points) gets a height of rounding noise, of
// either sign. Heights within this many units of the rounding bound below count as 0.
constexpr double roundingUnits = 64.0;

// How far rounding can move heightAbove(f, p) from the exact value for the stored
// coordinates, in units of the machine epsilon:
// - the normal comes from 3 x 3 minors of the absolute corner rows (x, y, z, 1); its x
//   component is a sum of products y z, its y component of products x z, its z component of
//   products x y, so each is off by a few epsilon times the product of the two coordinate
//   sizes involved, and that error is multiplied by the matching component of p - k0;
// - the differences p - k0 and the dot product add a few epsilon of each |p_i| |n_i|.
// The bound is taken per axis on purpose: with the apex far away the lifted heights run into
// the thousands while x and y stay near 1, and a bound built on the largest coordinate cubed
// would swallow real heights (a point clearly inside a triangle's circle would count as lying
// on the face, and the hull would stop being convex).
double heightRoundingBound(const HullFace* f, const Vertex* p) {
    double size[3] = {0.0, 0.0, 0.0};  // largest |x|, |y|, |z| over the face's corners
    for (int c = 0; c < 3; ++c) {
        const Vertex* k = f->vertices[c];
        size[0] = std::max(size[0], std::fabs(k->x()));
        size[1] = std::max(size[1], std::fabs(k->y()));
        size[2] = std::max(size[2], std::fabs(k->z()));
    }
    const Vertex* k0 = f->vertices[0];
    const double along[3] = {p->x() - k0->x(), p->y() - k0->y(), p->z() - k0->z()};
    const double reach[3] = {std::fabs(p->x()) + std::fabs(k0->x()),
                             std::fabs(p->y()) + std::fabs(k0->y()),
                             std::fabs(p->z()) + std::fabs(k0->z())};
    double bound = 0.0;
    for (int axis = 0; axis < 3; ++axis) {
        const double minorSize = size[(axis + 1) % 3] * size[(axis + 2) % 3];
        bound += std::fabs(along[axis]) * minorSize + reach[axis] * std::fabs(f->normal[axis]);
    }
    return std::numeric_limits<double>::epsilon() * bound;
}

// The second half of the visibility test, for a height already known to be positive: a face
// whose plane contains p is not visible, also when rounding has moved p a hair outside it.
bool clearsRounding(double height, const HullFace* f, const Vertex* p) {
    return height > roundingUnits * heightRoundingBound(f, p);
}

void attach(HullFace* f) {
    for (int i = 0; i < f->vertexCount; ++i) f->vertices[i]->incidentFaces.insert(f);
}

void detach(HullFace* f) {
    for (int i = 0; i < f->vertexCount; ++i) f->vertices[i]->incidentFaces.erase(f);
}

// True when a hull face built on three of a, b, c, d would get no definite orientation: the
// tetrahedron is flat within the tolerance as seen from its own centroid, where the face
// ordering looks from. Four cocircular plane points lift to such a tetrahedron.
bool isFlatTetrahedron(const Vertex* a, const Vertex* b, const Vertex* c, const Vertex* d) {
    const double centre[3] = {(a->x() + b->x() + c->x() + d->x()) / 4.0,
                              (a->y() + b->y() + c->y() + d->y()) / 4.0,
                              (a->z() + b->z() + c->z() + d->z()) / 4.0};
    return Geometry::orientation(a, b, c, centre) == 0;
}

// The horizon of the visible faces as directed edges a -> b, each running as in its visible
// face: counterclockwise seen from outside, so the cycle they form runs counterclockwise seen
// from the new point. An edge is on the horizon when the face across it is not visible.
std::map<Vertex*, Vertex*> horizonOf(const std::vector<HullFace*>& visible) {
    const std::set<const Geometry::Face*> seen(visible.begin(), visible.end());
    std::map<Vertex*, Vertex*> edges;
    for (const HullFace* f : visible) {
        for (int c = 0; c < 3; ++c) {
            Vertex* a = f->vertices[c];
            Vertex* b = f->vertices[(c + 1) % 3];
            for (const Geometry::Face* across : b->incidentFaces) {
                if (across == f || !a->incidentFaces.count(const_cast<Geometry::Face*>(across))) {
                    continue;
                }
                if (!seen.count(across)) edges[a] = b;
            }
        }
    }
    return edges;
}

// True when the n vertices of h, taken cyclically, run along exactly the horizon edges.
bool followsEdges(Vertex* const* h, int n, const std::map<Vertex*, Vertex*>& edges) {
    if (static_cast<std::size_t>(n) != edges.size()) return false;
    for (int i = 1; i <= n; ++i) {
        auto edge = edges.find(h[i - 1]);
        if (edge == edges.end() || edge->second != h[i % n]) return false;
    }
    return true;
}

// The horizon cycle read off its edges, from the edge of the smallest vertex address; n is set
// to its length. A horizon that is not one simple cycle is read as far as it goes.
Vertex** walk(const std::map<Vertex*, Vertex*>& edges, int& n) {
    Vertex** h = new Vertex*[edges.size()];
    n = 0;
    if (edges.empty()) return h;
    Vertex* at = edges.begin()->first;
    do {
        h[n++] = at;
        auto edge = edges.find(at);
        at = edge == edges.end() ? nullptr : edge->second;
    } while (at && at != h[0] && static_cast<std::size_t>(n) < edges.size());
    return h;
}

// A fan face must run a -> b -> p: it replaces a visible face along the horizon edge a -> b.
// Seen from a centroid within the tolerance of its plane (a thin hull), the face ordering has no
// definite answer and may have turned the corners the other way; they are then put back in the
// order the horizon fixes, and the normal follows them.
void keepOrientation(HullFace* f, Vertex* a, Vertex* b, Vertex* p) {
    Vertex** k = f->vertices;
    const bool runs =
        (k[0] == a && k[1] == b) || (k[1] == a && k[2] == b) || (k[2] == a && k[0] == b);
    if (runs) return;
    k[0] = a;
    k[1] = b;
    k[2] = p;
    f->computeNormal();
}
}  // namespace

ConvexHull::~ConvexHull() { clear(); }

bool ConvexHull::sees(const HullFace* f, const Vertex* p) {
    const Vertex* k0 = f->vertices[0];
    const double corner[3] = {k0->x(), k0->y(), k0->z()};
    const double height = heightAbove(corner, f->normal, p);
    return height > 0.0 && clearsRounding(height, f, p);
}

double* ConvexHull::centroid() const {
    double* sum = new double[3]{0.0, 0.0, 0.0};
    if (sumsMatchVertices()) {
        for (int axis = 0; axis < 3; ++axis) sum[axis] = vertexSums[axis];
    } else {
        for (const auto& entry : vertexMap) {
            sum[0] += entry.second->x();
            sum[1] += entry.second->y();
            sum[2] += entry.second->z();
        }
    }
    const double count = static_cast<double>(vertexMap.size());
    for (int axis = 0; axis < 3; ++axis) sum[axis] /= count;
    return sum;
}

bool ConvexHull::sumsMatchVertices() const {
    if (!sumsKept || summedCount != vertexMap.size()) return false;
    return vertexMap.empty() || vertexMap.rbegin()->first == newestSummedId;
}

void ConvexHull::resumVertices() {
    for (double& sum : vertexSums) sum = 0.0;
    for (const auto& entry : vertexMap) {
        vertexSums[0] += entry.second->x();
        vertexSums[1] += entry.second->y();
        vertexSums[2] += entry.second->z();
    }
    summedCount = vertexMap.size();
    newestSummedId = vertexMap.empty() ? 0 : vertexMap.rbegin()->first;
    sumsKept = true;
}

void ConvexHull::clear() {
    releaseFaces();
    for (auto& entry : vertexMap) delete entry.second;
    vertexMap.clear();
    resumVertices();
    valid = false;
    flat = false;
}

void ConvexHull::releaseFaces() {
    for (auto& entry : faceMap) {
        detach(entry.second);
        delete entry.second;
    }
    faceMap.clear();
    facePlanes.clear();
    deadPlanes = 0;
}

void ConvexHull::addFace(HullFace* f) {
    attach(f);
    faceMap[f->id] = f;
    // Face ids only grow, so appending keeps facePlanes in ascending id; a face that would
    // break the order (never made by this hull) sends the array back to faceMap.
    if (!facePlanes.empty()) {
        const HullFace* last = facePlanes.back().face;
        if (!last || last->id > f->id) {
            rebuildFacePlanes();
            return;
        }
    }
    const Vertex* k0 = f->vertices[0];
    facePlanes.push_back(
        {f, {k0->x(), k0->y(), k0->z()}, {f->normal[0], f->normal[1], f->normal[2]}});
}

void ConvexHull::rebuildFacePlanes() {
    facePlanes.clear();
    deadPlanes = 0;
    facePlanes.reserve(faceMap.size());
    for (const auto& entry : faceMap) {
        HullFace* f = entry.second;
        const Vertex* k0 = f->vertices[0];
        facePlanes.push_back(
            {f, {k0->x(), k0->y(), k0->z()}, {f->normal[0], f->normal[1], f->normal[2]}});
    }
}

std::vector<HullFace*> ConvexHull::visibleFaces(const Vertex* p, std::vector<std::size_t>& slots) {
    // faceMap is public: faces entered or removed other than by the hull show up as a count
    // that no longer matches, and the copies are taken afresh.
    if (facePlanes.size() - deadPlanes != faceMap.size()) rebuildFacePlanes();
    std::vector<HullFace*> visible;
    slots.clear();
    for (std::size_t slot = 0; slot < facePlanes.size(); ++slot) {
        const FacePlane& plane = facePlanes[slot];
        const double height = heightAbove(plane.corner, plane.normal, p);
        // Most faces fail the sign already; the rounding bound is worked out only past it.
        if (!(height > 0.0) || !plane.face) continue;
        if (clearsRounding(height, plane.face, p)) {
            visible.push_back(plane.face);
            slots.push_back(slot);
        }
    }
    return visible;
}

void ConvexHull::insert(Vertex* p) {
    // 1. Every vertex is kept, with or without faces. The centroid sums run in ascending id, so
    //    a vertex newer than all others extends them; one that arrives out of order resums.
    const bool extendsSums =
        sumsMatchVertices() && (vertexMap.empty() || p->id > vertexMap.rbegin()->first);
    vertexMap[p->id] = p;
    if (extendsSums) {
        vertexSums[0] += p->x();
        vertexSums[1] += p->y();
        vertexSums[2] += p->z();
        ++summedCount;
        newestSummedId = p->id;
    } else {
        resumVertices();
    }
    const std::size_t count = vertexMap.size();

    // 2. The first three points are only stored.
    if (count < 4) return;

    // 3. The fourth point closes the tetrahedron, even a flat one.
    if (count == 4) {
        buildTetrahedron(p);
        auto corner = vertexMap.begin();
        const Vertex* a = (corner++)->second;
        const Vertex* b = (corner++)->second;
        const Vertex* c = (corner++)->second;
        flat = isFlatTetrahedron(a, b, c, corner->second);
        return;
    }

    // While every vertex lies in one plane, the faces say nothing about which side is out:
    // the hull is built afresh once p leaves that plane.
    if (flat) {
        rebuildAroundNewApex(p);
        return;
    }

    // 4. Replace the faces that p sees by a fan from p to their horizon.
    addToFaces(p);
}

void ConvexHull::buildTetrahedron(Vertex* p) {
    valid = true;
    double* g = centroid();

    // u, v, w: the vertices other than p, in ascending id.
    Vertex* others[3];
    int found = 0;
    for (auto& entry : vertexMap) {
        if (entry.second != p) others[found++] = entry.second;
    }

    // F1 on u, v, w first, then one face on each of its ordered edges k0k1, k1k2, k2k0 with p.
    HullFace* base = new HullFace(others[0], others[1], others[2], g);
    addFace(base);
    Vertex* k0 = base->vertices[0];
    Vertex* k1 = base->vertices[1];
    Vertex* k2 = base->vertices[2];
    HullFace* sides[3] = {new HullFace(k0, k1, p, g), new HullFace(k1, k2, p, g),
                          new HullFace(k2, k0, p, g)};
    for (HullFace* side : sides) addFace(side);
    delete[] g;
}

void ConvexHull::addToFaces(Vertex* p) {
    // 1. Visible faces, in ascending id.
    std::vector<std::size_t> visibleSlots;
    const std::vector<HullFace*> visible = visibleFaces(p, visibleSlots);

    // 2. Their corners: for points in convex position exactly the horizon vertices.
    std::set<Vertex*> corners;
    for (HullFace* f : visible) corners.insert(f->vertices, f->vertices + f->vertexCount);

    // 3. The horizon, counterclockwise seen from p. The ordering decides by orientations seen
    // from p; where horizon vertices line up as seen from p (p in the plane of a hidden face
    // beside the horizon) it may misplace one. Its cycle is kept only when it runs along the
    // horizon edges themselves; otherwise those edges give the cycle.
    int n = static_cast<int>(corners.size());
    Vertex** horizon = Geometry::orderCyclically(std::move(corners), p->coords, true);
    const std::map<Vertex*, Vertex*> horizonEdges = horizonOf(visible);
    if (!followsEdges(horizon, n, horizonEdges)) {
        delete[] horizon;
        horizon = walk(horizonEdges, n);
    }

    // 4. The centroid with p already counted: inside the hull that p joins.
    double* g = centroid();

    // 5. The fan, closing from h[n-1] back to h[0]; nothing when p sees no face.
    for (int i = 1; i <= n; ++i) {
        Vertex* a = horizon[i - 1];
        Vertex* b = horizon[i % n];
        HullFace* f = new HullFace(a, b, p, g);
        keepOrientation(f, a, b, p);
        addFace(f);
    }

    // 6. The visible faces leave only now; nothing refers to them afterwards. Their planes are
    //    marked dead and squeezed out once they make up half of facePlanes, so the scan stays
    //    over mostly live faces at a cost of O(1) per removed face overall.
    for (HullFace* f : visible) {
        faceMap.erase(f->id);
        detach(f);
        delete f;
    }
    for (std::size_t slot : visibleSlots) facePlanes[slot].face = nullptr;
    deadPlanes += visibleSlots.size();
    if (2 * deadPlanes > facePlanes.size()) {
        facePlanes.erase(std::remove_if(facePlanes.begin(), facePlanes.end(),
                                        [](const FacePlane& plane) { return !plane.face; }),
                         facePlanes.end());
        deadPlanes = 0;
    }

    // 7. Working arrays.
    delete[] horizon;
    delete[] g;
}

void ConvexHull::rebuildAroundNewApex(Vertex* p) {
    // Every earlier quadruple is flat, so a solid one must end in p. Take the first, in id
    // order, among the earlier vertices.
    std::vector<Vertex*> earlier;
    for (auto& entry : vertexMap) {
        if (entry.second != p) earlier.push_back(entry.second);
    }
    const std::size_t m = earlier.size();
    Vertex* seed[4] = {nullptr, nullptr, nullptr, p};
    for (std::size_t i = 0; i < m && !seed[0]; ++i) {
        for (std::size_t j = i + 1; j < m && !seed[0]; ++j) {
            for (std::size_t k = j + 1; k < m && !seed[0]; ++k) {
                if (!isFlatTetrahedron(earlier[i], earlier[j], earlier[k], p)) {
                    seed[0] = earlier[i];
                    seed[1] = earlier[j];
                    seed[2] = earlier[k];
                }
            }
        }
    }
    // p lies in the plane too: it is only stored, and the stand-in faces stay.
    if (!seed[0]) return;

    // 1. Drop the stand-in faces and restart from the solid tetrahedron alone. While vertexMap
    //    is refilled out of id order the centroid sums over it in full.
    std::vector<Vertex*> all;
    for (auto& entry : vertexMap) all.push_back(entry.second);
    releaseFaces();
    vertexMap.clear();
    sumsKept = false;
    for (Vertex* corner : seed) vertexMap[corner->id] = corner;
    buildTetrahedron(p);
    flat = false;

    // 2. The other vertices join one by one in ascending id, as any later point does, so
    // that the centroid used for their faces is that of the vertices already in the hull.
    for (Vertex* vertex : all) {
        if (vertexMap.count(vertex->id)) continue;
        vertexMap[vertex->id] = vertex;
        addToFaces(vertex);
    }

    // 3. Every vertex is back: the running sums start again from a full pass.
    resumVertices();
}
