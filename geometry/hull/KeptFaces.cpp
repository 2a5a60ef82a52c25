#include "geometry/hull/KeptFaces.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <unordered_map>
#include <utility>

#include "geometry/hull/ConvexHull.h"
#include "geometry/kernel/Numeric.h"

using Geometry::HullFace;

namespace KeptFaces {

namespace {

// The place of a point in the plane, by the bits of its x and y.
using Place = std::pair<std::uint64_t, std::uint64_t>;

struct PlaceHash {
    std::size_t operator()(const Place& place) const {
        return std::hash<std::uint64_t>()(place.first * 0x9E3779B97F4A7C15ull ^ place.second);
    }
};

Place placeOf(const double* xy) {
    Place place;
    std::memcpy(&place.first, &xy[0], sizeof place.first);
    std::memcpy(&place.second, &xy[1], sizeof place.second);
    return place;
}

bool isVertical(const HullFace* f) {
    return exactOrientationSign(f->vertices[0]->coords, f->vertices[1]->coords,
                                f->vertices[2]->coords) == 0;
}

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
    std::unordered_map<Place, Vertex*, PlaceHash> atPlace;
    atPlace.reserve(hull.vertexMap.size());
    for (const auto& entry : hull.vertexMap) {
        if (!atPlace.emplace(placeOf(entry.second->coords), entry.second).second) return false;
    }
    std::vector<Vertex*> lifted;
    lifted.reserve(lifts.size());
    for (const Lift& lift : lifts) {
        const auto found = atPlace.find(placeOf(lift.data()));
        if (found == atPlace.end() || found->second == nullptr) return false;
        lifted.push_back(found->second);
        found->second = nullptr;  // each point once
    }
    if (hasVerticalFacetOfFour(hull)) return false;

    // 2. New heights and new ids, newest first, as the re-insertion hands them out.
    hull.vertexMap.clear();
    for (std::size_t i = 0; i < lifted.size(); ++i) {
        Vertex* v = lifted[i];
        v->coords[2] = lifts[i][2];
        v->id = nextVertexId++;
        hull.vertexMap.emplace_hint(hull.vertexMap.end(), v->id, v);
    }

    // 3. The normals of the new heights.
    for (const auto& entry : hull.faceMap) entry.second->computeNormal();
    return true;
}

}  // namespace KeptFaces
