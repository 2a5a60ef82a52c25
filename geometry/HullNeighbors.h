#pragma once

#include <string>

#include "geometry/HullFace.h"

class ConvexHull;

// The neighbour links of hull faces (HullFace::neighbors): which face lies across each edge.
// The hull sets them as faces come and go; the visible-region search and the ring walk follow
// them instead of searching the incident sets.

// Links every pair of the `count` faces that share an edge (ends in either direction), each
// through the edge's slot in both faces. Faces already linked elsewhere keep their other links;
// an edge shared by more than two of the faces links the first two.
void linkShared(Geometry::HullFace* const* faces, int count);

// Links f through its edge on a and b (in either direction) to `across`, and `across` back
// through its edge on a and b. Either may be null, which clears the other's slot. Does nothing
// to a face without that edge.
void linkAcross(Geometry::HullFace* f, Geometry::HullFace* across, const Vertex* a,
                const Vertex* b);

// The slot of f's edge on a and b (in either direction), or -1.
int edgeSlot(const Geometry::HullFace* f, const Vertex* a, const Vertex* b);

// Every face of the hull has three links, each to a face of faceMap that has the same edge and
// links back through it; on a hull that is not flat the neighbour runs along the edge the other
// way. Empty when that holds, otherwise a sentence naming the first face at fault.
std::string neighborLinkFault(const ConvexHull& hull);
