/*
 * Allocates and frees a vertex's centre and its neighbour array, whose entries start null.
 */
#include "scene/VoronoiVertex.h"

VoronoiVertex::VoronoiVertex(double x, double y)
    : center(new double[2]{x, y}), neighbors(new VoronoiVertex* [neighborCount] {}) {}

VoronoiVertex::~VoronoiVertex() {
    delete[] center;
    delete[] neighbors;
}
