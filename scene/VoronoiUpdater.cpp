#include "scene/VoronoiUpdater.h"

#include <set>
#include <vector>

#include "geometry/triangulation/DelaunayFace.h"
#include "geometry/kernel/Face.h"
#include "geometry/kernel/Vertex.h"
#include "scene/VoronoiDiagram.h"

namespace {

using VoronoiMap = std::map<std::uint32_t, VoronoiVertex*>;

// Every neighbour of the record links back to it. An update relies on it: the flood from a
// removed record finds every record that still points there only while links are mutual.
bool linksBack(const VoronoiVertex* record) {
    for (int i = 0; i < VoronoiVertex::neighborCount; ++i) {
        const VoronoiVertex* neighbour = record->neighbors[i];
        if (neighbour == nullptr) continue;
        bool back = false;
        for (int j = 0; j < VoronoiVertex::neighborCount; ++j) {
            back = back || neighbour->neighbors[j] == record;
        }
        if (!back) return false;
    }
    return true;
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
// 1. The new faces are those of faceMap from firstUnseenFaceId on.
// 2. The records to remove are the old ones whose face left faceMap; their number is known
//    from the sizes. They are found by a flood from the records of the surviving triangles
//    across the new faces' outer edges: a removed triangle borders only removed triangles,
//    the outline or such a surviving triangle. If the flood finds fewer (a cavity that touches
//    no surviving triangle, like the first split of the super-triangle), rebuild.
// 3. Remove those records, add one per new face, and link the new records, the surviving
//    ones across the outline and the surviving ones that bordered a removed record.
// Records out of step with the triangulation (a link to a record this updater does not know,
// links that are not mutual, a face that left the map) make it rebuild instead: the update
// never reads a record it has released or throws on a missing entry.
void VoronoiUpdater::update(const DelaunayTriangulation& triangulation, VoronoiMap& voronoi) {
    if (current != &triangulation) {
        rebuild(triangulation, voronoi);
        return;
    }
    const auto& faceMap = triangulation.faceMap;

    // 1.
    std::vector<const Geometry::DelaunayFace*> added;
    for (auto it = faceMap.lower_bound(firstUnseenFaceId); it != faceMap.end(); ++it) {
        added.push_back(it->second);
    }
    if (voronoi.size() + added.size() < faceMap.size()) {
        rebuild(triangulation, voronoi);
        return;
    }
    const std::size_t removedCount = voronoi.size() + added.size() - faceMap.size();

    // 2. Surviving records across the new faces' outer edges.
    std::set<VoronoiVertex*> relink;
    for (const Geometry::DelaunayFace* face : added) {
        for (int i = 0; i < face->vertexCount; ++i) {
            const auto entry = face->vertices[i]->oppositeFaces.find(face->id);
            if (entry == face->vertices[i]->oppositeFaces.end()) continue;
            const Geometry::Face* across = entry->second;
            if (across == nullptr || across->isOuter || across->id >= firstUnseenFaceId) continue;
            const auto found = voronoi.find(across->id);
            if (found != voronoi.end() && faceMap.count(across->id)) relink.insert(found->second);
        }
    }
    std::set<VoronoiVertex*> removed;
    std::vector<VoronoiVertex*> pending;
    bool outOfStep = false;
    auto visit = [&](VoronoiVertex* record) {
        if (record == nullptr || relink.count(record) || removed.count(record)) return;
        const auto known = faceIdOf.find(record);
        if (known == faceIdOf.end()) {
            outOfStep = true;  // not a record of this diagram: never followed
            return;
        }
        if (faceMap.count(known->second)) {
            relink.insert(record);  // survives, but bordered a removed record
            return;
        }
        removed.insert(record);
        pending.push_back(record);
    };
    const std::vector<VoronoiVertex*> outline(relink.begin(), relink.end());
    for (VoronoiVertex* record : outline) {
        for (int i = 0; i < VoronoiVertex::neighborCount; ++i) visit(record->neighbors[i]);
    }
    while (!pending.empty()) {
        VoronoiVertex* record = pending.back();
        pending.pop_back();
        for (int i = 0; i < VoronoiVertex::neighborCount; ++i) visit(record->neighbors[i]);
    }
    if (outOfStep || removed.size() != removedCount) {
        rebuild(triangulation, voronoi);
        return;
    }

    // 3.
    for (VoronoiVertex* record : removed) {
        const auto indexed = faceIdOf.find(record);
        voronoi.erase(indexed->second);
        faceIdOf.erase(indexed);
        delete record;
    }
    std::vector<VoronoiVertex*> fresh;
    for (const Geometry::DelaunayFace* face : added) {
        auto* record = new VoronoiVertex(face->centerX, face->centerY);
        voronoi.emplace_hint(voronoi.end(), face->id, record);
        faceIdOf.emplace(record, face->id);
        fresh.push_back(record);
    }
    for (std::size_t k = 0; k < added.size(); ++k)
        linkVoronoiNeighbors(added[k], fresh[k], voronoi);
    for (VoronoiVertex* record : relink) {
        linkVoronoiNeighbors(faceMap.at(faceIdOf.at(record)), record, voronoi);
    }
    firstUnseenFaceId = nextFaceId;
    bool mutual = true;
    for (const VoronoiVertex* record : fresh) mutual = mutual && linksBack(record);
    for (const VoronoiVertex* record : relink) mutual = mutual && linksBack(record);
    if (!mutual) rebuild(triangulation, voronoi);
}
