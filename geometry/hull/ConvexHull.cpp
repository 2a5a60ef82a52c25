#include "geometry/hull/ConvexHull.h"

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "geometry/hull/FlatStart.h"
#include "geometry/hull/HullNeighbors.h"
#include "geometry/hull/HullVisibility.h"
#include "geometry/kernel/Face.h"
#include "geometry/kernel/Numeric.h"

using Geometry::HullFace;

namespace {

void attach(HullFace* f) {
    for (int i = 0; i < f->vertexCount; ++i) f->vertices[i]->incidentFaces.insert(f);
}

void detach(HullFace* f) {
    for (int i = 0; i < f->vertexCount; ++i) f->vertices[i]->incidentFaces.erase(f);
}

}  // namespace

ConvexHull::~ConvexHull() { clear(); }

double* ConvexHull::centroid() const {
    double* mean = new double[3]{0.0, 0.0, 0.0};
    for (const auto& entry : vertexMap) {
        for (int axis = 0; axis < 3; ++axis) mean[axis] += entry.second->coords[axis];
    }
    const double count = static_cast<double>(vertexMap.size());
    for (int axis = 0; axis < 3; ++axis) mean[axis] /= count;
    return mean;
}

void ConvexHull::clear() {
    // Every vertex goes too, so the faces need not be taken out of their incident sets first.
    // The pool's faces hold nothing of their own to free: they go with the pool below.
    for (auto& entry : faceMap) {
        if (!HullRecords::holds(entry.second)) delete entry.second;
    }
    faces.clear();
    linked = true;
    for (auto& entry : vertexMap) HullRecords::destroy(entry.second);
    vertexMap.clear();
    records.rewind();
    region.forgetTwins();
    conflicts.stop();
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
            conflicts.handOn(i, removedScratch, fanScratch, beyondScratch);
        } else if (valid && !flat) {
            // The hull is solid from here on: every point to come gets its record.
            conflicts.start(vertices, i + 1, faceMap);
        }
    }
    conflicts.stop();
}

void ConvexHull::insertFrom(Vertex* p, HullFace* seed) {
    // 1. Every vertex is kept, with or without faces.
    vertexMap[p->id] = p;
    region.addTwin(p);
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

// The tetrahedron on the four vertices, p the newest:
//
//            p                 base = (k0, k1, k2), turned so that p lies behind it
//          / | \               the sides on its edges run the other way along them:
//         /  |  \              (k1, k0, p), (k2, k1, p), (k0, k2, p)
//       k0 --|-- k2
//         \  |  /
//          \ | /
//            k1
void ConvexHull::buildTetrahedron(Vertex* p) {
    valid = true;

    // u, v, w: the vertices other than p, in ascending id.
    Vertex* others[3];
    int found = 0;
    for (auto& entry : vertexMap) {
        if (entry.second != p) others[found++] = entry.second;
    }

    // The base first, then one face on each of its edges k0k1, k1k2, k2k0 with p. Of four lifts
    // in one plane (a flat start) either turn will do.
    Vertex* k0 = others[0];
    Vertex* k1 = others[1];
    Vertex* k2 = others[2];
    // p in front of (k0, k1, k2), by the hull's side test (HullVisibility.h): turn the base.
    if (inCircleSign(k0->coords, k1->coords, k2->coords, p->coords) < 0) std::swap(k1, k2);
    HullFace* faces[4] = {records.makeFace(k0, k1, k2), nullptr, nullptr, nullptr};
    faces[1] = records.makeFace(k1, k0, p);
    faces[2] = records.makeFace(k2, k1, p);
    faces[3] = records.makeFace(k0, k2, p);
    for (HullFace* f : faces) addFace(f);
    linkShared(faces, 4);
}

void ConvexHull::addToFaces(Vertex* p, HullFace* seed) {
    std::vector<HullFace*>& visible = visibleScratch;
    std::vector<Vertex*>& horizon = horizonScratch;
    std::vector<HullFace*>& edgeBeyond = edgeBeyondScratch;
    // Steps 1 to 3 in one search where it can vouch for them (searchedHorizon).
    if (!searchedHorizon(p, seed)) {
        // 1. Visible faces, in ascending id.
        visibleFaces(p, seed, visible);

        // 2. The horizon edges (from visible faces to the faces across them that are not), in
        //    order of discovery and sorted by start. The side test is exact, so the visible
        //    faces form a disk and their horizon one cycle.
        HorizonEdges& found = foundEdgeScratch;
        HorizonEdges& horizonEdges = horizonEdgeScratch;
        horizonEdgesOf(visible, found, horizonEdges);

        // 3. The horizon cycle, from its vertex first in the plane, and the face beyond each of
        //    its edges. A face beyond an edge that the cycle left out no longer names the region.
        walkHorizon(horizonEdges, horizon);
        beyondOfCycle(horizon, horizonEdges, edgeBeyond);
        unlinkFromRegion(found, [this](const HullFace* f) { return region.inRegion(f); });
    }
    const int n = static_cast<int>(horizon.size());

    // 4. The fan, closing from h[n-1] back to h[0]; nothing when p sees no face. Each face runs
    //    a -> b -> p, as the visible face it replaces ran along the horizon edge a -> b. Its links
    //    replace those of the faces that leave.
    fanScratch.clear();
    for (int i = 1; i <= n; ++i) {
        HullFace* f = records.makeFace(horizon[i - 1], horizon[i % n], p);
        addFace(f);
        fanScratch.push_back(f);
    }
    linkFan(fanScratch, horizon, p, edgeBeyond, beyondScratch);

    // 5. The visible faces leave only now; nothing refers to them afterwards.
    removedScratch.clear();
    for (HullFace* f : visible) {
        removedScratch.push_back(f->id);
        faces.erase(f->id);
        detach(f);
        records.release(f);
    }
}

bool ConvexHull::searchedHorizon(const Vertex* p, HullFace* seed) {
    if (!seed || flat || !linked || !closedSurface()) return false;
    if (!region.searchHorizon(seed, p, visibleScratch, horizonScratch, edgeBeyondScratch))
        return false;
    if (audit) {
        ++audit->searched;
        std::vector<HullFace*> scanned;
        scanVisible(p, scanned);
        if (scanned != visibleScratch) ++audit->disagreed;
    }
    return true;
}

void ConvexHull::rebuildAroundNewApex(Vertex* p) {
    // Every earlier quadruple is flat, so a solid one must end in p. Take the first, in id
    // order, among the earlier vertices.
    Vertex* seed[4];
    // p lies in the plane too: it is only stored, and the stand-in faces stay.
    if (!firstSolidTetrahedron(vertexMap, p, seed)) return;

    // 1. Drop the stand-in faces and restart from the solid tetrahedron alone. While vertexMap
    //    is refilled out of id order the centroid sums over it in full.
    std::vector<Vertex*> all;
    for (auto& entry : vertexMap) all.push_back(entry.second);
    releaseFaces();
    vertexMap.clear();
    for (Vertex* corner : seed) vertexMap[corner->id] = corner;
    buildTetrahedron(p);
    flat = false;

    // 2. The other vertices join one by one in ascending id, as any later point does.
    for (Vertex* vertex : all) {
        if (vertexMap.count(vertex->id)) continue;
        vertexMap[vertex->id] = vertex;
        addToFaces(vertex, nullptr);
    }
}

void ConvexHull::releaseFaces() {
    for (auto& entry : faceMap) {
        detach(entry.second);
        records.release(entry.second);
    }
    faces.clear();
    linked = true;
}

void ConvexHull::adoptFace(HullFace* f) {
    for (int i = 0; i < f->vertexCount; ++i) vertexMap[f->vertices[i]->id] = f->vertices[i];
    faces.erase(f->id);  // a face given twice replaces its first record
    faces.emplace(f->id, f);
    linked = false;
}

void ConvexHull::addFace(HullFace* f) {
    attach(f);
    faces.emplace(f->id, f);  // ids only grow, so the new entry goes last
}

void ConvexHull::scanVisible(const Vertex* p, std::vector<HullFace*>& visible) const {
    visible.clear();
    for (const auto& entry : faceMap) {
        if (HullVisibility::sees(entry.second, p)) visible.push_back(entry.second);
    }
}

void ConvexHull::visibleFaces(const Vertex* p, HullFace* seed, std::vector<HullFace*>& visible) {
    // An adopted face has no links: only the scan can be trusted then.
    if (seed && !flat && linked && region.search(seed, p, visible)) {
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
    // On a closed surface the links name the one face across each edge.
    if (closedSurface()) {
        region.horizonOf(visible, found);
    } else {
        regionScratch.assign(visible.begin(), visible.end());
        std::sort(regionScratch.begin(), regionScratch.end(), std::less<const HullFace*>());
        horizonByIncidentSets(visible, regionScratch, found);
    }
    sortHorizon(found, orderScratch, edges);
}
