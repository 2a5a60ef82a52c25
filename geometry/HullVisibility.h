#pragma once

#include "geometry/HullFace.h"
#include "geometry/Vertex.h"

// The hull's visibility rule, shared by the insertion, the visible-region search, the conflict
// records and the region closing: where a point p lies against the plane of a hull face f.
//
// The height of p over f is (p - k0) . normal, with k0 the face's first corner: positive when p
// lies outside the plane, on the side the normal points to. It is compared with the rounding
// bound of its own computation, so that a point that lies in a face's plane (four cocircular
// clicks, or three clicks in a row and a fourth on their line, lift to coplanar points), whose
// height is rounding noise of either sign, does not count as seeing the face.
namespace HullVisibility {

// (p - k0) . normal of f.
double heightOver(const Geometry::HullFace* f, const Vertex* p);

// How far rounding can move heightOver(f, p) from the exact value for the stored coordinates.
double heightRoundingBound(const Geometry::HullFace* f, const Vertex* p);

// Heights within this many rounding bounds count as 0: p sees f only above that.
constexpr double roundingUnits = 64.0;

// A point lies near a face's plane within this many rounding bounds on either side. The region
// closing may leave standing a face a point sees by up to this much (geometry/RegionClosing.h).
constexpr double passingUnits = 16.0 * roundingUnits;

// The visible-region search passes through faces whose height lies above this many rounding
// bounds below zero: four times the deepest fold the hull can hold (see VisibleRegion.h).
constexpr double searchThroughUnits = 4.0 * passingUnits;

// Where p lies against f's plane: outside by more than the visibility margin (p sees f), near
// the plane (within the passing margin on either side), or behind it.
enum class Side { outside, nearPlane, behind };
Side sideOf(const Geometry::HullFace* f, const Vertex* p);

// p lies strictly outside f's plane, by more than the visibility margin (a face whose plane
// contains p is not visible).
bool sees(const Geometry::HullFace* f, const Vertex* p);

// What the visible-region search makes of f: a face p sees (admitted), a face it passes
// through (p lies above it, or below by less than searchThroughUnits rounding bounds), or a
// face that bounds the search.
enum class SearchStep { admit, passThrough, bound };
SearchStep searchStepAt(const Geometry::HullFace* f, const Vertex* p);

}  // namespace HullVisibility
