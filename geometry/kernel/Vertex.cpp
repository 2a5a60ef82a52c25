#include "geometry/kernel/Vertex.h"

#include "geometry/kernel/Face.h"

using Geometry::Face;

std::uint32_t nextVertexId = 0;

Vertex::Vertex(double* coords, int coordCount) : Vertex(coords, coordCount, heapNodes()) {}

Vertex::Vertex(double* coords, int coordCount, NodeSource* nodes)
    : id(nextVertexId++),
      isSuper(false),
      coords(coords),
      incidentFaces(NodeAllocator<Geometry::Face*>(nodes)),
      coordCount(coordCount) {}

Vertex::~Vertex() { delete[] coords; }
