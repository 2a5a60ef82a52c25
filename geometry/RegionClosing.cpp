#include "geometry/RegionClosing.h"

#include <algorithm>

using Geometry::HullFace;
using HullVisibility::heightOver;
using HullVisibility::heightRoundingBound;

namespace RegionClosing {

bool mayStayStanding(const HullFace* f, const Vertex* p) {
    return heightOver(f, p) <= closingUnits * heightRoundingBound(f, p);
}

void closeRegion(const Vertex* p, std::vector<HullFace*>& visible, std::vector<Vertex*>& corners,
                 HorizonEdges& found, HorizonEdges& edges, const HorizonOfRegion& horizonOf) {
    const std::vector<HullFace*> seen = visible;
    const auto holds = [&visible](const HullFace* f) {
        return std::find(visible.begin(), visible.end(), f) != visible.end();
    };
    // Takes `visible` as the region, in ascending id, and tells whether it is such a disk.
    const auto closesAsDisk = [&]() {
        std::sort(visible.begin(), visible.end(),
                  [](const HullFace* left, const HullFace* right) { return left->id < right->id; });
        collectCorners(visible, corners);
        horizonOf(visible, found, edges);
        return isOneCycle(found, edges) && edges.size() == corners.size();
    };

    // 1. Mend the fold: take in, ring by ring across the horizon, the faces whose plane p lies
    //    above by less than the margin (a positive height), until the region is such a disk.
    //    No face p lies behind is removed.
    std::vector<HullFace*> fold;
    for (;;) {
        fold.clear();
        for (const HorizonEdge& edge : found) {
            HullFace* beyond = edge.beyond;
            if (!beyond || holds(beyond) ||
                std::find(fold.begin(), fold.end(), beyond) != fold.end())
                continue;
            if (heightOver(beyond, p) > 0.0 &&
                HullVisibility::sideOf(beyond, p) == HullVisibility::Side::nearPlane)
                fold.push_back(beyond);
        }
        if (fold.empty()) break;
        visible.insert(visible.end(), fold.begin(), fold.end());
        if (closesAsDisk()) return;
    }

    // 2. Otherwise leave the far side of the fold standing: keep the piece of the region (faces
    //    joined across edges) that holds the face p lies furthest in front of, provided every
    //    face of the other pieces may stay standing. The fold left is then no deeper than
    //    closingUnits rounding bounds.
    visible.clear();
    HullFace* furthest = seen.front();
    for (HullFace* f : seen) {
        if (heightOver(f, p) > heightOver(furthest, p)) furthest = f;
    }
    visible.push_back(furthest);
    for (std::size_t at = 0; at < visible.size(); ++at) {
        for (HullFace* f : seen) {
            if (!holds(f) && sharesEdge(f, visible[at])) visible.push_back(f);
        }
    }
    const bool othersShallow = std::all_of(seen.begin(), seen.end(), [&](const HullFace* f) {
        return holds(f) || mayStayStanding(f, p);
    });
    if (othersShallow && closesAsDisk()) return;

    // 3. Neither: the region stays as p's visibility made it.
    visible = seen;
    collectCorners(visible, corners);
    horizonOf(visible, found, edges);
}

}  // namespace RegionClosing
