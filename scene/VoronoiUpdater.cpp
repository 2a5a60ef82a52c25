#include "scene/VoronoiUpdater.h"

#include <algorithm>

#include "geometry/kernel/Face.h"
#include "geometry/kernel/Vertex.h"
#include "geometry/triangulation/DelaunayFace.h"
#include "scene/VoronoiDiagram.h"

namespace {

// True when one of the record's neighbours is `other`.
bool linksTo(const VoronoiVertex* record, const VoronoiVertex* other) {
    for (int i = 0; i < VoronoiVertex::neighborCount; ++i) {
        if (record->neighbors[i] == other) return true;
    }
    return false;
}

// Every neighbour of the record links back to it. An update relies on it: only while links are
// mutual does relinking the outline leave no surviving record pointing at a removed one.
bool linksBack(const VoronoiVertex* record) {
    for (int i = 0; i < VoronoiVertex::neighborCount; ++i) {
        const VoronoiVertex* neighbour = record->neighbors[i];
        if (neighbour != nullptr && !linksTo(neighbour, record)) return false;
    }
    return true;
}

// The corner of the triangle `face` opposite its edge a-b: the one corner that is neither,
// when the other two are a and b; -1 when `face` has no such edge.
int cornerOffEdge(const Geometry::Face* face, const Vertex* a, const Vertex* b) {
    if (face->vertices == nullptr || face->vertexCount != VoronoiVertex::neighborCount) return -1;
    int off = -1;
    int onEdge = 0;
    for (int i = 0; i < VoronoiVertex::neighborCount; ++i) {
        const Vertex* corner = face->vertices[i];
        if (corner != nullptr && (corner == a || corner == b)) {
            ++onEdge;
        } else {
            off = i;
        }
    }
    return onEdge == 2 && face->vertices[off] != nullptr ? off : -1;
}

}  // namespace

void VoronoiUpdater::rebuild(const DelaunayTriangulation& triangulation, VoronoiMap& voronoi) {
    releaseVoronoiDiagram(voronoi);
    buildVoronoiDiagram(triangulation, voronoi);
    firstUnseenFaceId = nextFaceId;
    // A triangulation whose adjacency is out of step gives links that are not mutual; an update
    // relinks only the surviving records across the outline and trusts the links of the others,
    // so every later one rebuilds.
    bool mutual = true;
    for (const auto& entry : voronoi) mutual = mutual && linksBack(entry.second);
    current = mutual ? &triangulation : nullptr;
}

void VoronoiUpdater::forget() { current = nullptr; }

// An insertion replaces a cavity of old triangles by new ones that tile the same region:
//
//      B . . . B          B: surviving triangles across the cavity's outline
//      . \ R / .          R: removed triangles (their records go)
//      B - v - B          new triangles fan around v and meet the B across the outline
//
// 1. The new faces are those of faceMap from firstUnseenFaceId on; the removed ones those the
//    triangulation says its last insert took out, less those it made itself. With no new face
//    nothing was inserted and nothing changes. The sizes must agree, and every removed face
//    must have its record here.
// 2. Each new face gets a record at the map's end, linked as the build would link it. Across
//    each outline edge, the B record's slot that faces the cavity named a removed record and
//    now names the new one: after this no surviving record links to a removed one.
// 3. Remove the records of the removed faces.
// Records out of step with the triangulation (sizes that do not agree, a removed face without a
// record, a B slot that named no removed record, links that are not mutual) make it rebuild
// instead: the update never reads a record it has released and never throws on a missing entry.
void VoronoiUpdater::update(const DelaunayTriangulation& triangulation, VoronoiMap& voronoi) {
    if (current != &triangulation) {
        rebuild(triangulation, voronoi);
        return;
    }
    const auto& faceMap = triangulation.faceMap;

    // 1.
    added.clear();
    for (auto it = faceMap.lower_bound(firstUnseenFaceId); it != faceMap.end(); ++it) {
        added.push_back(it->second);
    }
    if (added.empty() && voronoi.size() == faceMap.size()) return;
    removed.clear();
    for (const std::uint32_t faceId : triangulation.lastRemovedFaceIds()) {
        if (faceId >= firstUnseenFaceId) continue;  // made by the same insert
        const auto entry = voronoi.find(faceId);
        if (entry == voronoi.end()) {
            rebuild(triangulation, voronoi);
            return;
        }
        removed.push_back({faceId, entry->second});
    }
    if (added.empty() || voronoi.size() + added.size() != faceMap.size() + removed.size()) {
        rebuild(triangulation, voronoi);
        return;
    }

    // 2.
    fresh.clear();
    for (const Geometry::DelaunayFace* face : added) {
        auto* record = new VoronoiVertex(face->centerX, face->centerY);
        const auto entered = voronoi.emplace(face->id, record);
        if (!entered.second) {  // the diagram already holds a record of this id
            delete record;
            rebuild(triangulation, voronoi);
            return;
        }
        fresh.push_back(record);
    }
    if (!linkNewRecords(voronoi)) {
        rebuild(triangulation, voronoi);
        return;
    }

    // 3.
    for (const Removal& removal : removed) {
        voronoi.erase(removal.faceId);
        delete removal.record;
    }
    firstUnseenFaceId = nextFaceId;
    bool mutual = true;
    for (const VoronoiVertex* record : fresh) mutual = mutual && linksBack(record);
    for (const VoronoiVertex* record : relinked) mutual = mutual && linksBack(record);
    if (!mutual) rebuild(triangulation, voronoi);
}

bool VoronoiUpdater::linkNewRecords(const VoronoiMap& voronoi) {
    relinked.clear();
    for (std::size_t k = 0; k < added.size(); ++k) {
        const Geometry::DelaunayFace* face = added[k];
        VoronoiVertex* record = fresh[k];
        for (int i = 0; i < VoronoiVertex::neighborCount; ++i) {
            record->neighbors[i] = nullptr;
            const Geometry::Face* across = faceAcross(face, i);
            if (across == nullptr) continue;
            if (across->id >= firstUnseenFaceId) {
                record->neighbors[i] = newRecordOf(across->id);
                continue;
            }
            const auto found = voronoi.find(across->id);
            if (found == voronoi.end()) continue;
            // A surviving triangle across the outline. The build would link its slot of the
            // shared edge to whatever that slot's corner names across; it must name this face,
            // and the slot must have named the record of a removed face.
            VoronoiVertex* survivor = found->second;
            const int slot =
                cornerOffEdge(across, face->vertices[(i + 1) % VoronoiVertex::neighborCount],
                              face->vertices[(i + 2) % VoronoiVertex::neighborCount]);
            if (slot < 0 || faceAcross(across, slot) != face) return false;
            const VoronoiVertex* former = survivor->neighbors[slot];
            if (std::none_of(removed.begin(), removed.end(),
                             [former](const Removal& r) { return r.record == former; })) {
                return false;
            }
            survivor->neighbors[slot] = record;
            record->neighbors[i] = survivor;
            relinked.push_back(survivor);
        }
    }
    return true;
}

VoronoiVertex* VoronoiUpdater::newRecordOf(std::uint32_t faceId) const {
    const auto it = std::lower_bound(
        added.begin(), added.end(), faceId,
        [](const Geometry::DelaunayFace* face, std::uint32_t id) { return face->id < id; });
    if (it == added.end() || (*it)->id != faceId) return nullptr;
    return fresh[static_cast<std::size_t>(it - added.begin())];
}
