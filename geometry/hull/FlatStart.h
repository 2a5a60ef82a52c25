#pragma once

#include <vector>

#include "geometry/kernel/Vertex.h"

// While every lifted point so far lies in one plane (clicks exactly on one line lift to points
// in one vertical plane; the tie rule keeps cocircular clicks apart), the four faces built at
// the fourth point only stand in for a hull: their normals may point to either side. These
// decide when that is so and where the solid hull starts.

// True when the lifts of a, b, c, d lie in one plane under the tie rule: their plane points lie
// exactly on one line.
bool isFlatTetrahedron(const Vertex* a, const Vertex* b, const Vertex* c, const Vertex* d);

// The first solid tetrahedron that p closes with three of `earlier` (in their order: i < j < k,
// the first i, then the first j, then the first k), into seed[0..2] with seed[3] = p. False
// when p lies in the plane of the others too.
bool firstSolidTetrahedron(const std::vector<Vertex*>& earlier, Vertex* p, Vertex* seed[4]);
