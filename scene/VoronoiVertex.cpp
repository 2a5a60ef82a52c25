/*
 * Builds a vertex with all neighbours null.
 */
#include "scene/VoronoiVertex.h"

// Initialised before the arrays, the pointers only take their addresses.
VoronoiVertex::VoronoiVertex(double x, double y)
    : center(centerStorage), neighbors(neighborStorage), centerStorage{x, y}, neighborStorage{} {}
