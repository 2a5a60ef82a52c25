#pragma once

#include <functional>
#include <vector>

#include "geometry/HullFace.h"
#include "geometry/HullHorizon.h"
#include "geometry/HullVisibility.h"
#include "geometry/Vertex.h"

// Mends the region of faces a new point p sees when its horizon is not one cycle, which a fold
// left by rounding causes.
//
// Why the region can fall apart. A point that lay in front of a face by less than the
// visibility margin left that face standing, and its own fan folds against it by up to the
// margin; lifts that are coplanar up to the rounding of their heights (a ring of cocircular
// points with the apex far out) leave many such folds side by side. A later point may then see
// faces on both sides of a fold but not the fold's faces between them: the faces it sees touch
// at a vertex only, or enclose faces it does not see, and a fan over those horizon edges would
// not close the surface.
//
// The invariant kept: the region that is replaced is a disk bounded by one cycle through all its
// corners (so the fan closes the surface and keeps every vertex on it), and p lies in front of
// the plane of every face it holds. A face p sees is left standing only when p lies in front of
// it by at most closingUnits rounding bounds, so that every fold of the hull stays well within
// the depth the visible-region search passes through (see VisibleRegion.h).
namespace RegionClosing {

// The deepest p may lie in front of a face that the closing leaves standing, in rounding bounds
// of its height: the passing margin, a quarter of the depth the search passes through.
constexpr double closingUnits = HullVisibility::passingUnits;
static_assert(4.0 * closingUnits <= HullVisibility::searchThroughUnits,
              "the search must pass well beyond the deepest fold the closing leaves");

// True when p lies in front of f by no more than closingUnits rounding bounds.
bool mayStayStanding(const Geometry::HullFace* f, const Vertex* p);

// The horizon of a region (its faces in ascending id): the edges in order of discovery into
// `found`, and sorted by start into `edges` (see sortHorizon).
using HorizonOfRegion = std::function<void(const std::vector<Geometry::HullFace*>& region,
                                           HorizonEdges& found, HorizonEdges& edges)>;

// Mends `visible` (the faces p sees, in ascending id) into a disk, widening it across the fold
// or else keeping its main piece, with `corners` and the horizon updated to match; or leaves all
// of them as p's visibility made them when neither gives a disk. horizonOf is called on every
// region tried, the last call on the region left in `visible`.
void closeRegion(const Vertex* p, std::vector<Geometry::HullFace*>& visible,
                 std::vector<Vertex*>& corners, HorizonEdges& found, HorizonEdges& edges,
                 const HorizonOfRegion& horizonOf);

}  // namespace RegionClosing
