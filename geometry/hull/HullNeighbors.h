#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "geometry/hull/HullFace.h"
#include "geometry/hull/HullHorizon.h"

// The neighbour links of hull faces (HullFace::neighbors): which face lies across each edge.
// The hull sets them as faces come and go; the visible-region search and the ring walk follow
// them instead of searching the incident sets. neighborLinkViolations
// (geometry/hull/HullValidation.h) checks them.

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

// The links of a fan that replaces a region of faces: fan[i] is the face on the horizon edge
// horizon[i] -> horizon[i+1] (indices mod n) and the new vertex p. Each fan face lies across its
// horizon edge from the face beyond it, edgeBeyond[i] (null: none known, the edge stays
// unlinked), and across its edges at p from the fan faces before and after it. The faces beyond
// that were linked to the fan are appended to `beyond`, emptied first.
void linkFan(const std::vector<Geometry::HullFace*>& fan, const std::vector<Vertex*>& horizon,
             const Vertex* p, const std::vector<Geometry::HullFace*>& edgeBeyond,
             std::vector<Geometry::HullFace*>& beyond);

// For a horizon that is not one simple cycle: every face beyond an edge of `found` is unlinked
// there where it still names a face of the region (`inRegion`), rather than left pointing at a
// face about to go; linkFan then links the edges that the cycle holds.
void unlinkFromRegion(const HorizonEdges& found,
                      const std::function<bool(const Geometry::HullFace*)>& inRegion);

// The face beyond each edge horizon[i] -> horizon[i+1] of the cycle, from `edges` as sortHorizon
// leaves them (null where no edge of them runs so), into edgeBeyond.
void beyondOfCycle(const std::vector<Vertex*>& horizon, const HorizonEdges& edges,
                   std::vector<Geometry::HullFace*>& edgeBeyond);
