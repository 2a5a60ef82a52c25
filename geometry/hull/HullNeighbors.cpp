/*
 * Sets, clears and reads the links between triangles, where slot c of a face stands for its edge
 * from corner c to corner c + 1 (mod 3). edgeSlot turns two ends into a slot, and the linking
 * functions write through that slot on both sides of an edge. When a fan replaces a region,
 * beyondOfCycle lists the faces across the horizon, index for index with the cycle, and linkFan
 * reads that list. Faces are neither made nor destroyed here.
 */
#include "geometry/hull/HullNeighbors.h"

#include <algorithm>
#include <functional>
#include <tuple>
#include <vector>

#include "geometry/kernel/Vertex.h"

using Geometry::HullFace;

// The last slot wraps round: for corners (u, v, w) the ends w and u give slot 2, since (2 + 1) % 3
// is 0. f must not be null.
int edgeSlot(const HullFace* f, const Vertex* a, const Vertex* b) {
    for (int c = 0; c < 3; ++c) {
        const Vertex* from = f->vertices[c];
        const Vertex* to = f->vertices[(c + 1) % 3];
        if ((from == a && to == b) || (from == b && to == a)) return c;
    }
    return -1;
}

// Only the two faces given are written. A face that was linked through this edge before keeps its
// own link until someone changes it.
void linkAcross(HullFace* f, HullFace* across, const Vertex* a, const Vertex* b) {
    if (f) {
        const int slot = edgeSlot(f, a, b);
        if (slot >= 0) f->neighbors[slot] = across;
    }
    if (across) {
        const int slot = edgeSlot(across, a, b);
        if (slot >= 0) across->neighbors[slot] = f;
    }
}

void linkShared(HullFace* const* faces, int count) {
    // Each edge slot by its ends (lower address first); slots of one edge sort together.
    struct Slot {
        const Vertex* low;
        const Vertex* high;
        HullFace* face;
        int slot;
    };
    std::vector<Slot> slots;
    slots.reserve(3 * static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        for (int c = 0; c < 3; ++c) {
            const Vertex* a = faces[i]->vertices[c];
            const Vertex* b = faces[i]->vertices[(c + 1) % 3];
            // std::less orders pointers to unrelated objects consistently, which the plain <
            // operator does not promise.
            if (std::less<const Vertex*>()(b, a)) std::swap(a, b);
            slots.push_back({a, b, faces[i], c});
        }
    }
    const auto before = [](const Slot& left, const Slot& right) {
        const std::less<const Vertex*> less;
        if (left.low != right.low) return less(left.low, right.low);
        return less(left.high, right.high);
    };
    // Stable, so the slots of one edge stay in the order of `faces`, and the first two of a run
    // belong to the faces given first.
    std::stable_sort(slots.begin(), slots.end(), before);
    for (std::size_t i = 0; i + 1 < slots.size();) {
        std::size_t end = i + 1;
        while (end < slots.size() && slots[end].low == slots[i].low &&
               slots[end].high == slots[i].high)
            ++end;
        // Faces (u, v, w) and (v, u, t) give six slots: one run of two for u-v, which is linked,
        // and four runs of one, whose links stay as they were.
        if (end - i >= 2) {
            slots[i].face->neighbors[slots[i].slot] = slots[i + 1].face;
            slots[i + 1].face->neighbors[slots[i + 1].slot] = slots[i].face;
        }
        i = end;
    }
}

void unlinkFromRegion(const HorizonEdges& found,
                      const std::function<bool(const HullFace*)>& inRegion) {
    for (const HorizonEdge& edge : found) {
        if (!edge.beyond) continue;
        const int slot = edgeSlot(edge.beyond, edge.from, edge.to);
        // The link may already be null, so inRegion must accept a null face.
        if (slot >= 0 && inRegion(edge.beyond->neighbors[slot]))
            edge.beyond->neighbors[slot] = nullptr;
    }
}

void beyondOfCycle(const std::vector<Vertex*>& horizon, const HorizonEdges& edges,
                   std::vector<HullFace*>& edgeBeyond) {
    edgeBeyond.clear();
    const std::size_t n = horizon.size();
    for (std::size_t i = 0; i < n; ++i) {
        const HorizonEdge* edge = edgeFrom(edges, horizon[i]);
        // sortHorizon keeps one edge per start, and where a vertex starts two, the one kept may
        // lead to another vertex than the cycle does.
        const bool runs = edge && edge->to == horizon[(i + 1) % n];
        edgeBeyond.push_back(runs ? edge->beyond : nullptr);
    }
}

void linkFan(const std::vector<HullFace*>& fan, const std::vector<Vertex*>& horizon,
             const Vertex* p, const std::vector<HullFace*>& edgeBeyond,
             std::vector<HullFace*>& beyond) {
    beyond.clear();
    const std::size_t n = horizon.size();
    if (n == 0) return;
    // Each fan face holds a -> b -> p turned to start elsewhere: with p at slot k, the edge
    // a -> b has slot k + 1, b -> p slot k + 2 and p -> a slot k (mod 3).
    const auto slotOfP = [p](const HullFace* f) {
        return f->vertices[0] == p ? 0 : f->vertices[1] == p ? 1 : 2;
    };
    int atP = slotOfP(fan[0]);
    // Kept for the last step, whose next face is fan[0] again.
    const int firstAtP = atP;
    for (std::size_t i = 0; i < n; ++i) {
        HullFace* f = fan[i];
        HullFace* next = fan[(i + 1) % n];
        const int nextAtP = i + 1 < n ? slotOfP(next) : firstAtP;
        // For f = (b, p, a), atP is 1: a -> b is slot 2, b -> p slot 0 and p -> a slot 1.
        if (HullFace* across = edgeBeyond[i]) {
            f->neighbors[(atP + 1) % 3] = across;
            const int slot = edgeSlot(across, horizon[i], horizon[(i + 1) % n]);
            if (slot >= 0) across->neighbors[slot] = f;
            beyond.push_back(across);
        }
        // The edge b -> p of f is the edge p -> a of the next face, whose a is this b, so one step
        // writes both sides.
        f->neighbors[(atP + 2) % 3] = next;
        next->neighbors[nextAtP] = f;
        atP = nextAtP;
    }
}
