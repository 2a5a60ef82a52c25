#include "geometry/ConvexHull.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "geometry/Face.h"
#include "geometry/FlatStart.h"
#include "geometry/HullNeighbors.h"
#include "geometry/RegionClosing.h"

using Geometry::HullFace;

namespace {

void attach(HullFace* f) {
    for (int i = 0; i < f->vertexCount; ++i) f->vertices[i]->incidentFaces.insert(f);
}

void detach(HullFace* f) {
    for (int i = 0; i < f->vertexCount; ++i) f->vertices[i]->incidentFaces.erase(f);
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

double* ConvexHull::centroid() const {
    double* mean = new double[3];
    sums.centroidInto(vertexMap, mean);
    return mean;
}

void ConvexHull::clear() {
    // Every vertex goes too, so the faces need not be taken out of their incident sets first.
    // The pool's faces hold nothing of their own to free: they go with the pool below.
    for (auto& entry : faceMap) {
        HullFace* f = entry.second;
        if (!HullRecords::holds(f)) {
            delete f;
        } else if (f->normal != f->normalStorage || f->vertices != f->cornerStorage) {
            f->~HullFace();
        }
    }
    faceMap.clear();
    facesMade = 0;
    for (auto& entry : vertexMap) HullRecords::destroy(entry.second);
    vertexMap.clear();
    records.rewind();
    region.forgetTwins();
    conflicts.stop();
    sums.resum(vertexMap);
    valid = false;
    flat = false;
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
    // 1. Every vertex is kept, with or without faces, and counts in the centroid from now on.
    const bool extendsSums = sums.extendedBy(vertexMap, p);
    vertexMap[p->id] = p;
    region.addTwin(p);
    sums.joined(vertexMap, p, extendsSums);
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
    sums.centroidInto(vertexMap, g);

    // u, v, w: the vertices other than p, in ascending id.
    Vertex* others[3];
    int found = 0;
    for (auto& entry : vertexMap) {
        if (entry.second != p) others[found++] = entry.second;
    }

    // F1 on u, v, w first, then one face on each of its ordered edges k0k1, k1k2, k2k0 with p.
    HullFace* base = records.makeFace(others[0], others[1], others[2], g);
    addFace(base);
    Vertex* k0 = base->vertices[0];
    Vertex* k1 = base->vertices[1];
    Vertex* k2 = base->vertices[2];
    HullFace* faces[4] = {base, records.makeFace(k0, k1, p, g), records.makeFace(k1, k2, p, g),
                          records.makeFace(k2, k0, p, g)};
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

    // 3. The horizon edges (from visible faces to the faces across them that are not), in
    //    order of discovery and sorted by start.
    HorizonEdges& found = foundEdgeScratch;
    HorizonEdges& horizonEdges = horizonEdgeScratch;
    horizonEdgesOf(visible, found, horizonEdges);

    // 4. Horizon edges that do not form one cycle would leave the fan open: a fold that
    //    rounding left split the region, and the faces that mend it join it.
    if (!visible.empty() && !isOneCycle(found, horizonEdges)) {
        RegionClosing::closeRegion(p, visible, corners, found, horizonEdges,
                                   [this](const std::vector<HullFace*>& tried,
                                          HorizonEdges& edgesFound, HorizonEdges& edgesSorted) {
                                       region.adopt(tried);
                                       horizonEdgesOf(tried, edgesFound, edgesSorted);
                                   });
    }

    // 5. The horizon cycle, counterclockwise seen from p. The ordering decides by orientations
    // seen from p; where horizon vertices line up as seen from p (p in the plane of a hidden
    // face beside the horizon) it may misplace one. Its cycle is kept only when it runs along
    // the horizon edges themselves; otherwise those edges give the cycle.
    std::vector<Vertex*>& horizon = horizonScratch;
    horizon.resize(corners.size());
    Geometry::orderCyclically(corners.data(), static_cast<int>(corners.size()), p->coords, true,
                              horizon.data());
    if (!followsEdges(horizon.data(), static_cast<int>(horizon.size()), horizonEdges)) {
        walkHorizon(horizonEdges, horizon);
    }
    const int n = static_cast<int>(horizon.size());

    // 6. The centroid with p already counted: inside the hull that p joins.
    double g[3];
    sums.centroidInto(vertexMap, g);

    // 7. The fan, closing from h[n-1] back to h[0]; nothing when p sees no face. Its links
    //    replace those of the faces that leave.
    fanScratch.clear();
    for (int i = 1; i <= n; ++i) {
        Vertex* a = horizon[i - 1];
        Vertex* b = horizon[i % n];
        HullFace* f = records.makeFanFace(a, b, p, g);
        keepOrientation(f, a, b, p);
        addFace(f);
        fanScratch.push_back(f);
    }
    linkFan(
        fanScratch, horizon, p, found, horizonEdges,
        [this](const HullFace* f) { return region.inRegion(f); }, beyondScratch);

    // 8. The visible faces leave only now; nothing refers to them afterwards.
    removedScratch.clear();
    for (HullFace* f : visible) {
        removedScratch.push_back(f->id);
        faceMap.erase(f->id);
        --facesMade;
        detach(f);
        records.release(f);
    }
}

void ConvexHull::rebuildAroundNewApex(Vertex* p) {
    // Every earlier quadruple is flat, so a solid one must end in p. Take the first, in id
    // order, among the earlier vertices.
    std::vector<Vertex*> earlier;
    for (auto& entry : vertexMap) {
        if (entry.second != p) earlier.push_back(entry.second);
    }
    Vertex* seed[4];
    // p lies in the plane too: it is only stored, and the stand-in faces stay.
    if (!firstSolidTetrahedron(earlier, p, seed)) return;

    // 1. Drop the stand-in faces and restart from the solid tetrahedron alone. While vertexMap
    //    is refilled out of id order the centroid sums over it in full.
    std::vector<Vertex*> all;
    for (auto& entry : vertexMap) all.push_back(entry.second);
    releaseFaces();
    vertexMap.clear();
    sums.suspend();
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
    sums.resum(vertexMap);
}

void ConvexHull::releaseFaces() {
    for (auto& entry : faceMap) {
        detach(entry.second);
        records.release(entry.second);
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
        if (HullVisibility::sees(entry.second, p)) visible.push_back(entry.second);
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

void ConvexHull::horizonEdgesOf(const std::vector<HullFace*>& visible, HorizonEdges& found,
                                HorizonEdges& edges) {
    // A closed surface over k vertices has 2k - 4 faces, each edge in two of them, and the
    // links name the one face across each edge (p is in vertexMap already, not yet on a face).
    if (faceMap.size() + 6 == 2 * vertexMap.size()) {
        region.horizonOf(visible, found);
    } else {
        regionScratch.assign(visible.begin(), visible.end());
        std::sort(regionScratch.begin(), regionScratch.end(), std::less<const HullFace*>());
        horizonByIncidentSets(visible, regionScratch, found);
    }
    sortHorizon(found, orderScratch, edges);
}
