/*
 * Numbers vertices from one shared counter and frees their coordinate arrays, which must come from
 * new[].
 */
#include "geometry/kernel/Vertex.h"

#include "geometry/kernel/Face.h"

using Geometry::Face;

std::uint32_t nextVertexId = 0;

Vertex::Vertex(double* coords, int coordCount)
    : id(nextVertexId++), isSuper(false), coords(coords), coordCount(coordCount) {}

Vertex::~Vertex() { delete[] coords; }
