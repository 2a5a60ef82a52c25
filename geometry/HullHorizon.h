#pragma once

#include <cstddef>
#include <vector>

#include "geometry/HullFace.h"
#include "geometry/Vertex.h"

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

// True when the horizon edges, `found` in order of discovery and `edges` as sortHorizon leaves
// them, form one simple cycle: no vertex starts two edges, and the walk from any edge runs
// through all of them back to its start. Only then does a fan over them close the surface.
bool isOneCycle(const HorizonEdges& found, const HorizonEdges& edges);

// True when the n vertices of h, taken cyclically, run along exactly the horizon edges.
bool followsEdges(const Vertex* const* h, int n, const HorizonEdges& edges);

// The horizon cycle read off its edges, from the edge of the smallest vertex address. A horizon
// that is not one simple cycle is read as far as it goes.
void walkHorizon(const HorizonEdges& edges, std::vector<Vertex*>& h);

// The corners of `faces`, in ascending address and each once, into `corners`.
void collectCorners(const std::vector<Geometry::HullFace*>& faces, std::vector<Vertex*>& corners);

// The horizon of `region` (sorted by face address) found from the incident sets, for a hull that
// is not a closed surface over all its vertices, where an edge may lie in other than two faces:
// for each face f of `visible` in order and each of its edges a -> b, every face at b that has a
// as a corner too, is not f and is not in the region gives an edge. Into `found`, emptied first.
void horizonByIncidentSets(const std::vector<Geometry::HullFace*>& visible,
                           const std::vector<const Geometry::HullFace*>& region,
                           HorizonEdges& found);

// True when the faces f and g have two corners in common.
bool sharesEdge(const Geometry::HullFace* f, const Geometry::HullFace* g);
