#pragma once

#include <cstdint>
#include <map>

#include "geometry/triangulation/DelaunayTriangulation.h"
#include "scene/VoronoiVertex.h"

// The Voronoi diagram as the dual of the triangulation: one VoronoiVertex per face of
// triangulation.faceMap, entered under the face's id, at the face's circumcentre; neighbour i
// is the vertex of the face across the edge opposite corner i, null across the super-triangle's
// outline. Fills `voronoi`, which the caller has emptied (releaseVoronoiDiagram). The records
// hold no link back to the triangulation, so they stay valid after it changes or goes away.
// This is the whole rebuild, the definition of the diagram; VoronoiUpdater reaches the same
// content by touching only what an insertion changed.
void buildVoronoiDiagram(const DelaunayTriangulation& triangulation, VoronoiMap& voronoi);

// Deletes every record of the map and empties it.
void releaseVoronoiDiagram(VoronoiMap& voronoi);

// The triangle across the edge opposite corner i of `face`, as the build reads it (that
// corner's oppositeFaces under the face's id); null where there is no entry or the outer face
// lies there.
const Geometry::Face* faceAcross(const Geometry::Face* face, int i);

// Step 2 of the build for one face: neighbour i of its record is the record of the face across
// the edge opposite corner i, null across the outline or where the triangulation's records do
// not name a face of `voronoi`.
void linkVoronoiNeighbors(const Geometry::DelaunayFace* face, VoronoiVertex* record,
                          const VoronoiMap& voronoi);
