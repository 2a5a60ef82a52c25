/*
 * Turns the edges around a region of faces into a sorted table with one edge per start vertex,
 * then tests or walks that table as a cycle. sortHorizon has to run first, because edgeFrom does a
 * binary search and the cycle functions take each step through it. Comparing the raw edges with
 * the sorted ones is how isOneCycle notices that a vertex started two edges.
 */
#include "geometry/HullHorizon.h"

#include <algorithm>
#include <functional>

#include "geometry/Face.h"

using Geometry::HullFace;

void sortHorizon(const HorizonEdges& found, std::vector<std::size_t>& order, HorizonEdges& edges) {
    order.resize(found.size());
    for (std::size_t i = 0; i < found.size(); ++i) order[i] = i;
    // By start, equal starts in order of discovery; the last of each run is kept.
    std::sort(order.begin(), order.end(), [&found](std::size_t left, std::size_t right) {
        if (found[left].from != found[right].from)
            return std::less<Vertex*>()(found[left].from, found[right].from);
        // Breaking ties by index makes the result definite although std::sort is not stable.
        return left < right;
    });
    edges.clear();
    for (std::size_t i = 0; i < order.size(); ++i) {
        // With starts B, A, B found in that order and A at the lower address, order is 1, 0, 2;
        // entry 0 is skipped and edges 1 and 2 remain.
        if (i + 1 < order.size() && found[order[i + 1]].from == found[order[i]].from) continue;
        edges.push_back(found[order[i]]);
    }
}

const HorizonEdge* edgeFrom(const HorizonEdges& edges, const Vertex* a) {
    const auto at = std::lower_bound(edges.begin(), edges.end(), a,
                                     [](const HorizonEdge& edge, const Vertex* start) {
                                         return std::less<const Vertex*>()(edge.from, start);
                                     });
    // lower_bound also stops at a later start when a has no edge, hence the second test. The
    // pointer goes into `edges` and lasts only until that vector changes.
    return at != edges.end() && at->from == a ? &*at : nullptr;
}

bool isOneCycle(const HorizonEdges& found, const HorizonEdges& edges) {
    if (edges.size() < 3 || found.size() != edges.size()) return false;
    const Vertex* start = edges.front().from;
    const Vertex* at = start;
    for (std::size_t step = 1; step <= edges.size(); ++step) {
        const HorizonEdge* edge = edgeFrom(edges, at);
        if (!edge) return false;
        at = edge->to;
        // Two separate triangles give six edges but return to the start at step 3, so they are
        // refused.
        if (at == start) return step == edges.size();
    }
    // Reached when the walk falls into a loop that misses the start, as in a -> b -> c -> b.
    return false;
}

bool followsEdges(const Vertex* const* h, int n, const HorizonEdges& edges) {
    if (static_cast<std::size_t>(n) != edges.size()) return false;
    for (int i = 1; i <= n; ++i) {
        const HorizonEdge* edge = edgeFrom(edges, h[i - 1]);
        // At i == n the index wraps to 0, which checks the closing edge.
        if (!edge || edge->to != h[i % n]) return false;
    }
    return true;
}

void walkHorizon(const HorizonEdges& edges, std::vector<Vertex*>& h) {
    h.clear();
    if (edges.empty()) return;
    Vertex* at = edges.front().from;
    do {
        h.push_back(at);
        const HorizonEdge* edge = edgeFrom(edges, at);
        // The size limit ends a walk that circles without meeting h[0] again.
        at = edge ? edge->to : nullptr;
    } while (at && at != h[0] && h.size() < edges.size());
}

void collectCorners(const std::vector<HullFace*>& faces, std::vector<Vertex*>& corners) {
    corners.clear();
    for (const HullFace* f : faces)
        corners.insert(corners.end(), f->vertices, f->vertices + f->vertexCount);
    // Sorting puts repeated corners side by side, which std::unique needs.
    std::sort(corners.begin(), corners.end(), std::less<Vertex*>());
    corners.erase(std::unique(corners.begin(), corners.end()), corners.end());
}

void horizonByIncidentSets(const std::vector<HullFace*>& visible,
                           const std::vector<const HullFace*>& region, HorizonEdges& found) {
    found.clear();
    const auto inRegion = [&region](const HullFace* f) {
        // Valid only while `region` is sorted by the same std::less order.
        return std::binary_search(region.begin(), region.end(), f, std::less<const HullFace*>());
    };
    for (HullFace* f : visible) {
        for (int c = 0; c < 3; ++c) {
            Vertex* a = f->vertices[c];
            Vertex* b = f->vertices[(c + 1) % 3];
            for (Geometry::Face* across : b->incidentFaces) {
                auto* face = static_cast<HullFace*>(across);
                // An edge with two faces outside the region yields two entries with one start, of
                // which sortHorizon keeps the later.
                if (face == f || !Geometry::hasCorner(face, a) || inRegion(face)) continue;
                found.push_back({a, b, face});
            }
        }
    }
}

bool sharesEdge(const HullFace* f, const HullFace* g) {
    int common = 0;
    for (int c = 0; c < 3; ++c) common += Geometry::hasCorner(g, f->vertices[c]) ? 1 : 0;
    return common >= 2;
}
