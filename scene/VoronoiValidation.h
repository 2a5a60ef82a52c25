#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "geometry/triangulation/DelaunayTriangulation.h"
#include "scene/VoronoiVertex.h"

// Validates a Voronoi map against the triangulation it was built from, without trusting the
// triangulation's oppositeFaces records: adjacency is recomputed from shared corner pairs.
//  - exactly one record per face of faceMap, under the face's id, all records distinct;
//  - neighbour i of a face's record is the record of the other face on the edge opposite
//    corner i, and null exactly when that edge is on the super-triangle's outline (both ends
//    super corners, no second face);
//  - adjacency is mutual;
//  - every centre is finite, equals the face's centerX, centerY, and lies at equal distance
//    from the three corners (to a relative 1e-6).
// Returns one line per violation found (when the records do not match the faces one to one,
// only those); empty when the map is sound.
std::vector<std::string> voronoiViolations(const VoronoiMap& voronoi,
                                           const DelaunayTriangulation& triangulation);
