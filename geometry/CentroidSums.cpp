/*
 * Keeps coordinate totals in step with a vertex map that the caller owns and changes, and divides
 * them by the map's size on request. The caller asks extendedBy before inserting a vertex and
 * hands the answer to joined afterwards; a map that the totals do not match is summed in full.
 */
#include "geometry/CentroidSums.h"

bool CentroidSums::matches(const VertexMap& vertexMap) const {
    if (!kept || summedCount != vertexMap.size()) return false;
    // Size and largest id stand for the whole map, so moving a vertex, or swapping one below the
    // largest id, needs a resum.
    return vertexMap.empty() || vertexMap.rbegin()->first == newestSummedId;
}

bool CentroidSums::extendedBy(const VertexMap& vertexMap, const Vertex* p) const {
    // With ids 2 and 5 summed, id 7 extends; id 5 does not, since it would replace an entry.
    return matches(vertexMap) && (vertexMap.empty() || p->id > vertexMap.rbegin()->first);
}

void CentroidSums::joined(const VertexMap& vertexMap, const Vertex* p, bool extends) {
    if (!extends) {
        resum(vertexMap);
        return;
    }
    sums[0] += p->x();
    sums[1] += p->y();
    sums[2] += p->z();
    ++summedCount;
    newestSummedId = p->id;
}

void CentroidSums::resum(const VertexMap& vertexMap) {
    for (double& sum : sums) sum = 0.0;
    for (const auto& entry : vertexMap) {
        sums[0] += entry.second->x();
        sums[1] += entry.second->y();
        sums[2] += entry.second->z();
    }
    summedCount = vertexMap.size();
    newestSummedId = vertexMap.empty() ? 0 : vertexMap.rbegin()->first;
    kept = true;
}

void CentroidSums::centroidInto(const VertexMap& vertexMap, double* mean) const {
    for (int axis = 0; axis < 3; ++axis) mean[axis] = 0.0;
    if (matches(vertexMap)) {
        for (int axis = 0; axis < 3; ++axis) mean[axis] = sums[axis];
    } else {
        for (const auto& entry : vertexMap) {
            mean[0] += entry.second->x();
            mean[1] += entry.second->y();
            mean[2] += entry.second->z();
        }
    }
    const double count = static_cast<double>(vertexMap.size());
    for (int axis = 0; axis < 3; ++axis) mean[axis] /= count;
}
