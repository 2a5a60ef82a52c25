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
#include "geometry/HullNeighbors.h"
#include "geometry/Numeric.h"

using Geometry::HullFace;

namespace {

// (p - k0) . normal for a face with first corner k0: positive when p lies outside the face's
// plane, on the side its normal points to.
double heightOver(const HullFace* f, const Vertex* p) {
    return heightAbove(f->vertices[0]->coords, f->normal, p->coords);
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

// The visible-region search passes through faces whose height lies above this many units of
// the rounding bound below zero: the rounding of the height itself, and the fold of up to the
// visibility margin that an earlier point within the margin of a face leaves, are both far
// smaller.
constexpr double passingUnits = 16.0 * roundingUnits;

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
using HorizonEdge = VisibleRegion::HorizonEdge;
using HorizonEdges = std::vector<HorizonEdge>;

// `found` in order of discovery into `edges`; `order` is scratch.
void sortHorizon(const HorizonEdges& found, std::vector<std::size_t>& order, HorizonEdges& edges) {
    order.resize(found.size());
    for (std::size_t i = 0; i < found.size(); ++i) order[i] = i;
    // By start, equal starts in order of discovery; the last of each run is kept.
    std::sort(order.begin(), order.end(), [&found](std::size_t left, std::size_t right) {
        if (found[left].from != found[right].from)
            return std::less<Vertex*>()(found[left].from, found[right].from);
        return left < right;
    });
    edges.clear();
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (i + 1 < order.size() && found[order[i + 1]].from == found[order[i]].from) continue;
        edges.push_back(found[order[i]]);
    }
}

// The horizon edge that starts at a, or null when none does.
const HorizonEdge* edgeFrom(const HorizonEdges& edges, const Vertex* a) {
    const auto at = std::lower_bound(edges.begin(), edges.end(), a,
                                     [](const HorizonEdge& edge, const Vertex* start) {
                                         return std::less<const Vertex*>()(edge.from, start);
                                     });
    return at != edges.end() && at->from == a ? &*at : nullptr;
}

// True when the n vertices of h, taken cyclically, run along exactly the horizon edges.
bool followsEdges(const Vertex* const* h, int n, const HorizonEdges& edges) {
    if (static_cast<std::size_t>(n) != edges.size()) return false;
    for (int i = 1; i <= n; ++i) {
        const HorizonEdge* edge = edgeFrom(edges, h[i - 1]);
        if (!edge || edge->to != h[i % n]) return false;
    }
    return true;
}

// The horizon cycle read off its edges, from the edge of the smallest vertex address. A
// horizon that is not one simple cycle is read as far as it goes.
void walk(const HorizonEdges& edges, std::vector<Vertex*>& h) {
    h.clear();
    if (edges.empty()) return;
    Vertex* at = edges.front().from;
    do {
        h.push_back(at);
        const HorizonEdge* edge = edgeFrom(edges, at);
        at = edge ? edge->to : nullptr;
    } while (at && at != h[0] && h.size() < edges.size());
}

bool hasCorner(const Geometry::Face* f, const Vertex* v) {
    return std::find(f->vertices, f->vertices + f->vertexCount, v) != f->vertices + f->vertexCount;
}

// The horizon edges found from the incident sets instead of the links, for a hull that is not a
// closed surface over all its vertices (a vertex that saw no face, or a surface broken by
// rounding), where an edge may lie in other than two faces: each face at b that has a as a
// corner too, is not f and is not visible, gives an edge. `region` tells the visible faces.
void horizonByIncidentSets(const std::vector<HullFace*>& visible, const VisibleRegion& region,
                           HorizonEdges& found) {
    found.clear();
    for (HullFace* f : visible) {
        for (int c = 0; c < 3; ++c) {
            Vertex* a = f->vertices[c];
            Vertex* b = f->vertices[(c + 1) % 3];
            for (Geometry::Face* across : b->incidentFaces) {
                auto* face = static_cast<HullFace*>(across);
                if (face == f || !hasCorner(face, a) || region.inRegion(face)) continue;
                found.push_back({a, b, face});
            }
        }
    }
}

// The corners of `faces`, in ascending address and each once, into `corners`.
void collectCorners(const std::vector<HullFace*>& faces, std::vector<Vertex*>& corners) {
    corners.clear();
    for (const HullFace* f : faces)
        corners.insert(corners.end(), f->vertices, f->vertices + f->vertexCount);
    std::sort(corners.begin(), corners.end(), std::less<Vertex*>());
    corners.erase(std::unique(corners.begin(), corners.end()), corners.end());
}

// True when the horizon edges, `found` in order of discovery and `edges` as sortHorizon leaves
// them, form one simple cycle: no vertex starts two edges, and the walk from any edge runs
// through all of them back to its start. Only then does the fan over them close the surface.
bool isOneCycle(const HorizonEdges& found, const HorizonEdges& edges) {
    if (edges.size() < 3 || found.size() != edges.size()) return false;
    const Vertex* start = edges.front().from;
    const Vertex* at = start;
    for (std::size_t step = 1; step <= edges.size(); ++step) {
        const HorizonEdge* edge = edgeFrom(edges, at);
        if (!edge) return false;
        at = edge->to;
        if (at == start) return step == edges.size();
    }
    return false;
}

// True when the faces f and g have two corners in common.
bool sharesEdge(const HullFace* f, const HullFace* g) {
    int common = 0;
    for (int c = 0; c < 3; ++c) common += hasCorner(g, f->vertices[c]) ? 1 : 0;
    return common >= 2;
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

ConvexHull::SearchAudit* ConvexHull::audit = nullptr;

ConvexHull::~ConvexHull() { clear(); }

bool ConvexHull::sees(const HullFace* f, const Vertex* p) {
    const double height = heightOver(f, p);
    return height > 0.0 && height > roundingUnits * heightRoundingBound(f, p);
}

ConvexHull::Side ConvexHull::sideOf(const HullFace* f, const Vertex* p) {
    const double height = heightOver(f, p);
    const double bound = heightRoundingBound(f, p);
    // The first test is sees' own.
    if (height > 0.0 && height > roundingUnits * bound) return Side::outside;
    if (height > -passingUnits * bound) return Side::nearPlane;
    return Side::behind;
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
    for (auto& entry : faceMap) delete entry.second;
    faceMap.clear();
    facesMade = 0;
    for (auto& entry : vertexMap) delete entry.second;
    vertexMap.clear();
    region.forgetTwins();
    conflicts.stop();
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
    facesMade = 0;
}

void ConvexHull::addFace(HullFace* f) {
    attach(f);
    // Ids only grow, so the new entry goes last and the hint saves the search.
    faceMap.insert_or_assign(faceMap.end(), f->id, f);
    ++facesMade;
}

void ConvexHull::scanVisible(const Vertex* p, std::vector<HullFace*>& visible) const {
    visible.clear();
    for (const auto& entry : faceMap) {
        if (sees(entry.second, p)) visible.push_back(entry.second);
    }
}

void ConvexHull::visibleFaces(const Vertex* p, HullFace* seed, std::vector<HullFace*>& visible) {
    // faceMap is public: a face entered or removed other than by the hull has no links, or
    // leaves links dangling, and only the scan can be trusted with it.
    const bool ownFacesOnly = faceMap.size() == facesMade;
    if (seed && !flat && ownFacesOnly && region.search(seed, p, visible)) {
        if (audit) {
            ++audit->searched;
            std::vector<HullFace*> scanned;
            scanVisible(p, scanned);
            if (scanned != visible) ++audit->disagreed;
        }
        return;
    }
    if (audit) ++audit->scanned;
    scanVisible(p, visible);
    region.adopt(visible);
}

void ConvexHull::insert(Vertex* p, const Vertex* const* planeTriangle) {
    insertFrom(p, valid && !flat ? region.seedUnder(planeTriangle, p) : nullptr);
}

void ConvexHull::insertAll(const std::vector<Vertex*>& vertices) {
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        insertFrom(vertices[i], conflicts.seedOf(i));
        if (conflicts.started()) {
            conflicts.handOn(i, removedScratch, fanScratch, beyondScratch, faceMap);
        } else if (valid && !flat) {
            // The hull is solid from here on: every point to come gets its record.
            conflicts.start(vertices, i + 1, faceMap);
        }
    }
    conflicts.stop();
}

void ConvexHull::insertFrom(Vertex* p, HullFace* seed) {
    // 1. Every vertex is kept, with or without faces. The centroid sums run in ascending id, so
    //    a vertex newer than all others extends them; one that arrives out of order resums.
    const bool extendsSums =
        sumsMatchVertices() && (vertexMap.empty() || p->id > vertexMap.rbegin()->first);
    vertexMap[p->id] = p;
    region.addTwin(p);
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
    addToFaces(p, seed);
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
    HullFace* base = new HullFace(others[0], others[1], others[2], g);
    addFace(base);
    Vertex* k0 = base->vertices[0];
    Vertex* k1 = base->vertices[1];
    Vertex* k2 = base->vertices[2];
    HullFace* faces[4] = {base, new HullFace(k0, k1, p, g), new HullFace(k1, k2, p, g),
                          new HullFace(k2, k0, p, g)};
    for (int side = 1; side < 4; ++side) addFace(faces[side]);
    linkShared(faces, 4);
}

void ConvexHull::addToFaces(Vertex* p, HullFace* seed) {
    // 1. Visible faces, in ascending id.
    std::vector<HullFace*>& visible = visibleScratch;
    visibleFaces(p, seed, visible);

    // 2. Their corners, in ascending address and each once (the order a set of them has): for
    //    points in convex position exactly the horizon vertices.
    std::vector<Vertex*>& corners = cornerScratch;
    collectCorners(visible, corners);

    // 3. The horizon edges (from visible faces to the faces across them that are not), sorted
    //    by start.
    HorizonEdges& horizonEdges = horizonEdgeScratch;
    horizonEdgesOf(visible, horizonEdges);

    // 4. Horizon edges that do not form one cycle would leave the fan open: a fold that
    //    rounding left split the region, and the faces that mend it join it (see closeRegion).
    if (!visible.empty() && !isOneCycle(foundEdgeScratch, horizonEdges))
        closeRegion(p, visible, corners, horizonEdges);

    // 5. The horizon cycle, counterclockwise seen from p. The ordering decides by orientations
    // seen from p; where horizon vertices line up as seen from p (p in the plane of a hidden
    // face beside the horizon) it may misplace one. Its cycle is kept only when it runs along
    // the horizon edges themselves; otherwise those edges give the cycle.
    std::vector<Vertex*>& horizon = horizonScratch;
    horizon.resize(corners.size());
    Geometry::orderCyclically(corners.data(), static_cast<int>(corners.size()), p->coords, true,
                              horizon.data());
    if (!followsEdges(horizon.data(), static_cast<int>(horizon.size()), horizonEdges)) {
        walk(horizonEdges, horizon);
    }
    const int n = static_cast<int>(horizon.size());

    // 6. The centroid with p already counted: inside the hull that p joins.
    double g[3];
    centroidInto(g);

    // 7. The fan, closing from h[n-1] back to h[0]; nothing when p sees no face.
    fanScratch.clear();
    for (int i = 1; i <= n; ++i) {
        Vertex* a = horizon[i - 1];
        Vertex* b = horizon[i % n];
        HullFace* f = new HullFace(a, b, p, g);
        keepOrientation(f, a, b, p);
        addFace(f);
        fanScratch.push_back(f);
    }
    // Each fan face lies across its horizon edge from the face beyond and across its edges at p
    // from the fan faces before and after it. A face beyond an edge the horizon cycle left out
    // (a horizon that is not one simple cycle) is unlinked there rather than left pointing at a
    // face about to go.
    for (const HorizonEdge& edge : foundEdgeScratch) {
        if (!edge.beyond) continue;
        const int slot = edgeSlot(edge.beyond, edge.from, edge.to);
        if (slot >= 0 && region.inRegion(edge.beyond->neighbors[slot]))
            edge.beyond->neighbors[slot] = nullptr;
    }
    beyondScratch.clear();
    for (int i = 0; i < n; ++i) {
        Vertex* a = horizon[i];
        Vertex* b = horizon[(i + 1) % n];
        const HorizonEdge* edge = edgeFrom(horizonEdges, a);
        if (edge && edge->to == b && edge->beyond) {
            linkAcross(fanScratch[i], edge->beyond, a, b);
            beyondScratch.push_back(edge->beyond);
        }
        linkAcross(fanScratch[i], fanScratch[(i + 1) % n], b, p);
    }

    // 8. The visible faces leave only now; nothing refers to them afterwards.
    removedScratch.clear();
    for (HullFace* f : visible) {
        removedScratch.push_back(f->id);
        faceMap.erase(f->id);
        --facesMade;
        detach(f);
        delete f;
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
        addToFaces(vertex, nullptr);
    }

    // 3. Every vertex is back: the running sums start again from a full pass.
    resumVertices();
}

void ConvexHull::horizonEdgesOf(const std::vector<HullFace*>& visible, HorizonEdges& edges) {
    // A closed surface over k vertices has 2k - 4 faces, each edge in two of them, and the
    // links name the one face across each edge (p is in vertexMap already, not yet on a face).
    if (faceMap.size() + 6 == 2 * vertexMap.size()) {
        region.horizonOf(visible, foundEdgeScratch);
    } else {
        horizonByIncidentSets(visible, region, foundEdgeScratch);
    }
    sortHorizon(foundEdgeScratch, orderScratch, edges);
}

void ConvexHull::closeRegion(const Vertex* p, std::vector<HullFace*>& visible,
                             std::vector<Vertex*>& corners, HorizonEdges& edges) {
    // Why the region can fall apart. A point that lay in front of a face by less than the
    // visibility margin left that face standing, and its own fan folds against it by up to the
    // margin; lifts that are coplanar up to the rounding of their heights (a ring of cocircular
    // points with the apex far out) leave many such folds side by side. A later point may then
    // see faces on both sides of a fold but not the fold's faces between them: the faces it
    // sees touch at a vertex only, or enclose faces it does not see, and a fan over those
    // horizon edges would not close the surface.
    // The invariant kept: the region that is replaced is a disk bounded by one cycle through
    // all its corners (so the fan closes the surface and keeps every vertex on it), it holds
    // every face p lies in front of by more than the wider near margin (passingUnits), and p
    // lies in front of the plane of every face it holds.
    // 1. Mend the fold: take in, ring by ring across the horizon, the faces whose plane p lies
    //    above by less than the margin (a positive height), until the region is such a disk.
    //    No face p lies behind is removed.
    const std::vector<HullFace*> seen = visible;
    // Takes `visible` as the region, in ascending id, and tells whether it is such a disk.
    const auto closesAsDisk = [&]() {
        std::sort(visible.begin(), visible.end(),
                  [](const HullFace* left, const HullFace* right) { return left->id < right->id; });
        region.adopt(visible);
        collectCorners(visible, corners);
        horizonEdgesOf(visible, edges);
        return isOneCycle(foundEdgeScratch, edges) && edges.size() == corners.size();
    };
    std::vector<HullFace*> fold;
    for (;;) {
        fold.clear();
        for (const HorizonEdge& edge : foundEdgeScratch) {
            HullFace* beyond = edge.beyond;
            if (!beyond || region.inRegion(beyond) ||
                std::find(fold.begin(), fold.end(), beyond) != fold.end())
                continue;
            if (heightOver(beyond, p) > 0.0 && sideOf(beyond, p) == Side::nearPlane)
                fold.push_back(beyond);
        }
        if (fold.empty()) break;
        visible.insert(visible.end(), fold.begin(), fold.end());
        if (closesAsDisk()) return;
    }
    // 2. Otherwise leave the far side of the fold standing: keep the piece of the region (faces
    //    joined across edges) that holds the face p lies furthest in front of, provided p lies
    //    within the near margin of every face of the other pieces. The fold left is then no
    //    deeper than the margin the visible-region search already passes through.
    visible.clear();
    HullFace* furthest = seen.front();
    for (HullFace* f : seen) {
        if (heightOver(f, p) > heightOver(furthest, p)) furthest = f;
    }
    visible.push_back(furthest);
    for (std::size_t at = 0; at < visible.size(); ++at) {
        for (HullFace* f : seen) {
            if (std::find(visible.begin(), visible.end(), f) == visible.end() &&
                sharesEdge(f, visible[at]))
                visible.push_back(f);
        }
    }
    const bool othersNear = std::all_of(seen.begin(), seen.end(), [&](const HullFace* f) {
        return std::find(visible.begin(), visible.end(), f) != visible.end() ||
               heightOver(f, p) <= passingUnits * heightRoundingBound(f, p);
    });
    if (othersNear && closesAsDisk()) return;
    // 3. Neither: the region stays as p's visibility made it.
    visible = seen;
    region.adopt(visible);
    collectCorners(visible, corners);
    horizonEdgesOf(visible, edges);
}
