#include "geometry/ConvexHull.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "geometry/Face.h"
#include "geometry/PlaneScan.h"
#include "geometry/SpareRecords.h"

using Geometry::HullFace;

namespace {

// (p - k0) . normal for a face with first corner k0: positive when p lies outside the face's
// plane, on the side its normal points to. sees calls this on the face itself; the visibility
// scan (positiveHeights) evaluates the same expression on the copies in facePlanes, with the
// same bits.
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

// facePlanes is squeezed once more than one entry in this many is dead.
constexpr std::size_t deadShare = 8;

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
// The edges come back sorted by a (vertex address), one per a: where a starts two edges the
// later one in visible-face order stands, as an assignment edges[a] = b would leave it.
using HorizonEdges = std::vector<std::pair<Vertex*, Vertex*>>;

bool hasCorner(const Geometry::Face* f, const Vertex* v) {
    return std::find(f->vertices, f->vertices + f->vertexCount, v) != f->vertices + f->vertexCount;
}

HorizonEdges horizonOf(const std::vector<HullFace*>& visible) {
    // visible is short (the faces one point sees); sorted by address it answers "is this face
    // visible" by binary search without the nodes of a set.
    std::vector<const Geometry::Face*> seen(visible.begin(), visible.end());
    std::sort(seen.begin(), seen.end(), std::less<const Geometry::Face*>());
    const auto isSeen = [&seen](const Geometry::Face* f) {
        return std::binary_search(seen.begin(), seen.end(), f, std::less<const Geometry::Face*>());
    };
    HorizonEdges found;
    for (const HullFace* f : visible) {
        for (int c = 0; c < 3; ++c) {
            Vertex* a = f->vertices[c];
            Vertex* b = f->vertices[(c + 1) % 3];
            // The faces at b that have a as a corner too (a face is in the incident set of
            // exactly its corners) share the edge.
            for (const Geometry::Face* across : b->incidentFaces) {
                if (across == f || !hasCorner(across, a) || isSeen(across)) continue;
                found.emplace_back(a, b);
            }
        }
    }
    // Stable, so equal starts keep their order of discovery; the last of each run is kept.
    std::stable_sort(found.begin(), found.end(), [](const auto& left, const auto& right) {
        return std::less<Vertex*>()(left.first, right.first);
    });
    HorizonEdges edges;
    edges.reserve(found.size());
    for (std::size_t i = 0; i < found.size(); ++i) {
        if (i + 1 < found.size() && found[i + 1].first == found[i].first) continue;
        edges.push_back(found[i]);
    }
    return edges;
}

// The end of the horizon edge that starts at a, or null when none does.
Vertex* edgeFrom(const HorizonEdges& edges, const Vertex* a) {
    const auto at =
        std::lower_bound(edges.begin(), edges.end(), a,
                         [](const std::pair<Vertex*, Vertex*>& edge, const Vertex* start) {
                             return std::less<const Vertex*>()(edge.first, start);
                         });
    return at != edges.end() && at->first == a ? at->second : nullptr;
}

// True when the n vertices of h, taken cyclically, run along exactly the horizon edges.
bool followsEdges(const Vertex* const* h, int n, const HorizonEdges& edges) {
    if (static_cast<std::size_t>(n) != edges.size()) return false;
    for (int i = 1; i <= n; ++i) {
        if (edgeFrom(edges, h[i - 1]) != h[i % n]) return false;
    }
    return true;
}

// The horizon cycle read off its edges, from the edge of the smallest vertex address. A
// horizon that is not one simple cycle is read as far as it goes.
std::vector<Vertex*> walk(const HorizonEdges& edges) {
    std::vector<Vertex*> h;
    if (edges.empty()) return h;
    Vertex* at = edges.front().first;
    do {
        h.push_back(at);
        at = edgeFrom(edges, at);
    } while (at && at != h[0] && h.size() < edges.size());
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

ConvexHull::~ConvexHull() {
    clear();
    for (HullFace* f : spareFaces) {
        markInUse(f, sizeof(HullFace));
        delete f;
    }
}

void ConvexHull::spare(HullFace* f) {
    spareFaces.push_back(f);
    markSpare(f, sizeof(HullFace));
}

HullFace* ConvexHull::makeFace(Vertex* u, Vertex* v, Vertex* w, const double* g) {
    if (spareFaces.empty()) return new HullFace(u, v, w, g);
    HullFace* f = spareFaces.back();
    spareFaces.pop_back();
    markInUse(f, sizeof(HullFace));
    f->remake(u, v, w, g);
    return f;
}

bool ConvexHull::sees(const HullFace* f, const Vertex* p) {
    const Vertex* k0 = f->vertices[0];
    const double corner[3] = {k0->x(), k0->y(), k0->z()};
    const double height = heightAbove(corner, f->normal, p);
    return height > 0.0 && clearsRounding(height, f, p);
}

double* ConvexHull::centroid() const {
    double* mean = new double[3];
    centroidInto(mean);
    return mean;
}

void ConvexHull::centroidInto(double* sum) const {
    for (int axis = 0; axis < 3; ++axis) sum[axis] = 0.0;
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
    // Every vertex goes too, so the faces need not be taken out of their incident sets first.
    for (auto& entry : faceMap) spare(entry.second);
    faceMap.clear();
    facePlanes.clear();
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
}

void ConvexHull::FacePlanes::clear() {
    face.clear();
    entry.clear();
    for (std::vector<double>* column :
         {&cornerX, &cornerY, &cornerZ, &normalX, &normalY, &normalZ}) {
        column->clear();
    }
    dead = 0;
}

void ConvexHull::FacePlanes::reserve(std::size_t count) {
    face.reserve(count);
    entry.reserve(count);
    for (std::vector<double>* column :
         {&cornerX, &cornerY, &cornerZ, &normalX, &normalY, &normalZ}) {
        column->reserve(count);
    }
}

void ConvexHull::FacePlanes::append(std::map<std::uint32_t, HullFace*>::iterator at) {
    HullFace* f = at->second;
    const Vertex* k0 = f->vertices[0];
    face.push_back(f);
    entry.push_back(at);
    cornerX.push_back(k0->x());
    cornerY.push_back(k0->y());
    cornerZ.push_back(k0->z());
    normalX.push_back(f->normal[0]);
    normalY.push_back(f->normal[1]);
    normalZ.push_back(f->normal[2]);
}

void ConvexHull::FacePlanes::squeeze() {
    std::size_t kept = 0;
    for (std::size_t slot = 0; slot < face.size(); ++slot) {
        if (!face[slot]) continue;
        face[kept] = face[slot];
        entry[kept] = entry[slot];
        cornerX[kept] = cornerX[slot];
        cornerY[kept] = cornerY[slot];
        cornerZ[kept] = cornerZ[slot];
        normalX[kept] = normalX[slot];
        normalY[kept] = normalY[slot];
        normalZ[kept] = normalZ[slot];
        ++kept;
    }
    face.resize(kept);
    entry.resize(kept);
    for (std::vector<double>* column :
         {&cornerX, &cornerY, &cornerZ, &normalX, &normalY, &normalZ}) {
        column->resize(kept);
    }
    dead = 0;
}

void ConvexHull::addFace(HullFace* f) {
    attach(f);
    // Ids only grow, so the new entry goes last and the hint saves the search.
    const auto at = faceMap.insert_or_assign(faceMap.end(), f->id, f);
    // Face ids only grow, so appending keeps facePlanes in ascending id; a face that would
    // break the order (never made by this hull) sends the array back to faceMap.
    if (facePlanes.size() > 0) {
        const HullFace* last = facePlanes.face.back();
        if (!last || last->id > f->id) {
            rebuildFacePlanes();
            return;
        }
    }
    facePlanes.append(at);
}

void ConvexHull::rebuildFacePlanes() {
    facePlanes.clear();
    facePlanes.reserve(faceMap.size());
    for (auto at = faceMap.begin(); at != faceMap.end(); ++at) facePlanes.append(at);
}

void ConvexHull::syncFacePlanes() {
    // faceMap is public: faces entered or removed other than by the hull show up as a count
    // that no longer matches, and the copies are taken afresh.
    if (facePlanes.size() - facePlanes.dead != faceMap.size()) rebuildFacePlanes();
}

void ConvexHull::visibleFaces(const Vertex* p, std::vector<HullFace*>& visible,
                              std::vector<std::size_t>& slots) {
    visible.clear();
    slots.clear();
    // The heights of all planes first, several planes a step, with the operations of
    // heightAbove in its order; most faces fail the sign already, and only the others (and of
    // those only live ones) get the rounding bound.
    const PlaneColumns planes{facePlanes.cornerX.data(), facePlanes.cornerY.data(),
                              facePlanes.cornerZ.data(), facePlanes.normalX.data(),
                              facePlanes.normalY.data(), facePlanes.normalZ.data(),
                              facePlanes.size()};
    const double point[3] = {p->x(), p->y(), p->z()};
    positiveHeights(planes, point, aboveScratch);
    for (const PositiveHeight& above : aboveScratch) {
        HullFace* f = facePlanes.face[above.slot];
        if (f && clearsRounding(above.height, f, p)) {
            visible.push_back(f);
            slots.push_back(above.slot);
        }
    }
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
    double g[3];
    centroidInto(g);

    // u, v, w: the vertices other than p, in ascending id.
    Vertex* others[3];
    int found = 0;
    for (auto& entry : vertexMap) {
        if (entry.second != p) others[found++] = entry.second;
    }

    // F1 on u, v, w first, then one face on each of its ordered edges k0k1, k1k2, k2k0 with p.
    HullFace* base = makeFace(others[0], others[1], others[2], g);
    addFace(base);
    Vertex* k0 = base->vertices[0];
    Vertex* k1 = base->vertices[1];
    Vertex* k2 = base->vertices[2];
    HullFace* sides[3] = {makeFace(k0, k1, p, g), makeFace(k1, k2, p, g), makeFace(k2, k0, p, g)};
    for (HullFace* side : sides) addFace(side);
}

void ConvexHull::addToFaces(Vertex* p) {
    // 1. Visible faces, in ascending id.
    syncFacePlanes();
    std::vector<HullFace*>& visible = visibleScratch;
    std::vector<std::size_t>& visibleSlots = slotScratch;
    visibleFaces(p, visible, visibleSlots);

    // 2. Their corners, in ascending address and each once (the order a set of them has): for
    //    points in convex position exactly the horizon vertices.
    std::vector<Vertex*> corners;
    corners.reserve(3 * visible.size());
    for (HullFace* f : visible)
        corners.insert(corners.end(), f->vertices, f->vertices + f->vertexCount);
    std::sort(corners.begin(), corners.end(), std::less<Vertex*>());
    corners.erase(std::unique(corners.begin(), corners.end()), corners.end());

    // 3. The horizon, counterclockwise seen from p. The ordering decides by orientations seen
    // from p; where horizon vertices line up as seen from p (p in the plane of a hidden face
    // beside the horizon) it may misplace one. Its cycle is kept only when it runs along the
    // horizon edges themselves; otherwise those edges give the cycle.
    std::vector<Vertex*> horizon(corners.size());
    Geometry::orderCyclically(corners.data(), static_cast<int>(corners.size()), p->coords, true,
                              horizon.data());
    const HorizonEdges horizonEdges = horizonOf(visible);
    if (!followsEdges(horizon.data(), static_cast<int>(horizon.size()), horizonEdges)) {
        horizon = walk(horizonEdges);
    }
    const int n = static_cast<int>(horizon.size());

    // 4. The centroid with p already counted: inside the hull that p joins.
    double g[3];
    centroidInto(g);

    // 5. The fan, closing from h[n-1] back to h[0]; nothing when p sees no face.
    for (int i = 1; i <= n; ++i) {
        Vertex* a = horizon[i - 1];
        Vertex* b = horizon[i % n];
        HullFace* f = makeFace(a, b, p, g);
        keepOrientation(f, a, b, p);
        addFace(f);
    }

    // 6. The visible faces leave only now; nothing refers to them afterwards. Their planes are
    //    marked dead and squeezed out once they make up an eighth of facePlanes: every scan
    //    then reads nearly only live faces, and each removed face costs at most eight entry
    //    copies overall.
    //    (Should the fan have sent facePlanes back to faceMap, the slots no longer hold these
    //    faces; the planes are then taken afresh once the faces are gone.)
    bool planesMoved = false;
    for (std::size_t i = 0; i < visible.size(); ++i) {
        HullFace* f = visible[i];
        const std::size_t slot = visibleSlots[i];
        if (facePlanes.face[slot] == f) {
            faceMap.erase(facePlanes.entry[slot]);
            facePlanes.face[slot] = nullptr;
            ++facePlanes.dead;
        } else {
            faceMap.erase(f->id);
            planesMoved = true;
        }
        detach(f);
        spare(f);
    }
    if (planesMoved) {
        rebuildFacePlanes();
    } else if (deadShare * facePlanes.dead > facePlanes.size()) {
        facePlanes.squeeze();
    }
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
