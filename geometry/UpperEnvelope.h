#pragma once

#include <list>

#include "geometry/ConvexHull.h"
#include "geometry/HullFace.h"

// The upper envelope of the tangent planes of the paraboloid
// z = slope * ((x - centerX)^2 + (y - centerY)^2) + offset at the hull's vertices: one face per
// hull vertex, in ascending vertex id, standing over that point's Voronoi cell. Appends the
// faces to `envelope`, which the caller has emptied; appends nothing when the hull is not valid
// or some hull face has no dual point. Each face owns its corner vertices: release the faces
// with releaseEnvelope.
void buildUpperEnvelope(const ConvexHull& hull, double slope, double centerX, double centerY,
                        double offset, std::list<Geometry::HullFace*>& envelope);

// Deletes every face of the list together with its corner vertices, and empties the list.
void releaseEnvelope(std::list<Geometry::HullFace*>& envelope);
