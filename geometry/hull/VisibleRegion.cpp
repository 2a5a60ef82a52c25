#include "geometry/hull/VisibleRegion.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "geometry/hull/HullVisibility.h"
#include "geometry/kernel/Face.h"
#include "geometry/kernel/Numeric.h"
#include "geometry/kernel/Vertex.h"

using Geometry::HullFace;

namespace {

// The slot of f's corner v (the edge that starts there), or -1.
int cornerSlot(const HullFace* f, const Vertex* v) {
    for (int c = 0; c < 3; ++c) {
        if (f->vertices[c] == v) return c;
    }
    return -1;
}

// True when a comes before b as the start of a horizon cycle: first in the plane, the lower
// address among equal places.
bool startsBefore(const Vertex* a, const Vertex* b) {
    if (precedesInPlane(a->coords, b->coords)) return true;
    return !precedesInPlane(b->coords, a->coords) && std::less<const Vertex*>()(a, b);
}

void sortById(std::vector<HullFace*>& faces) {
    std::sort(faces.begin(), faces.end(),
              [](const HullFace* left, const HullFace* right) { return left->id < right->id; });
}

}  // namespace

bool VisibleRegion::enter(std::vector<const HullFace*>& list, const HullFace* f) {
    const auto at = std::lower_bound(list.begin(), list.end(), f, std::less<const HullFace*>());
    if (at != list.end() && *at == f) return false;
    list.insert(at, f);
    return true;
}

bool VisibleRegion::inRegion(const HullFace* f) const {
    return f && std::binary_search(region.begin(), region.end(), f, std::less<const HullFace*>());
}

bool VisibleRegion::mark(HullFace* seed, const Vertex* p, std::vector<HullFace*>& visible,
                         std::size_t& horizonEdges, HullFace*& startFace, int& startSlot) {
    visible.clear();
    region.clear();
    met.clear();
    horizonEdges = 0;
    startFace = nullptr;
    startSlot = 0;
    if (!seed || !HullVisibility::sees(seed, p)) return false;

    // From the seed across every edge into the faces p sees; a face it does not see bounds the
    // search. Each face is tested once, when first met.
    pending.clear();
    pending.push_back(seed);
    enter(region, seed);
    while (!pending.empty()) {
        HullFace* f = pending.back();
        pending.pop_back();
        visible.push_back(f);
        for (int c = 0; c < 3; ++c) {
            HullFace* across = f->neighbors[c];
            if (!across) {
                region.clear();  // a face not linked: the links cannot be trusted, and no region
                return false;
            }
            if (!inRegion(across) && enter(met, across)) {
                // Met for the first time: tested once, and entered in the region if p sees it.
                if (HullVisibility::sees(across, p)) {
                    enter(region, across);
                    pending.push_back(across);
                }
            }
            if (inRegion(across)) continue;
            ++horizonEdges;
            if (!startFace || startsBefore(f->vertices[c], startFace->vertices[startSlot])) {
                startFace = f;
                startSlot = c;
            }
        }
    }
    return true;
}

bool VisibleRegion::search(HullFace* seed, const Vertex* p, std::vector<HullFace*>& visible) {
    std::size_t horizonEdges = 0;
    HullFace* startFace = nullptr;
    int startSlot = 0;
    if (!mark(seed, p, visible, horizonEdges, startFace, startSlot)) return false;
    // In ascending id, as the scan meets them in faceMap.
    sortById(visible);
    return true;
}

bool VisibleRegion::searchHorizon(HullFace* seed, const Vertex* p, std::vector<HullFace*>& visible,
                                  std::vector<Vertex*>& horizon, std::vector<HullFace*>& beyond) {
    horizon.clear();
    beyond.clear();
    std::size_t horizonEdges = 0;
    HullFace* startFace = nullptr;
    int startSlot = 0;
    if (!mark(seed, p, visible, horizonEdges, startFace, startSlot) || !startFace) return false;

    // From the first edge, each next edge by turning about its end b through the visible faces
    // at b; each turn crosses an edge at b into the face across, where the edge from b goes on.
    HullFace* f = startFace;
    int slot = startSlot;
    do {
        Vertex* b = f->vertices[(slot + 1) % 3];
        horizon.push_back(f->vertices[slot]);
        beyond.push_back(f->neighbors[slot]);
        if (horizon.size() > horizonEdges) return false;
        int from = (slot + 1) % 3;
        for (std::size_t turns = 0; inRegion(f->neighbors[from]); ++turns) {
            HullFace* next = f->neighbors[from];
            from = cornerSlot(next, b);
            if (from < 0 || turns > visible.size()) return false;
            f = next;
        }
        slot = from;
    } while (f != startFace || slot != startSlot);
    if (horizon.size() != horizonEdges) return false;

    sortById(visible);
    return true;
}

void VisibleRegion::adopt(const std::vector<HullFace*>& visible) {
    region.assign(visible.begin(), visible.end());
    std::sort(region.begin(), region.end(), std::less<const HullFace*>());
}

void VisibleRegion::horizonOf(const std::vector<HullFace*>& visible,
                              std::vector<HorizonEdge>& edges) const {
    edges.clear();
    for (HullFace* f : visible) {
        for (int c = 0; c < 3; ++c) {
            HullFace* across = f->neighbors[c];
            if (inRegion(across)) continue;
            edges.push_back({f->vertices[c], f->vertices[(c + 1) % 3], across});
        }
    }
}

std::size_t VisibleRegion::PlaceHash::operator()(const Place& place) const {
    return std::hash<std::uint64_t>()(place.first * 0x9E3779B97F4A7C15ull ^ place.second);
}

VisibleRegion::Place VisibleRegion::placeOf(const Vertex* v) {
    Place place;
    std::memcpy(&place.first, &v->coords[0], sizeof place.first);
    std::memcpy(&place.second, &v->coords[1], sizeof place.second);
    return place;
}

void VisibleRegion::addTwin(Vertex* v) { twins.emplace(placeOf(v), v); }

void VisibleRegion::forgetTwins() { twins.clear(); }

Vertex* VisibleRegion::twinAt(const double* xy) const {
    Place place;
    std::memcpy(&place.first, &xy[0], sizeof place.first);
    std::memcpy(&place.second, &xy[1], sizeof place.second);
    const auto found = twins.find(place);
    return found != twins.end() ? found->second : nullptr;
}

HullFace* VisibleRegion::seedUnder(const Vertex* const* planeCorners, const Vertex* p) const {
    if (!planeCorners) return nullptr;
    const Vertex* lifted[3] = {nullptr, nullptr, nullptr};
    int known = 0;
    for (int c = 0; c < 3; ++c) {
        const Vertex* corner = planeCorners[c];
        if (!corner || corner->isSuper) continue;
        const auto twin = twins.find(placeOf(corner));
        if (twin != twins.end()) lifted[known++] = twin->second;
    }
    // 1. The lower face over the triangle, where the hull has one on all three twins.
    if (known == 3) {
        for (Geometry::Face* f : lifted[0]->incidentFaces) {
            if (Geometry::hasCorner(f, lifted[1]) && Geometry::hasCorner(f, lifted[2])) {
                auto* face = static_cast<HullFace*>(f);
                if (HullVisibility::sees(face, p)) return face;
            }
        }
    }
    // 2. Otherwise any face at a twin that p sees (a corner is a super corner, whose triangle
    //    has no lower face over it).
    for (int c = 0; c < known; ++c) {
        for (Geometry::Face* f : lifted[c]->incidentFaces) {
            auto* face = static_cast<HullFace*>(f);
            if (HullVisibility::sees(face, p)) return face;
        }
    }
    return nullptr;
}
