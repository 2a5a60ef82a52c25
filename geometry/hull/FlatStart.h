#pragma once

#include <cstdint>
#include <map>

#include "geometry/kernel/Vertex.h"

// While every lifted point so far lies in one plane (clicks exactly on one line lift to points
// in one vertical plane; the tie rule keeps cocircular clicks apart), the four faces built at
// the fourth point only stand in for a hull: their normals may point to either side. These
// decide when that is so and where the solid hull starts.

// True when the lifts of a, b, c, d lie in one plane under the tie rule: their plane points lie
// exactly on one line, or two of them at one place.
bool isFlatTetrahedron(const Vertex* a, const Vertex* b, const Vertex* c, const Vertex* d);

// The first solid tetrahedron that p closes with three other vertices of `vertices` (by id, p
// among them): of the triples i < j < k in id order the first i, then the first j, then the
// first k, into seed[0..2] with seed[3] = p. False when p lies in the plane of the others too.
//
// Requires every four vertices other than p to be flat, as they are while the hull is. Their
// plane points then lie on one line, or take at most three places, so a solid tetrahedron needs
// three vertices at three places other than p's, and of all such triples either every one is
// solid with p or none is: the first one decides, found in one pass that stops at its third
// vertex.
bool firstSolidTetrahedron(const std::map<std::uint32_t, Vertex*>& vertices, Vertex* p,
                           Vertex* seed[4]);
