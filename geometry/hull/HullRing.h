#pragma once

#include <vector>

#include "geometry/hull/HullFace.h"
#include "geometry/kernel/Face.h"
#include "geometry/kernel/Vertex.h"

// The incident faces of a hull vertex v in rotational order, walked by neighbour links: the
// same array as v->orderIncidentFaces() (the same start, the incident face with the lowest id,
// and the same direction: each next face lies across the edge from v to the corner that
// follows v in the face before). One step per face instead of a search of the incident set per
// step. Where the links do not close the ring around v (a face not linked, a link to a face
// without v, or back to a face already placed) it returns orderIncidentFaces itself. A new array
// with one entry per incident face, released by the caller with delete[].
Geometry::Face** orderedRing(const Vertex* v);

// The same ring into `ring` (emptied first), for a caller that walks many rings with one array.
// The links are first followed from whichever incident face the set gives first, with no search
// of the set for the lowest id: where they close the ring in as many steps as v has incident
// faces, the ring is turned to start at its lowest-id face.
void ringInto(const Vertex* v, std::vector<const Geometry::HullFace*>& ring);

// The incident face of v with the lowest id, where every ring walk starts (null when none).
Geometry::Face* lowestIdFace(const Vertex* v);
