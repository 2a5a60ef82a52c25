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

// Every neighbour of the record links back to it. An update relies on it: the flood over the
// removed records tells them from the surviving ones by their links back, and finds every
// record that still points at a removed one only while links are mutual.
bool linksBack(const VoronoiVertex* record) {
    for (int i = 0; i < VoronoiVertex::neighborCount; ++i) {
        const VoronoiVertex* neighbour = record->neighbors[i];
        if (neighbour != nullptr && !linksTo(neighbour, record)) return false;
    }
    return true;
}

// The triangle across the edge opposite corner i of `face`, as the build reads it (that
// corner's oppositeFaces under the face's id); null where there is no entry or the outer face
// lies there.
const Geometry::Face* faceAcross(const Geometry::Face* face, int i) {
    const Vertex* corner = face->vertices[i];
    if (corner == nullptr) return nullptr;
    const auto entry = corner->oppositeFaces.find(face->id);
    if (entry == corner->oppositeFaces.end()) return nullptr;
    const Geometry::Face* across = entry->second;
    return across == nullptr || across->isOuter ? nullptr : across;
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
    faceIdOf.clear();
    for (const auto& [faceId, record] : voronoi) faceIdOf.emplace(record, faceId);
    firstUnseenFaceId = nextFaceId;
    // A triangulation whose adjacency is out of step gives links that are not mutual; updates
    // could then miss a record that points at one they remove, so every later one rebuilds.
    bool mutual = true;
    for (const auto& entry : voronoi) mutual = mutual && linksBack(entry.second);
    current = mutual ? &triangulation : nullptr;
}

void VoronoiUpdater::forget() {
    current = nullptr;
    faceIdOf.clear();
}

// An insertion replaces a cavity of old triangles by new ones that tile the same region:
//
//      B . . . B          B: surviving triangles across the cavity's outline
//      . \ R / .          R: removed triangles (their records go)
//      B - v - B          new triangles fan around v and meet the B across the outline
//
// 1. The new faces are those of faceMap from firstUnseenFaceId on; each gets a record at the
//    map's end. The records to remove are the old ones whose face left faceMap; their number is
//    known from the sizes.
// 2. Link the new records as the build would. Across each outline edge, the B record's slot
//    that faces the cavity named a removed record and now names the new one: after this no
//    surviving record links to a removed one.
// 3. The removed records are found by a flood from one of those former names: a removed
//    record's neighbours are removed records, which still link back to it, or B records,
//    which no longer do. The triangles of a cavity have no corner inside it, so its records
//    form a tree and the flood needs no visited set; it stops at the count. If it finds fewer
//    (a cavity that touches no surviving triangle, like the first split of the super-triangle),
//    rebuild.
// 4. Remove those records.
// Records out of step with the triangulation (a link to a record this updater does not know,
// links that are not mutual, a face that left the map, a surviving face's record reached by
// the flood) make it rebuild instead: the update never reads a record it has released, never
// releases a record twice and never throws on a missing entry.
void VoronoiUpdater::update(const DelaunayTriangulation& triangulation, VoronoiMap& voronoi) {
    if (current != &triangulation) {
        rebuild(triangulation, voronoi);
        return;
    }
    const auto& faceMap = triangulation.faceMap;

    // 1.
    added.clear();
    fresh.clear();
    for (auto it = faceMap.lower_bound(firstUnseenFaceId); it != faceMap.end(); ++it) {
        added.push_back(it->second);
    }
    if (voronoi.size() + added.size() < faceMap.size()) {
        rebuild(triangulation, voronoi);
        return;
    }
    const std::size_t removedCount = voronoi.size() + added.size() - faceMap.size();
    for (const Geometry::DelaunayFace* face : added) {
        auto* record = new VoronoiVertex(face->centerX, face->centerY);
        const auto entered = voronoi.emplace(face->id, record);
        if (!entered.second) {  // the diagram already holds a record of this id
            delete record;
            rebuild(triangulation, voronoi);
            return;
        }
        faceIdOf[record] = face->id;
        fresh.push_back(record);
    }

    // 2. to 4.
    if (!linkNewRecords(voronoi) || !findRemoved(triangulation, removedCount) ||
        !dropRemoved(voronoi)) {
        rebuild(triangulation, voronoi);
        return;
    }
    firstUnseenFaceId = nextFaceId;
    bool mutual = true;
    for (const VoronoiVertex* record : fresh) mutual = mutual && linksBack(record);
    for (const VoronoiVertex* record : relinked) mutual = mutual && linksBack(record);
    if (!mutual) rebuild(triangulation, voronoi);
}

bool VoronoiUpdater::linkNewRecords(const VoronoiMap& voronoi) {
    relinked.clear();
    seed = nullptr;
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
            // shared edge to whatever that slot's corner names across; it must name this face.
            VoronoiVertex* survivor = found->second;
            const int slot =
                cornerOffEdge(across, face->vertices[(i + 1) % VoronoiVertex::neighborCount],
                              face->vertices[(i + 2) % VoronoiVertex::neighborCount]);
            if (slot < 0 || faceAcross(across, slot) != face) return false;
            if (seed == nullptr) seed = survivor->neighbors[slot];
            survivor->neighbors[slot] = record;
            record->neighbors[i] = survivor;
            relinked.push_back(survivor);
        }
    }
    return true;
}

bool VoronoiUpdater::findRemoved(const DelaunayTriangulation& triangulation,
                                 std::size_t removedCount) {
    removed.clear();
    pending.clear();
    // Only records of this diagram are read or followed: a link elsewhere may point at a
    // released one.
    auto reach = [&](VoronoiVertex* record, const VoronoiVertex* from) {
        const auto known = faceIdOf.find(record);
        if (known == faceIdOf.end()) return false;
        if (from == nullptr || linksTo(record, from))
            pending.push_back({record, from, known->second});
        return true;
    };
    if (seed != nullptr && !reach(seed, nullptr)) return false;
    while (!pending.empty()) {
        const FloodStep step = pending.back();
        pending.pop_back();
        if (removed.size() == removedCount) return false;  // more than the insertion removed
        if (triangulation.faceMap.count(step.faceId) != 0) return false;  // a surviving record
        removed.push_back({step.record, step.faceId});
        for (int i = 0; i < VoronoiVertex::neighborCount; ++i) {
            VoronoiVertex* neighbour = step.record->neighbors[i];
            if (neighbour == nullptr || neighbour == step.from) continue;
            if (!reach(neighbour, step.record)) return false;
        }
    }
    return removed.size() == removedCount;
}

bool VoronoiUpdater::dropRemoved(VoronoiMap& voronoi) {
    for (const Removal& removal : removed) {
        const auto entry = voronoi.find(removal.faceId);
        // A record the flood met twice (links that form a cycle) is already gone.
        if (entry == voronoi.end() || entry->second != removal.record) return false;
        voronoi.erase(removal.faceId);
        faceIdOf.erase(removal.record);
        delete removal.record;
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
