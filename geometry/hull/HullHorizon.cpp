/*
 * Turns the border between the faces a new point sees and the rest into one ordered cycle of
 * vertices. horizonByIncidentSets gathers the border edges, sortHorizon leaves one per start
 * vertex in address order, and walkHorizon steps from each edge's end to the edge starting there.
 * That step is a binary search, so the walk needs the list as sortHorizon leaves it.
 */
#include "geometry/hull/HullHorizon.h"

#include <algorithm>
#include <functional>

#include "geometry/kernel/Face.h"
#include "geometry/kernel/Numeric.h"

using Geometry::HullFace;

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
        // Starts B, A, B with A at the lower address give order 1, 0, 2; found[1] and found[2] are
        // kept.
        if (i + 1 < order.size() && found[order[i + 1]].from == found[order[i]].from) continue;
        edges.push_back(found[order[i]]);
    }
}

const HorizonEdge* edgeFrom(const HorizonEdges& edges, const Vertex* a) {
    const auto at = std::lower_bound(edges.begin(), edges.end(), a,
                                     [](const HorizonEdge& edge, const Vertex* start) {
                                         return std::less<const Vertex*>()(edge.from, start);
                                     });
    return at != edges.end() && at->from == a ? &*at : nullptr;
}

void walkHorizon(const HorizonEdges& edges, std::vector<Vertex*>& h) {
    h.clear();
    if (edges.empty()) return;
    Vertex* start = edges.front().from;
    for (const HorizonEdge& edge : edges) {
        // Address order can change between runs; choosing the start by place keeps the fan's face
        // ids repeatable.
        if (precedesInPlane(edge.from->coords, start->coords)) start = edge.from;
    }
    Vertex* at = start;
    do {
        h.push_back(at);
        const HorizonEdge* edge = edgeFrom(edges, at);
        // A missing edge ends the walk with a partial cycle; the size limit stops a chain that
        // loops without meeting start again.
        at = edge ? edge->to : nullptr;
    } while (at && at != start && h.size() < edges.size());
}

void horizonByIncidentSets(const std::vector<HullFace*>& visible,
                           const std::vector<const HullFace*>& region, HorizonEdges& found) {
    found.clear();
    // Needs region sorted by address with this same std::less; visible itself is in id order.
    const auto inRegion = [&region](const HullFace* f) {
        return std::binary_search(region.begin(), region.end(), f, std::less<const HullFace*>());
    };
    for (HullFace* f : visible) {
        for (int c = 0; c < 3; ++c) {
            Vertex* a = f->vertices[c];
            Vertex* b = f->vertices[(c + 1) % 3];
            for (Geometry::Face* across : b->incidentFaces) {
                auto* face = static_cast<HullFace*>(across);
                // A face at b that also has corner a shares the edge; each one outside the region
                // adds its own entry.
                if (face == f || !Geometry::hasCorner(face, a) || inRegion(face)) continue;
                found.push_back({a, b, face});
            }
        }
    }
}
