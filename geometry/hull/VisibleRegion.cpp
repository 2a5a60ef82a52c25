#include "geometry/hull/VisibleRegion.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "geometry/hull/HullVisibility.h"
#include "geometry/kernel/Face.h"

using Geometry::HullFace;

bool VisibleRegion::enter(std::vector<const HullFace*>& list, const HullFace* f) {
    const auto at = std::lower_bound(list.begin(), list.end(), f, std::less<const HullFace*>());
    if (at != list.end() && *at == f) return false;
    list.insert(at, f);
    return true;
}

bool VisibleRegion::inRegion(const HullFace* f) const {
    return f && std::binary_search(region.begin(), region.end(), f, std::less<const HullFace*>());
}

bool VisibleRegion::search(HullFace* seed, const Vertex* p, std::vector<HullFace*>& visible) {
    visible.clear();
    region.clear();
    if (!seed || !HullVisibility::sees(seed, p)) return false;

    // 1. From the seed across every edge into the faces p sees; a face it does not see bounds
    //    the search.
    met.clear();
    pending.clear();
    pending.push_back(seed);
    enter(met, seed);
    while (!pending.empty()) {
        HullFace* f = pending.back();
        pending.pop_back();
        if (!HullVisibility::sees(f, p)) continue;
        enter(region, f);
        visible.push_back(f);
        for (HullFace* across : f->neighbors) {
            if (!across) {
                region.clear();
                return false;  // a face not linked: the links cannot be trusted
            }
            if (enter(met, across)) pending.push_back(across);
        }
    }

    // 2. In ascending id, as the scan meets them in faceMap.
    std::sort(visible.begin(), visible.end(),
              [](const HullFace* left, const HullFace* right) { return left->id < right->id; });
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
