#pragma once

#include <cstddef>
#include <vector>

#include "geometry/hull/HullFace.h"
#include "geometry/kernel/Vertex.h"

// The horizon of a region of hull faces (the faces a new point sees): the directed edges a -> b
// of the region's faces whose face across is not in the region, each running as in its face
// (counterclockwise seen from outside), so that the cycle they form runs counterclockwise seen
// from the new point.
struct HorizonEdge {
    Vertex* from;
    Vertex* to;
    Geometry::HullFace* beyond;  // the face across, not in the region (null when none is known)
};
using HorizonEdges = std::vector<HorizonEdge>;

// `found` (edges in order of discovery) sorted by start (vertex address), one per start: where a
// vertex starts two edges the later one in discovery order stands. `order` is scratch.
void sortHorizon(const HorizonEdges& found, std::vector<std::size_t>& order, HorizonEdges& edges);

// The edge of `edges` (as sortHorizon leaves them) that starts at a, or null.
const HorizonEdge* edgeFrom(const HorizonEdges& edges, const Vertex* a);

// The horizon cycle read off its edges, from the edge that starts at the vertex first in the
// plane (smallest x, then y), so that the fan's faces take their ids in an order that follows
// the coordinates. A horizon that is not one simple cycle is read as far as it goes.
void walkHorizon(const HorizonEdges& edges, std::vector<Vertex*>& h);

// The horizon of `region` (sorted by face address) found from the incident sets, for a hull that
// is not a closed surface over all its vertices, where an edge may lie in other than two faces:
// for each face f of `visible` in order and each of its edges a -> b, every face at b that has a
// as a corner too, is not f and is not in the region gives an edge. Into `found`, emptied first.
void horizonByIncidentSets(const std::vector<Geometry::HullFace*>& visible,
                           const std::vector<const Geometry::HullFace*>& region,
                           HorizonEdges& found);
