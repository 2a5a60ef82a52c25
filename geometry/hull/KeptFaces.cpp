#include "geometry/hull/KeptFaces.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "geometry/hull/ConvexHull.h"
#include "geometry/kernel/Numeric.h"

using Geometry::HullFace;

namespace KeptFaces {

namespace {

bool isVertical(const HullFace* f) { return f->planeTurn() == 0; }

// Some vertical face has a vertical neighbour (the two share an edge, so their four corners lie
// on one line, in one vertical facet cut by the order of insertion), or no link to follow.
bool hasVerticalFacetOfFour(const ConvexHull& hull) {
    for (const auto& entry : hull.faceMap) {
        const HullFace* f = entry.second;
        if (!isVertical(f)) continue;
        for (const HullFace* across : f->neighbors) {
            if (!across || isVertical(across)) return true;
        }
    }
    return false;
}

}  // namespace

bool relift(ConvexHull& hull, const std::vector<Lift>& lifts) {
    // 1. Only a solid hull on exactly these points, each once, with its links in place.
    if (!hull.valid || hull.flat || hull.vertexMap.size() != lifts.size()) return false;
    std::vector<Vertex*> lifted;
    lifted.reserve(lifts.size());
    std::vector<std::uint32_t> oldIds;
    oldIds.reserve(lifts.size());
    for (const Lift& lift : lifts) {
        Vertex* v = hull.vertexAt(lift.data());
        const auto inMap = v ? hull.vertexMap.find(v->id) : hull.vertexMap.end();
        if (inMap == hull.vertexMap.end() || inMap->second != v) return false;
        lifted.push_back(v);
        oldIds.push_back(v->id);
    }
    // The old ids in ascending order, where each lift's entry of the map is found. The lifts come
    // newest first, so after clicks their old ids descend and after a relift they ascend.
    const bool ascending = std::is_sorted(oldIds.begin(), oldIds.end());
    const bool descending = std::is_sorted(oldIds.rbegin(), oldIds.rend());
    std::vector<std::uint32_t> sortedIds = oldIds;
    if (descending) {
        std::reverse(sortedIds.begin(), sortedIds.end());
    } else if (!ascending) {
        std::sort(sortedIds.begin(), sortedIds.end());
    }
    if (std::adjacent_find(sortedIds.begin(), sortedIds.end()) != sortedIds.end()) return false;
    if (hasVerticalFacetOfFour(hull)) return false;

    // 2. New heights and new ids, newest first, as the re-insertion hands them out; the map's
    //    entries, taken out in ascending old id, go back under the new ids as they are.
    std::vector<ConvexHull::VertexMap::node_type> entries;
    entries.reserve(lifted.size());
    while (!hull.vertexMap.empty()) {
        entries.push_back(hull.vertexMap.extract(hull.vertexMap.begin()));
    }
    for (std::size_t i = 0; i < lifted.size(); ++i) {
        Vertex* v = lifted[i];
        const std::size_t at =
            ascending    ? i
            : descending ? lifted.size() - 1 - i
                         : static_cast<std::size_t>(
                               std::lower_bound(sortedIds.begin(), sortedIds.end(), oldIds[i]) -
                               sortedIds.begin());
        v->coords[2] = lifts[i][2];
        v->id = nextVertexId++;
        ConvexHull::VertexMap::node_type& entry = entries[at];
        entry.key() = v->id;
        hull.vertexMap.insert(hull.vertexMap.end(), std::move(entry));
    }

    // 3. The normals of the new heights.
    for (const auto& entry : hull.faceMap) entry.second->computeNormal();
    return true;
}

}  // namespace KeptFaces
